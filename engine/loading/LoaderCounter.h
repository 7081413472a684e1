#pragma once
// An event sender that counts the load tasks made for it and not yet
// finished: the count rises when a task is made and falls when the task
// finishes on the main thread, also after a failed read. `Game`, the world and
// its sections wait on one each. Main thread only.

#include "engine/loading/SenderEvents.h"

class LoaderCounter : public SenderEvents {
public:
    void incPending() { ++pending_; }
    // Never below zero (a stray finish is traced).
    void decPending();
    bool isLoaded() const { return pending_ == 0; }
    int getPending() const { return pending_; }

private:
    int pending_ = 0;
};
