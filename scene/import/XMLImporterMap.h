#pragma once
// The reader of the map ".\data\map.xml": the start of "map" makes the
// render camera and hands the world to the projectile registry; every
// "section" appends a new section to the world and reads its level file and,
// when it opens, its low-detail file; the end of "map" registers the orbit
// camera (made active) and the cannon camera. The shell sets the world and
// the window size before reading and clears the world afterwards. Owns
// nothing. Main thread only.

#include "engine/xml/XMLImporter.h"

class LoadManager;
class MultiSceneNimbrel;

class XMLImporterMap : public XMLImporter {
public:
    static constexpr const char* kMapFile = ".\\data\\map.xml";
    static constexpr const char* kOrbitCamera = "controler_camera_orbit";
    static constexpr const char* kCannonCamera = "controler_camera_cannon";
    // The render camera's construction values.
    static constexpr float kCameraFov = 75.0f; // degrees
    static constexpr float kCameraNear = 0.1f;
    static constexpr float kCameraFar = 3950.0f;
    static constexpr float kCameraRadius = 0.35f;

    // `cache` null: the process-wide resource cache.
    explicit XMLImporterMap(LoadManager* cache = nullptr);
    ~XMLImporterMap() override;

    void setWorld(MultiSceneNimbrel* world) { world_ = world; }
    MultiSceneNimbrel* getWorld() const { return world_; }
    // The main window's size, which gives the camera's aspect.
    void setWindowSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }

private:
    void onMap(std::string_view element, const XMLAttributes& attributes);
    void onMapEnd(std::string_view element);
    void onSection(std::string_view element, const XMLAttributes& attributes);

    LoadManager& cache_;
    MultiSceneNimbrel* world_ = nullptr;
    int width_ = 800;
    int height_ = 600;
};
