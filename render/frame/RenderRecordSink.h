#pragma once
// Where a world object sends its render record before deleting it: the
// renderer registers itself here while it lives and takes the record out of
// every queue that holds it. Main thread only.

class RenderObject;

class RenderRecordSink {
public:
    virtual ~RenderRecordSink() = default;
    virtual void removeRenderObject(RenderObject* record) = 0;

    // The current sink, or null when no renderer is running.
    static RenderRecordSink* get();
    static void set(RenderRecordSink* sink);
};
