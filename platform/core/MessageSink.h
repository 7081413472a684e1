#pragma once
// The one way the game shows a message box. On a desktop it is a real SDL
// message box; without a display (SDL_VIDEODRIVER offscreen or dummy, or no
// X11/Wayland display) it writes one line on stderr and returns at once, so a
// headless run never waits for a click. Main thread only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

void showMessage(std::string_view text, std::string_view caption);

// True when no message box can be shown.
bool isHeadless();

// While alive, messages are recorded instead of shown (tests).
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    struct Message {
        std::string text;
        std::string caption;
    };
    const std::vector<Message>& messages() const { return messages_; }
    void clear() { messages_.clear(); }
    void add(std::string_view text, std::string_view caption)
    {
        messages_.push_back({std::string(text), std::string(caption)});
    }

private:
    std::vector<Message> messages_;
    MessageCapture* previous_;
};

} // namespace platform
