#pragma once
// A 2D texture read from a file (DDS, TGA, JPG ...). Cached by `LoadManager`
// under its path without extension; main thread.

#include "render/device/InterfaceTexture.h"

class Texture : public InterfaceTexture {
};
