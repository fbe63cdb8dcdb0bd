/*
 * Gives every caller the same ProcessState, built on the first call.
 */
#include "app/process_state.h"

ProcessState& Process()
{
    static ProcessState state;
    return state;
}
