#pragma once
// The reader of a section's low-detail file ".\data\levels\" + section +
// "_low.xml": the distant-view stand-ins of the section, drawn while the
// section is away from the camera. Each obj element becomes a static world
// object with its own render record (or a mill), numbered from 1000 and
// registered as a low-detail object of the section; its material elements
// fill the record. Collision, spline, knot and lod elements are ignored.
// Made by the map reader for one file; owns nothing. Main thread only.

#include "engine/xml/XMLImporter.h"
#include "scene/import/LevelReaderState.h"

#include <string>

class XMLImporterLowScene : public XMLImporter {
public:
    static constexpr const char* kNoMesh = "no_mesh";

    XMLImporterLowScene(LoadManager& cache, SceneNimbrel* section, const Vector3& sectionOffset,
                        const std::string& sectionName);
    ~XMLImporterLowScene() override;

    // ".\data\levels\" + section name + "_low.xml".
    std::string lowDetailFile() const
    {
        return LevelReaderState::kLevelsFolder + state_.sectionName + LevelReaderState::kLowDetailSuffix;
    }

    LevelReaderState& state() { return state_; }
    const LevelReaderState& state() const { return state_; }

private:
    void onScene(std::string_view element, const XMLAttributes& attributes);
    void onObj(std::string_view element, const XMLAttributes& attributes);
    void onMaterial(std::string_view element, const XMLAttributes& attributes);
    void ignore(std::string_view, const XMLAttributes&) { }

    LevelReaderState state_;
};
