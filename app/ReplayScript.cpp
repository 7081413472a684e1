/*
 * Turns the text of an input script into a list of commands. parseReplayScript cuts the text into
 * lines, words() cuts up a line, parseLine checks the words and fills one command, and
 * replayKeyCode looks up its key. The first bad line stops the reading, and its reason gets the
 * line's number and text on the way out. The words are views into the script's text, which has to
 * outlive them.
 */
#include "app/ReplayScript.h"

#include "platform/input/VirtualKeys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

namespace vk = platform::vk;

struct NamedKey {
    const char* name;
    uint32_t code;
};

// Names are in lower case because replayKeyCode lowers the word it looks for before comparing.
constexpr std::array kNamedKeys = {
    NamedKey{"space", vk::kSpace},
    NamedKey{"enter", vk::kReturn},
    NamedKey{"return", vk::kReturn},
    NamedKey{"escape", vk::kEscape},
    NamedKey{"tab", vk::kTab},
    NamedKey{"backspace", vk::kBack},
    NamedKey{"shift", vk::kShift},
    NamedKey{"lshift", vk::kLeftShift},
    NamedKey{"rshift", vk::kRightShift},
    NamedKey{"ctrl", vk::kControl},
    NamedKey{"alt", vk::kAlt},
    NamedKey{"up", vk::kUp},
    NamedKey{"down", vk::kDown},
    NamedKey{"left", vk::kLeft},
    NamedKey{"right", vk::kRight},
    NamedKey{"mouseleft", vk::kLeftButton},
    NamedKey{"mouseright", vk::kRightButton},
    NamedKey{"mousemiddle", vk::kMiddleButton},
};

constexpr int kFunctionKeys = 12;
constexpr int kLookLimit = 10000; // pixels per step; more is a typing slip

std::string lower(std::string_view text)
{
    std::string out(text);
    // tolower is undefined for most negative values, so a byte above 127 goes through unsigned
    // char first.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        const size_t start = at;
        while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
        if (at > start)
            out.push_back(line.substr(start, at - start));
    }
    return out;
}

// The whole word must be the number, so "12a" fails. A minus sign is read for dx and dy but
// refused for the unsigned step.
template <typename T> bool readNumber(std::string_view word, T& value)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// One non-blank, non-comment line; false with the reason.
bool parseLine(const std::vector<std::string_view>& w, ReplayCommand& out, std::string& reason)
{
    if (!readNumber(w[0], out.step)) {
        reason = "the step \"" + std::string(w[0]) + "\" is not a whole number";
        return false;
    }
    if (w.size() < 2) {
        reason = "a step without a command";
        return false;
    }
    const std::string command = lower(w[1]);
    if (command == "quit") {
        out.kind = ReplayCommand::Kind::Quit;
        if (w.size() != 2) {
            reason = "\"quit\" takes nothing after it";
            return false;
        }
        return true;
    }
    if (command == "look") {
        out.kind = ReplayCommand::Kind::Look;
        // The word count is tested first, so that w[2] and w[3] exist when they are read.
        if (w.size() != 4 || !readNumber(w[2], out.dx) || !readNumber(w[3], out.dy)) {
            reason = "\"look\" takes two whole numbers of pixels, dx and dy";
            return false;
        }
        if (std::abs(out.dx) > kLookLimit || std::abs(out.dy) > kLookLimit) {
            reason = "a look of more than " + std::to_string(kLookLimit) + " pixels a step";
            return false;
        }
        return true;
    }
    out.kind = ReplayCommand::Kind::Key;
    out.key = replayKeyCode(w[1]);
    if (out.key == 0) {
        reason = "unknown key \"" + std::string(w[1]) + "\"";
        return false;
    }
    // A wrong number of words leaves the state empty, and the test below then refuses the line.
    const std::string state = w.size() == 3 ? lower(w[2]) : std::string();
    if (state != "down" && state != "up") {
        reason = "a key takes \"down\" or \"up\"";
        return false;
    }
    out.down = state == "down";
    return true;
}

} // namespace

uint32_t replayKeyCode(std::string_view name)
{
    const std::string key = lower(name);
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        return vk::letter(static_cast<char>(key[0] - 'a' + 'A'));
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        return vk::digit(key[0] - '0');
    for (const NamedKey& named : kNamedKeys)
        if (key == named.name)
            return named.code;
    // A lone "f" was taken as a letter above. "f12" gives 12 and so kF1 + 11; "f0" and "f13" fall
    // through to 0.
    if (key.size() >= 2 && key[0] == 'f') {
        int n = 0;
        if (readNumber(std::string_view(key).substr(1), n) && n >= 1 && n <= kFunctionKeys)
            return vk::kF1 + static_cast<uint32_t>(n - 1);
    }
    return 0;
}

bool parseReplayScript(std::string_view text, ReplayScript& out, std::string& error)
{
    out.commands.clear();
    int lineNumber = 0;
    size_t at = 0;
    // With equality allowed, an empty text or one that ends in a newline gives a last empty line,
    // which is skipped; the position then passes the size and the loop ends.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // words() would split at the '\r' anyway; taking it off here keeps it out of the line
        // quoted in the error.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> w = words(line);
        if (w.empty() || w[0][0] == '#')
            continue;
        ReplayCommand command;
        command.line = lineNumber;
        std::string reason;
        // Equal steps are fine, but after step 30 a line for step 20 is refused: Replay goes
        // through the list front to back and would play it late. From here on a non-empty reason
        // marks a bad line.
        if (parseLine(w, command, reason) && !out.commands.empty() && command.step < out.commands.back().step)
            reason = "step " + std::to_string(command.step) + " comes after step " +
                     std::to_string(out.commands.back().step);
        if (!reason.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + reason + ": \"" + std::string(line) + "\"";
            return false;
        }
        out.commands.push_back(command);
    }
    return true;
}
