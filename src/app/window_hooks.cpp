/*
 * Holds one shared hooks object, built on the first call.
 */
#include "app/window_hooks.h"

StoreWindowHooks& WindowHooks()
{
    static StoreWindowHooks hooks;
    return hooks;
}
