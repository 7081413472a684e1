/*
 * Lowers the pending count; a call at zero is only logged.
 */
#include "engine/loading/LoaderCounter.h"

#include "platform/core/Log.h"

void LoaderCounter::decPending()
{
    if (pending_ <= 0) {
        debugLog("ERROR LoaderCounter::decPending -> no task pending");
        return;
    }
    --pending_;
}
