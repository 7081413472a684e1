#pragma once
// The mouse cursor in window coordinates (the window's rectangle is
// 0, 0, width, height). Visibility mirrors a show/hide counter: the cursor is
// shown while the count is 0 or more. Without a display the cursor is
// virtual: warps and motion move it and nothing else does. Main thread only.

namespace platform {

// Adds one (show) or takes one (hide) from the counter; returns the new count.
int showCursor(bool show);
int cursorCount();
void getCursorPos(int& x, int& y);
void setCursorPos(int x, int y);
// Called by the input layer for each motion event of a virtual cursor.
void moveVirtualCursor(int x, int y);
// Keeps the cursor virtual even on a desktop (the replay mode: the window's
// own mouse does not move it).
void setCursorVirtual(bool on);
// Tests: back to count 0 at (0, 0).
void resetCursor();

} // namespace platform
