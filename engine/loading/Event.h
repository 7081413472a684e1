#pragma once
// A one-shot deferred action queued under a name on a `SenderEvents`. The
// sender owns it once queued, runs `execute` once when the name is sent and
// then deletes it. Main thread only.

class Event {
public:
    virtual ~Event() = default;
    virtual void execute() = 0;
};
