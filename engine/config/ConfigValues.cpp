/*
 * Holds the settings as a map of sections, each a map of keys to heap values, and moves them
 * between memory and the XML file. load() empties the store and lets XMLImporterConfig fill it;
 * loadAndCheck() then compares it with the key table. Typed reads all pass through typed(), which
 * hands a missing or wrongly typed key to the process-wide error handler, while typed writes pass
 * through setStored(), which only traces and returns false. A failed load or check sets
 * loadFailed_, and saveAs() refuses to write while it is set.
 */
#include "engine/config/ConfigValues.h"

#include "engine/util/ProcessService.h"

#include "engine/config/XMLImporterConfig.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kRootStart = "<config version=\"1\">\n";
constexpr std::string_view kRootEnd = "</config>\n";
constexpr std::string_view kBackupSuffix = "_old";
constexpr std::string_view kSaveCaption = "error";

void defaultErrorHandler(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    // _Exit need not flush the stdio streams, so pending output, such as trace lines, is pushed
    // out here.
    std::fflush(nullptr);
    // Nothing is saved and no destructor runs: the game may be half built.
    std::_Exit(1);
}

// One handler for all stores of the process, not one per instance.
ConfigValues::ErrorHandler g_errorHandler = &defaultErrorHandler;

// A section name that can stand as an element name in the file.
bool isElementName(std::string_view name)
{
    // Accepts only ASCII names: a letter or underscore first, then also digits, '-' and '.'. So
    // "video2" passes and "2video" does not. A colon is refused too, though XML itself allows it.
    if (name.empty())
        return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0]))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    return true;
}

// "data\config.xml" -> "data\config_old.xml".
std::string backupPathOf(std::string_view path)
{
    const std::string_view name = platform::fileNameOf(path);
    // The dot is looked for in the file name only, so one in a folder name does not count. For
    // ".\data\config.xml" the path has 17 characters, the name 10 and the dot is at 6, so cut is
    // 13, just before ".xml". A name without a dot gets the suffix at its end.
    const size_t dot = name.rfind('.');
    const size_t cut = dot == std::string_view::npos ? path.size() : path.size() - name.size() + dot;
    std::string backup(path.substr(0, cut));
    backup += kBackupSuffix;
    backup += path.substr(cut);
    return backup;
}

// Getters return references to these two when a handler has returned, so they need static
// lifetime.
const std::string kEmptyString;
const Vector3 kZeroVector;

} // namespace

void ConfigValues::setErrorHandler(ErrorHandler handler) { g_errorHandler = handler ? handler : &defaultErrorHandler; }

ConfigValues& ConfigValues::getInstance() { return ProcessService<ConfigValues>::get(); }

ConfigValues::ConfigValues() : path_(kDefaultPath) { }

ConfigValues::~ConfigValues() { clear(); }

std::string ConfigValues::displayPath() const { return platform::nativePath(path_); }

bool ConfigValues::load(std::string_view path, std::string* error)
{
    // The old values go first and are not brought back if the read fails. path_ is set before
    // parsing because the messages below name the file through it.
    clear();
    path_ = std::string(path);
    fileMissing_ = false;
    notKept_.clear();
    XMLImporterConfig reader(*this);
    // Both tests are needed: a well-formed file can still hold a value that does not read as its
    // type.
    if (reader.parseFile(path) && reader.valueError().empty()) {
        loadFailed_ = false;
        notKept_ = reader.notKeptText();
        return true;
    }
    loadFailed_ = true;
    // A value error is reported ahead of the parser's own message, and fileMissing_ then stays
    // false.
    if (!reader.valueError().empty()) {
        if (error)
            *error = displayPath() + ": " + reader.valueError();
        return false;
    }
    fileMissing_ = reader.fileMissing();
    std::string why = reader.lastError();
    // Trailing line ends are cut so that the message stays on one line.
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
        why.pop_back();
    if (error)
        *error = displayPath() + ": " + why;
    return false;
}

std::string ConfigValues::notKeptMessage() const
{
    if (notKept_.empty())
        return {};
    return displayPath() + ": the next save drops what the game does not keep: " + notKept_;
}

