#pragma once
// A background job: `run` once on the loader thread (reading and parsing a
// file), then `finish` once on the main thread (marking its resource loaded,
// building what only the main thread may build). The owner's pending count
// rises when the task is made and falls in `finish`, whether `run` failed or
// not. A task belongs to whichever queue or thread holds it; its destructor
// never touches its resource or its owner, so a task left in a queue at
// shutdown is deleted safely after the caches are gone.

#include <string>

class LoaderCounter;

class InterfaceTask {
public:
    // Longest path quoted in a load error.
    static constexpr size_t kErrorPathChars = 199;

    explicit InterfaceTask(LoaderCounter* owner);
    virtual ~InterfaceTask() = default;
    InterfaceTask(const InterfaceTask&) = delete;
    InterfaceTask& operator=(const InterfaceTask&) = delete;

    // Loader thread. Touches only the task and its target's data.
    virtual void run() = 0;
    // Main thread: `complete`, then the owner's count goes down. Once.
    void finish();

    bool hasFailed() const { return failed_; }
    const std::string& getErrorText() const { return errorText_; }
    LoaderCounter* getOwner() const { return owner_; }
    // The file (or sound name) the task reads, for its error text; empty
    // for a task that reads none.
    virtual std::string getSourceName() const { return std::string(); }

    // Marks the task failed with the text the "Error loading" box shows.
    void fail(std::string errorText);
    // Fails a task whose `run` threw: "Error loading file <source>: <reason>\n".
    void failThrown(const char* reason);

protected:
    // The kind's own completion (main thread).
    virtual void complete() = 0;
    // "Error loading file <path>\n", the path also to the trace.
    void failLoading(const std::string& path);

private:
    LoaderCounter* owner_;
    std::string errorText_;
    bool failed_ = false;
    bool finished_ = false;
};
