/*
 * Keeps one process-wide sink pointer, not owned and null until set.
 */
#include "render/frame/RenderRecordSink.h"

namespace {
RenderRecordSink* currentSink = nullptr;
}

RenderRecordSink* RenderRecordSink::get() { return currentSink; }
void RenderRecordSink::set(RenderRecordSink* sink) { currentSink = sink; }