std::string ConfigValues::missingKeyMessage(std::string_view section, std::string_view key, Value::Type expected) const
{
    std::string message = displayPath() + ": section \"" + std::string(section) + "\" has no " +
                          Value::typeName(expected) + " key \"" + std::string(key) + "\"";
    // A key that exists with another type gets its actual type added, which tells a wrong type
    // from a missing key.
    const Value* value = getValue(section, key);
    if (value)
        message += std::string(" (its type is ") + value->getTypeName() + ")";
    return message;
}

std::string ConfigValues::checkKeys(std::span<const ConfigKey> keys) const
{
    for (const ConfigKey& k : keys) {
        const Value* value = getValue(k.section, k.key);
        if (!value || value->getType() != k.type)
            return missingKeyMessage(k.section, k.key, k.type);
    }
    return {};
}

bool ConfigValues::loadAndCheck(std::string_view path, std::string& error)
{
    if (!load(path, &error))
        return false;
    // An empty message means success, so error is also cleared when all is well. After a failed
    // check the values stay readable, but saving is blocked.
    error = checkKeys(configKeys());
    // A file the game can not run with is left as the user wrote it.
    loadFailed_ = !error.empty();
    return error.empty();
}

Value* ConfigValues::getValue(std::string_view section, std::string_view key)
{
    // The lookup lives in the const overload alone. Casting const away is allowed because this
    // object is not const.
    return const_cast<Value*>(static_cast<const ConfigValues*>(this)->getValue(section, key));
}

const Value* ConfigValues::getValue(std::string_view section, std::string_view key) const
{
    // The maps compare with std::less<>, so a string_view is looked up without building a
    // std::string.
    const auto s = sections_.find(section);
    if (s == sections_.end())
        return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : k->second.get();
}

void ConfigValues::setValue(std::string_view section, std::string_view key, std::unique_ptr<Value> value)
{
    // Returning before the lookup keeps a null value from creating an empty section.
    if (!value)
        return;
    auto s = sections_.find(section);
    if (s == sections_.end())
        s = sections_.emplace(std::string(section), Section{}).first;
    auto k = s->second.find(key);
    // A new key takes ownership of the object. For a known key only the contents are copied over,
    // and the object passed in is destroyed on return, so pointers to the stored one stay good.
    if (k == s->second.end())
        s->second.emplace(std::string(key), std::move(value));
    else
        k->second->assign(*value);
}

const Value* ConfigValues::typed(std::string_view section, std::string_view key, Value::Type type) const
{
    const Value* value = getValue(section, key);
    if (value && value->getType() == type)
        return value;
    // The default handler ends the process here. Null is returned only after a handler that comes
    // back, and the getters then fall back to zero, false or an empty string.
    g_errorHandler(missingKeyMessage(section, key, type));
    return nullptr;
}

int ConfigValues::getInt(std::string_view section, std::string_view key) const
{
    const Value* v = typed(section, key, Value::kInt);
    return v ? v->getInt() : 0;
}

bool ConfigValues::getBool(std::string_view section, std::string_view key) const
{
    const Value* v = typed(section, key, Value::kBool);
    return v ? v->getBool() : false;
}

float ConfigValues::getFloat(std::string_view section, std::string_view key) const
{
    const Value* v = typed(section, key, Value::kFloat);
    return v ? v->getFloat() : 0.0f;
}

const std::string& ConfigValues::getString(std::string_view section, std::string_view key) const
{
    const Value* v = typed(section, key, Value::kString);
    return v ? v->getString() : kEmptyString;
}

const Vector3& ConfigValues::getVec3(std::string_view section, std::string_view key) const
{
    const Value* v = typed(section, key, Value::kVec3);
    // getVec3() gives a pointer; it is dereferenced only after typed() has matched the type.
    return v ? *v->getVec3() : kZeroVector;
}

namespace {

// Finds the value and lets set change it in place. It does not compare the stored type with the
// one being written, and a missing key does not reach the error handler.
template <class Set> bool setStored(ConfigValues& store, std::string_view section, std::string_view key, Set&& set)
{
    Value* value = store.getValue(section, key);
    if (!value) {
        debugLog("ConfigValues: no key \"%s\" in section \"%s\" to write", std::string(key).c_str(),
                 std::string(section).c_str());
        return false;
    }
    set(*value);
    return true;
}

} // namespace

