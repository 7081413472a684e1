/*
 * Keeps a show counter and a last known position, which stand in for the system mouse whenever no
 * window of ours has it.
 */
#include "platform/window/Cursor.h"

#include "platform/core/MessageSink.h"
#include "platform/window/Video.h"

#include <SDL.h>

namespace platform {
namespace {
int gCount = 0;
int gX = 0, gY = 0;
bool gVirtual = false;

bool realCursor() { return !gVirtual && videoStarted() && !isHeadless() && SDL_GetMouseFocus() != nullptr; }
} // namespace

int showCursor(bool show)
{
    gCount += show ? 1 : -1;
    // From 0, two hides give -2, so two shows are needed before the cursor reappears.
    if (videoStarted())
        SDL_ShowCursor(gCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return gCount;
}

int cursorCount() { return gCount; }

void getCursorPos(int& x, int& y)
{
    // Otherwise the last stored position is returned.
    if (realCursor()) {
        SDL_GetMouseState(&gX, &gY);
    }
    x = gX;
    y = gY;
}

void setCursorPos(int x, int y)
{
    // Stored first, so the position holds even when nothing is warped.
    gX = x;
    gY = y;
    if (realCursor())
        SDL_WarpMouseInWindow(SDL_GetMouseFocus(), x, y);
}

void moveVirtualCursor(int x, int y)
{
    gX = x;
    gY = y;
}

void setCursorVirtual(bool on) { gVirtual = on; }

void resetCursor()
{
    gCount = 0;
    gX = gY = 0;
}

} // namespace platform
