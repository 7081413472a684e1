#pragma once
// A recorded input script for the replay mode: one command per line,
//   <step> <key> down|up     a key or mouse button goes down or up
//   <step> look <dx> <dy>    the mouse moves dx, dy pixels on every step from
//                            this one on (right and down are positive) until
//                            the next look line; "look 0 0" holds it still
//   <step> quit              the game ends as if its window were closed
// Steps count the game's fixed steps from the opening of the main menu
// (step 0 is the first step that starts with it open), so the loader's timing
// does not shift them; they never go back. Blank lines and lines starting
// with '#' are ignored. Key names are those of replayKeyCode. Plain data;
// any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReplayCommand {
    enum class Kind : uint8_t { Key, Look, Quit };
    uint32_t step = 0;
    Kind kind = Kind::Key;
    uint32_t key = 0; // the game's virtual-key code (Key)
    bool down = false;
    int dx = 0; // pixels per step (Look)
    int dy = 0;
    int line = 0; // 1-based line of the script
};

struct ReplayScript {
    std::vector<ReplayCommand> commands; // in step order
};

// The game's virtual-key code of a script key name, 0 for none. Names:
// "a".."z", "0".."9", "space", "enter" (or "return"), "escape", "tab",
// "backspace", "shift", "lshift", "rshift", "ctrl", "alt", "up", "down",
// "left", "right", "f1".."f12", and the mouse buttons "mouseleft",
// "mouseright", "mousemiddle" (the girl strikes, and a cannon fires, on
// "mouseleft"). Case does not matter.
uint32_t replayKeyCode(std::string_view name);

// Reads a whole script. False on the first bad line, with `error` naming the
// line number, the reason and the line's text.
bool parseReplayScript(std::string_view text, ReplayScript& out, std::string& error);
