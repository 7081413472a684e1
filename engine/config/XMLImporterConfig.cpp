/*
 * Turns parser callbacks into typed values in the store. onStartElement tracks the open elements,
 * works out the section from the parent and filters out unknown subtrees before the base class
 * sees them; onAtt then converts the attributes and stores the value. Two kinds of trouble are
 * kept apart: content that is merely lost goes to the notKept_ list and reading goes on, while a
 * value that does not fit its type goes through fail(), which asks the parser to stop.
 */
#include "engine/config/XMLImporterConfig.h"

#include "engine/config/ConfigValues.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

namespace {

// These names serve both as the elements registered in the constructor and as the test for an
// att's parent, so a new section needs only an entry here.
constexpr std::string_view kSectionElements[] = {"player", "physics", "ia",     "camera",
                                                 "wisp",   "input",   "system", "render"};

// What an att reads when an attribute is absent.
constexpr std::string_view kDefaultType = "float";
constexpr std::string_view kMissingKey = "--";
constexpr std::string_view kMissingString = "--";

// Longest piece of a value quoted in a message.
constexpr size_t kQuotedValueChars = 60;

// Compared exactly, without trimming or case folding: "True" reads as true, but "tRUE" and " 1"
// are errors.
constexpr std::string_view kTrueWords[] = {"1", "yes", "YES", "Yes", "true", "TRUE", "True"};
constexpr std::string_view kFalseWords[] = {"0", "no", "NO", "No", "false", "FALSE", "False"};

bool isSection(std::string_view name)
{
    return std::find(std::begin(kSectionElements), std::end(kSectionElements), name) != std::end(kSectionElements);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The whole text is one number of type T (blanks around it allowed).
template <class T> std::optional<T> wholeNumber(std::string_view text)
{
    text = trimmed(text);
    // std::from_chars takes a minus sign but no plus, so "+5" is read as "5".
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All three tests are needed: "12abc" parses but stops at the "a", and 3000000000 as an int is
    // out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> wholeBool(std::string_view text)
{
    if (std::find(std::begin(kTrueWords), std::end(kTrueWords), text) != std::end(kTrueWords))
        return true;
    if (std::find(std::begin(kFalseWords), std::end(kFalseWords), text) != std::end(kFalseWords))
        return false;
    return std::nullopt;
}

// Exactly three numbers separated by blanks.
std::optional<Vector3> wholeVec3(std::string_view text)
{
    float parts[3];
    text = trimmed(text);
    for (int i = 0; i < 3; ++i) {
        size_t cut = 0;
        while (cut < text.size() && !isBlank(text[cut]))
            ++cut;
        const auto part = wholeNumber<float>(text.substr(0, cut));
        if (!part)
            return std::nullopt;
        parts[i] = *part;
        text = trimmed(text.substr(cut));
    }
    if (!text.empty())
        return std::nullopt;
    return Vector3(parts[0], parts[1], parts[2]);
}

// Every character of the UTF-8 text is one the game's one-byte strings can
// hold (U+0000 to U+00FF). Expat has already checked the encoding.
bool fitsLatin1(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
            continue;
        if (b != 0xC2 && b != 0xC3) // lead bytes of U+0080 to U+00FF
            return false;
        // Skips the continuation byte. "é" is C3 A9: C3 passes and A9 is stepped over, while the
        // euro sign starts with E2 and is refused above.
        ++i;
    }
    return true;
}

std::string quoted(std::string_view value)
{
    if (value.size() <= kQuotedValueChars)
        return "\"" + std::string(value) + "\"";
    size_t cut = kQuotedValueChars;
    // The text is longer than the limit here, so value[cut] exists. If a two-byte character fills
    // bytes 59 and 60, the cut moves from 60 to 59 and the character is left out whole.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 sequence
    return "\"" + std::string(value.substr(0, cut)) + "...\"";
}

} // namespace

XMLImporterConfig::XMLImporterConfig(ConfigValues& store) : store_(store)
{
    registerElement("config", &XMLImporterConfig::onConfig);
    for (std::string_view section : kSectionElements)
        registerElement(section, &XMLImporterConfig::onSection);
    registerElement("att", &XMLImporterConfig::onAtt);
    setTextWanted(true);
    setCommentsWanted(true);
}

std::string XMLImporterConfig::notKeptText() const
{
    std::string text;
    for (const std::string& item : notKept_) {
        if (!text.empty())
            text += "; ";
        text += item;
    }
    return text;
}

void XMLImporterConfig::notKept(std::string what)
{
    notKept_.push_back(std::move(what) + " (line " + std::to_string(currentLine()) + ")");
}

void XMLImporterConfig::onStartElement(std::string_view name, const XMLAttributes& attributes)
{
    // The depth counts the unknown element and everything open inside it: <foo><bar/></foo> takes
    // it through 1, 2, 1 and 0. Only the outermost one is reported. Names still go onto open_,
    // because onEndElement pops one for each end.
    if (unknownDepth_ > 0) {
        ++unknownDepth_; // inside an element the store does not keep: goes with it
        open_.emplace_back(name);
        return;
    }
    const bool known = (name == "config" && open_.empty()) || name == "att" || isSection(name);
    if (!known) {
        debugLog("XMLImporterConfig: element <%s> at line %d is not kept, nor what it holds", std::string(name).c_str(),
                 currentLine());
        notKept("the element <" + std::string(name) + ">");
        ++unknownDepth_;
        open_.emplace_back(name);
        return;
    }
    // Taken from the direct parent, so this must come before the push, and before the base call
    // because onAtt reads section_. An att nested in another att has no section and is skipped.
    section_ = !open_.empty() && isSection(open_.back()) ? open_.back() : std::string();
    open_.emplace_back(name);
    XMLImporter::onStartElement(name, attributes);
}

void XMLImporterConfig::onEndElement(std::string_view name)
{
    if (!open_.empty())
        open_.pop_back();
    // The base class was not told of the start of these elements, so it is not told of their end.
    if (unknownDepth_ > 0) {
        --unknownDepth_;
        return;
    }
    XMLImporter::onEndElement(name);
}

void XMLImporterConfig::onCharacters(std::string_view text)
{
    if (unknownDepth_ > 0 || std::all_of(text.begin(), text.end(), isBlank))
        return;
    const int line = currentLine();
    // Expat may deliver one run of text in several pieces, so only the first piece on a line is
    // listed.
    if (line == lastTextLine_)
        return;
    lastTextLine_ = line;
    notKept("text");
}

void XMLImporterConfig::onComment(std::string_view)
{
    if (unknownDepth_ == 0)
        notKept("a comment");
}

void XMLImporterConfig::onConfig(std::string_view, const XMLAttributes&) { }

// Nothing to do for the element itself: onStartElement takes the section name from open_ when a
// child arrives.
void XMLImporterConfig::onSection(std::string_view, const XMLAttributes&) { }

// Keeps the first error only. Values stored before the failing one stay in the store, so a caller
// has to look at valueError() before using the result.
void XMLImporterConfig::fail(const std::string& key, const std::string& type, std::string_view value, const char* why)
{
    if (error_.empty()) {
        error_ = "section \"" + section_ + "\" key \"" + key + "\" (" + type + ") at line " +
                 std::to_string(currentLine()) + ": " + quoted(value) + " " + why;
    }
    requestStop();
}

void XMLImporterConfig::onAtt(std::string_view, const XMLAttributes& attributes)
{
    const std::string type = getAttributeString(attributes, "type", kDefaultType);
    const std::string key = getAttributeString(attributes, "key", kMissingKey);
    if (section_.empty()) {
        ++skipped_;
        debugLog("XMLImporterConfig: att \"%s\" outside a section is skipped", key.c_str());
        notKept("the att \"" + key + "\" outside a section");
        return;
    }
    const std::optional<std::string_view> text = attributes.find("value");
    // An absent "value" gives the type's default: 0, false, a default Vector3 or "--". In the
    // branches below, a conversion can only come back empty when the text was present, so *text is
    // valid in each fail() call.
    std::unique_ptr<Value> value;
    // A value that is there must read as its type whole: the file is the
    // user's, and a save must give back what was written.
    if (type == "float") {
        const auto v = text ? wholeNumber<float>(*text) : std::optional<float>(0.0f);
        if (!v)
            return fail(key, type, *text, "is not a float");
        value = std::make_unique<Value>(*v);
    } else if (type == "int") {
        const auto v = text ? wholeNumber<int>(*text) : std::optional<int>(0);
        if (!v)
            return fail(key, type, *text, "is not an int");
        value = std::make_unique<Value>(*v);
    } else if (type == "bool") {
        const auto v = text ? wholeBool(*text) : std::optional<bool>(false);
        if (!v)
            return fail(key, type, *text, "is not a bool (1, yes, true or 0, no, false)");
        value = std::make_unique<Value>(*v);
    } else if (type == "vec3") {
        const auto v = text ? wholeVec3(*text) : std::optional<Vector3>(Vector3());
        if (!v)
            return fail(key, type, *text, "is not three numbers");
        value = std::make_unique<Value>(*v);
    } else if (type == "string") {
        if (text && !fitsLatin1(*text))
            return fail(key, type, *text, "holds characters the game can not keep (only Latin-1 ones)");
        value = std::make_unique<Value>(getAttributeString(attributes, "value", kMissingString));
    } else {
        ++skipped_;
        debugLog("XMLImporterConfig: att \"%s\" of type \"%s\" is skipped", key.c_str(), type.c_str());
        notKept("the att \"" + key + "\" of type \"" + type + "\"");
        return;
    }
    // Has to look before setValue(), after which the key would be found every time.
    if (store_.getValue(section_, key))
        notKept("the earlier \"" + key + "\" of section \"" + section_ + "\", given again");
    store_.setValue(section_, key, std::move(value));
}
