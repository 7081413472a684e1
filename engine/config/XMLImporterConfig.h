#pragma once
// Reads a configuration file into a ConfigValues store. Each "att" element
// inside one of the eight section elements ("player", "physics", "ia",
// "camera", "wisp", "input", "system", "render") becomes a value of its type
// (float when the type is absent). A value that is present must read whole
// as its type (a string: only characters the game's one-byte strings hold);
// the first that does not stops the read as a configuration error naming the
// section, key, line and value. What the store does not keep (comments,
// other elements and what they hold, atts outside a section or of another
// type, text, a key given twice) is listed, each with its line, so the user
// learns before a save drops it. Local to the reading code; main thread.

#include "engine/xml/XMLImporter.h"

#include <string>
#include <vector>

class ConfigValues;

class XMLImporterConfig : public XMLImporter {
public:
    explicit XMLImporterConfig(ConfigValues& store);

    // Atts skipped because they stood outside a section or had an unread type.
    int skippedCount() const { return skipped_; }
    // The first value that did not read as its type, or empty.
    const std::string& valueError() const { return error_; }
    // What the store does not keep, "a comment (line 3); ...", or empty.
    std::string notKeptText() const;

protected:
    void onStartElement(std::string_view name, const XMLAttributes& attributes) override;
    void onEndElement(std::string_view name) override;
    void onCharacters(std::string_view text) override;
    void onComment(std::string_view text) override;

private:
    void onConfig(std::string_view element, const XMLAttributes& attributes);
    void onSection(std::string_view element, const XMLAttributes& attributes);
    void onAtt(std::string_view element, const XMLAttributes& attributes);
    void notKept(std::string what);
    void fail(const std::string& key, const std::string& type, std::string_view value, const char* why);

    ConfigValues& store_;
    std::vector<std::string> open_; // element names from the root down
    std::string section_;           // the section element the current att is in, or empty
    int unknownDepth_ = 0;          // open elements the store does not keep
    int skipped_ = 0;
    int lastTextLine_ = 0;
    std::string error_;
    std::vector<std::string> notKept_;
};