bool ConfigValues::setInt(std::string_view section, std::string_view key, int v)
{
    return setStored(*this, section, key, [&](Value& value) { value.setInt(v); });
}

bool ConfigValues::setBool(std::string_view section, std::string_view key, bool v)
{
    return setStored(*this, section, key, [&](Value& value) { value.setBool(v); });
}

bool ConfigValues::setFloat(std::string_view section, std::string_view key, float v)
{
    return setStored(*this, section, key, [&](Value& value) { value.setFloat(v); });
}

bool ConfigValues::setString(std::string_view section, std::string_view key, std::string v)
{
    // v can be moved out because setStored calls the lambda at most once.
    return setStored(*this, section, key, [&](Value& value) { value.setString(std::move(v)); });
}

bool ConfigValues::setVec3(std::string_view section, std::string_view key, const Vector3& v)
{
    return setStored(*this, section, key, [&](Value& value) { value.setVec3(v); });
}

std::string ConfigValues::toXml() const
{
    std::string text;
    text += kXmlDeclaration;
    text += kRootStart;
    // The maps are sorted, so sections and keys are written in name order, whatever order they
    // were added in: "b" then "a" comes out as "a", "b".
    for (const auto& [section, values] : sections_) {
        if (!isElementName(section)) {
            debugLog("ConfigValues: section \"%s\" can not be written as an element and is left out", section.c_str());
            continue;
        }
        text += '\t';
        text += '<';
        text += section;
        text += ">\n";
        for (const auto& [key, value] : values) {
            text += "\t\t";
            text += value->toXml(key);
            text += '\n';
        }
        text += "\t</";
        text += section;
        text += ">\n";
    }
    text += kRootEnd;
    return text;
}

bool ConfigValues::save() { return saveAs(path_); }

bool ConfigValues::saveAs(std::string_view path)
{
    // Set first, so that each early return below leaves a true status behind.
    lastSave_ = platform::WriteStatus::Failed;
    // The flag starts false, so a store that was never loaded may be saved.
    if (loadFailed_) {
        debugLog("ConfigValues: %s was not read, so it is not written", std::string(path).c_str());
        return false;
    }
    auto failed = [&](const std::string& why) {
        debugLog("ConfigValues: can not save %s", why.c_str());
        platform::showMessage("Can not save " + why, kSaveCaption);
    };
    // The file the user keeps (a symlink's target). Read-only, it is the
    // user's choice: neither it nor its backup is touched.
    const std::string target = platform::resolvedPath(path);
    if (platform::isReadOnlyFile(target)) {
        platform::tellUser("The settings were not saved: " + target + " is read-only");
        lastSave_ = platform::WriteStatus::ReadOnly;
        return false;
    }
    const std::string text = toXml();
    // The previous contents become the backup (itself written atomically).
    // A backup that can not be made is said, and the settings are saved all
    // the same.
    if (platform::fileExists(target)) {
        std::vector<char> previous;
        std::string why;
        // The backup is written only if the old file was read in full, and why holds the reason of
        // whichever step failed. Its name comes from path, not from target, so for a symlink it is
        // placed beside the link.
        if (!platform::readWholeFile(target, previous, &why) ||
            !platform::writeFileAtomic(backupPathOf(path), std::string_view(previous.data(), previous.size()), &why))
            failed(why);
    }
    std::string why;
    // The write can report ReadOnly itself even after the check above, so that case is handled
    // again here and is not shown as a failure.
    lastSave_ = platform::writeFile(target, text, &why);
    if (lastSave_ == platform::WriteStatus::ReadOnly)
        platform::tellUser("The settings were not saved: " + why);
    else if (lastSave_ == platform::WriteStatus::Failed)
        failed(why);
    return lastSave_ == platform::WriteStatus::Written;
}

// Only the values go; path_ and loadFailed_ stay, so clearing does not lift a block on saving.
void ConfigValues::clear() { sections_.clear(); }

size_t ConfigValues::valueCount() const
{
    // Also counts values in sections that toXml() leaves out because of their names.
    size_t n = 0;
    for (const auto& [name, values] : sections_)
        n += values.size();
    return n;
}
