#pragma once
// Opening the OpenGL 4.5 core device. Only platform code includes this:
// everything else goes through gpu::createDevice in Device.h.

#include "platform/gpu/Device.h"

#include <memory>
#include <string>

namespace gpu {

// A core 4.5 context on the window's SDL_Window (made with SDL_WINDOW_OPENGL),
// or on a hidden window of the device's own when `window.nativeWindow` is null.
// Null with the reason in `error` on failure; nothing is left behind.
std::unique_ptr<Device> createGLDevice(const DeviceWindow& window, std::string* error);

// Benchmark baseline: `passes` full-screen quads drawn with bare GL calls
// (one program, one VAO, one glDrawArrays each) into a width x height RGBA8
// target, sampling a texture of that size, after `warmupPasses` untimed ones
// on the same objects. Needs a current context (open a GL device first);
// leaves no objects behind. Returns the seconds the timed passes took.
double rawFullScreenQuadSeconds(uint32_t width, uint32_t height, uint32_t passes, uint32_t warmupPasses);

} // namespace gpu
