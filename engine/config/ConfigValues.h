#pragma once
// The configuration store: section -> key -> Value, read from
// ".\data\config.xml" at start-up and written back at exit. There are no
// built-in defaults: asking for a key that is missing, or that holds another
// type, is a configuration error that stops the program with one line on
// stderr naming the file, section, key and expected type. Values live on the
// heap and keep their addresses until clear(), so holders may keep pointers
// to them and to their payloads. One process-wide store (getInstance); main
// thread only, no lock.

#include "engine/config/ConfigKeys.h"
#include "engine/config/Value.h"
#include "platform/core/FileSystem.h"
#include "platform/math/Math3D.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class ConfigValues {
public:
    // Where the game keeps its configuration, in data-path form.
    static constexpr std::string_view kDefaultPath = ".\\data\\config.xml";

    // Called with the one-line message of a configuration error. The default
    // writes it to stderr and ends the process with status 1 without saving.
    // A handler that returns (tests) makes the typed getter return a zero
    // payload.
    using ErrorHandler = void (*)(const std::string& message);
    static void setErrorHandler(ErrorHandler handler); // nullptr = default

    static ConfigValues& getInstance();

    ConfigValues();
    ~ConfigValues();
    ConfigValues(const ConfigValues&) = delete;
    ConfigValues& operator=(const ConfigValues&) = delete;

    // Empties the store and reads the file into it. False when the file is
    // missing, unreadable or not well-formed, or holds a value that does not
    // read as its type; `error` then holds one line naming the file (and
    // Expat's message, line and column, or the section, key, line and value).
    // A store whose load failed refuses to save, so the user's file is never
    // overwritten by a program that could not read it.
    bool load(std::string_view path = kDefaultPath, std::string* error = nullptr);

    // The first key of the table that is missing or of another type, as the
    // one-line message; empty when every key is present and typed right.
    std::string checkKeys(std::span<const ConfigKey> keys) const;
    // load() then checkKeys(configKeys()): what start-up runs. On failure
    // the store refuses to save, as after a failed load.
    bool loadAndCheck(std::string_view path, std::string& error);

    // The value stored under (section, key), or none.
    Value* getValue(std::string_view section, std::string_view key);
    const Value* getValue(std::string_view section, std::string_view key) const;

    // Stores a value (the reader's operation). A key already present keeps
    // its Value object and takes the new type and payload in place.
    void setValue(std::string_view section, std::string_view key, std::unique_ptr<Value> value);

    // Typed reads: a missing key or another type is a configuration error.
    int getInt(std::string_view section, std::string_view key) const;
    bool getBool(std::string_view section, std::string_view key) const;
    float getFloat(std::string_view section, std::string_view key) const;
    const std::string& getString(std::string_view section, std::string_view key) const;
    const Vector3& getVec3(std::string_view section, std::string_view key) const;

    // Typed writes on a stored value, in place. False (and traced) when the
    // key does not exist: values are created only by reading the file.
    bool setInt(std::string_view section, std::string_view key, int v);
    bool setBool(std::string_view section, std::string_view key, bool v);
    bool setFloat(std::string_view section, std::string_view key, float v);
    bool setString(std::string_view section, std::string_view key, std::string v);
    bool setVec3(std::string_view section, std::string_view key, const Vector3& v);

    // Writes the store to the file it was read from (kDefaultPath when none).
    // A symlink is followed and its target written, with the target's
    // permissions. The previous contents are kept as "<name>_old.xml"
    // ("data\config_old.xml"); both are written to a temporary name first
    // and renamed into place, so a failed or interrupted save leaves the last
    // good file. True when the file was written. A read-only file is left
    // untouched, said in one line (lastSave() is then ReadOnly). A failure
    // shows "Can not save <file>: <reason>" (caption "error") naming the file
    // that failed; a backup that fails so does not stop the save itself.
    bool save();
    // The same with another file (the backup is named after it).
    bool saveAs(std::string_view path);
    // How the last save ended (Failed also when the file was never read).
    platform::WriteStatus lastSave() const { return lastSave_; }

    // The whole file text that save() writes.
    std::string toXml() const;

    // Frees every value. Pointers into the store dangle afterwards.
    void clear();

    const std::string& path() const { return path_; }
    void setPath(std::string_view path) { path_ = std::string(path); }
    // The file name as messages show it ("data/config.xml").
    std::string displayPath() const;
    bool loadFailed() const { return loadFailed_; }
    // One line naming what the file holds and the store does not keep (so a
    // save drops it), each with its line; empty when it keeps everything.
    std::string notKeptMessage() const;
    // The last load failed because the file is not there.
    bool fileMissing() const { return fileMissing_; }

    size_t sectionCount() const { return sections_.size(); }
    // Calls visit(section, key, value) for every value, in file order.
    template <class Visit> void forEachValue(Visit&& visit) const
    {
        for (const auto& [section, values] : sections_)
            for (const auto& [key, value] : values)
                visit(std::string_view(section), std::string_view(key), static_cast<const Value&>(*value));
    }
    size_t valueCount() const;

    // The message of a missing or wrongly typed key, and the reporting of it.
    std::string missingKeyMessage(std::string_view section, std::string_view key, Value::Type expected) const;

private:
    const Value* typed(std::string_view section, std::string_view key, Value::Type type) const;

    using Section = std::map<std::string, std::unique_ptr<Value>, std::less<>>;
    std::map<std::string, Section, std::less<>> sections_;
    std::string path_;
    bool loadFailed_ = false;
    bool fileMissing_ = false;
    std::string notKept_;
    platform::WriteStatus lastSave_ = platform::WriteStatus::Failed;
};
