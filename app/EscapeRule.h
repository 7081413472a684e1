#pragma once
// What Escape does in one step: close the top menu in menu mode, open the
// pause menu when nothing blocks it, or nothing.

enum class EscapeAction { None, PopMenu, PushPauseMenu };

struct EscapeState {
    bool escapePressed = false; // went down in the previous step's input update
    bool inputEnabled = false;
    bool menuMode = false;
    bool menuOpen = false;   // any menu on the stack (the main menu too)
    bool plotActive = false; // set by scripts through setEffectsActive
    bool cinematicActive = false;
};

inline EscapeAction escapeAction(const EscapeState& s)
{
    if (!s.escapePressed || !s.inputEnabled)
        return EscapeAction::None;
    if (s.menuMode)
        return EscapeAction::PopMenu;
    if (!s.menuOpen && !s.plotActive && !s.cinematicActive)
        return EscapeAction::PushPauseMenu;
    return EscapeAction::None;
}
