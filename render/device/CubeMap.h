#pragma once
// A cube texture read from a DDS file. Cached by `LoadManager` in the texture
// cache, under its path without extension; main thread.

#include "render/device/InterfaceTexture.h"

class CubeMap : public InterfaceTexture {
};
