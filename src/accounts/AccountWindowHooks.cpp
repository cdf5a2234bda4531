/*
 * Holds the single set of window hooks that the whole program shares.
 */
#include "AccountWindowHooks.h"

AccountWindowHooks &AccountWindowHooks::instance()
{
    static AccountWindowHooks hooks;
    return hooks;
}
