/*
 * Traces each message, then gives it to one outlet: the innermost capture, an SDL box or stderr.
 * Captures chain through previous_, so they must be destroyed in reverse order of creation.
 */
#include "platform/core/MessageSink.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
MessageCapture* gCapture = nullptr;
}

MessageCapture::MessageCapture() : previous_(gCapture) { gCapture = this; }

MessageCapture::~MessageCapture() { gCapture = previous_; }

bool isHeadless()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return !(x && *x) && !(wayland && *wayland);
}

void showMessage(std::string_view text, std::string_view caption)
{
    std::string t(text);
    std::string c(caption);
    debugLog("message box [%s] %s", c.c_str(), t.c_str());
    if (gCapture) {
        gCapture->add(text, caption);
        return;
    }
    // SDL returns 0 on success; a box that fails to open falls through to stderr.
    if (!isHeadless() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
}

} // namespace platform
