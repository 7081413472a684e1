#include "engine/input/Keyboard.h"

#include "engine/input/InputManager.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Cursor.h"

bool Keyboard::isKeyDown(uint32_t keyCode) { return system_.keyDownAsync(keyCode); }

void Keyboard::setScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}

void Keyboard::update(InputManager& manager)
{
    int cursorX = 0;
    int cursorY = 0;
    platform::getCursorPos(cursorX, cursorY);
    if (manager.isCursorCaptured()) {
        // The window's client area starts at (0, 0) in cursor coordinates.
        // The centre is the integer point the cursor is put back to, so a
        // still mouse reads no look even with an odd window size.
        const int centreX = screenWidth_ / 2;
        const int centreY = screenHeight_ / 2;
        manager.setLookX(static_cast<float>(centreX - cursorX) * sensitivity_);
        const float dy = invertY_ ? static_cast<float>(cursorY - centreY) : static_cast<float>(centreY - cursorY);
        manager.setLookY(dy * sensitivity_);
        platform::setCursorPos(centreX, centreY);
    } else {
        manager.setLookX(manager.getLastCursorX() - static_cast<float>(cursorX));
        manager.setLookY(manager.getLastCursorY() - static_cast<float>(cursorY));
        manager.setLastCursor(static_cast<float>(cursorX), static_cast<float>(cursorY));
    }
}
