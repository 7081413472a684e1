#pragma once
// Reads the cinematics file: each "cinematic" element requests its track
// (shared by path, counted as a pending load of the owner, which is the
// world) and becomes one `AddCinematic` event of the cinematic manager,
// holding its "node" bindings; the events run when the world has finished
// loading. Track paths are relative to the folder of the cinematics file.
// A local of the world's loading; main thread.
//
//   <cinematics version="1">
//     <cinematic filename="vaiven.trk" name="..." timeScale="1" onlyRotation="0"
//                autoPlay="1" loop="1" relative="0">
//       <node nodeObj="<world object's full name>" nodeCinematic="<track node>"/>
//     </cinematic>
//   </cinematics>

#include "engine/xml/XMLImporter.h"
#include "scene/world/AddCinematic.h"

#include <memory>

class CinematicManager;
class LoadManager;
class LoaderCounter;

class XMLImporterCinematic : public XMLImporter {
public:
    static constexpr const char* kCinematicsFile = "data\\cinematics\\cinematics.xml";

    // `manager` and `cache` null: the process-wide ones.
    XMLImporterCinematic(LoaderCounter* owner, CinematicObjectFinder findObject, CinematicManager* manager = nullptr,
                         LoadManager* cache = nullptr);
    ~XMLImporterCinematic() override;

    size_t getDeclarationCount() const { return declarations_; }

private:
    void onCinematics(std::string_view element, const XMLAttributes& attributes);
    void onCinematic(std::string_view element, const XMLAttributes& attributes);
    void onCinematicEnd(std::string_view element);
    void onNode(std::string_view element, const XMLAttributes& attributes);

    LoaderCounter* owner_;
    CinematicObjectFinder findObject_;
    CinematicManager* manager_;
    LoadManager* cache_;
    std::unique_ptr<AddCinematic> current_; // between a "cinematic" start and its end
    size_t declarations_ = 0;
};
