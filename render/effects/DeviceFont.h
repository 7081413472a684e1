#pragma once
// DeviceFont moved to render/device, below the renderer that the loading screen
// draws with; this name stays for code written against the old place.
#include "render/device/DeviceFont.h"
