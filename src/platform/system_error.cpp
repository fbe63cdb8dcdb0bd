/*
 * Keeps one errno value per thread, so concurrent failures never mix.
 */
#include "platform/system_error.h"

namespace {
thread_local int t_lastError = 0;
}

int LastSystemError()
{
    return t_lastError;
}
void SetLastSystemError(int error)
{
    t_lastError = error;
}
