#pragma once
// Reads a configuration file into a ConfigValues store. Each "att" element
// inside one of the eight section elements ("player", "physics", "ia",
// "camera", "wisp", "input", "system", "render") becomes a value of its type
// (float when the type is absent; "char" and unknown types are skipped). An
// "att" whose parent is not a section element is skipped, so it can neither
// land in the wrong section nor in a nameless one. Local to the reading code;
// main thread.

#include "engine/xml/XMLImporter.h"

#include <string>
#include <vector>

class ConfigValues;

class XMLImporterConfig : public XMLImporter {
public:
    explicit XMLImporterConfig(ConfigValues& store);

    // Atts skipped because they stood outside a section or had an unread type.
    int skippedCount() const { return skipped_; }

protected:
    void onStartElement(std::string_view name, const XMLAttributes& attributes) override;
    void onEndElement(std::string_view name) override;

private:
    void onConfig(std::string_view element, const XMLAttributes& attributes);
    void onSection(std::string_view element, const XMLAttributes& attributes);
    void onAtt(std::string_view element, const XMLAttributes& attributes);

    ConfigValues& store_;
    std::vector<std::string> open_; // element names from the root down
    std::string section_;           // the section element the current att is in, or empty
    int skipped_ = 0;
};
