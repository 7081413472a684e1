/*
 * Ties the owner's pending count to the task: the constructor raises it and the first `finish`
 * lowers it. A task without an owner skips both.
 */
#include "engine/loading/InterfaceTask.h"

#include "engine/loading/LoaderCounter.h"
#include "platform/core/Log.h"

InterfaceTask::InterfaceTask(LoaderCounter* owner) : owner_(owner)
{
    if (owner_)
        owner_->incPending();
}

void InterfaceTask::finish()
{
    if (finished_)
        return;
    // Set before `complete`, so a nested `finish` returns at once. The count falls only
    // afterwards, so the owner is not loaded while completion still runs.
    finished_ = true;
    complete();
    if (owner_)
        owner_->decPending();
}

void InterfaceTask::fail(std::string errorText)
{
    failed_ = true;
    errorText_ = std::move(errorText);
}

void InterfaceTask::failLoading(const std::string& path)
{
    debugLog("ERROR loading file %s", path.c_str());
    fail("Error loading file " + path.substr(0, kErrorPathChars) + "\n");
}

void InterfaceTask::failThrown(const char* reason)
{
    const std::string source = getSourceName();
    debugLog("ERROR loading file %s -> %s", source.c_str(), reason);
    fail("Error loading file " + source.substr(0, kErrorPathChars) + ": " + reason + "\n");
}
