#pragma once
// What a section's level reader and its low-detail reader keep while one
// file is read: the section being filled and its place in the world, the
// next section-local object number, the object (and its render record) of
// the obj element being read, and that element's attributes, which its
// nested elements and its end read again. Paths and names are built from
// the section name as the data write them. A value held by each reader;
// main thread only.

#include "engine/xml/XMLAttributes.h"
#include "platform/math/Math3D.h"

#include <string>

class LoadManager;
class MultiSceneNimbrel;
class RenderObject;
class SceneNimbrel;
class WorldObject;

struct LevelReaderState {
    // Where every section file and the meshes it names are found.
    static constexpr const char* kLevelsFolder = ".\\data\\levels\\";
    static constexpr const char* kMeshesFolder = ".\\data\\meshes\\";
    static constexpr const char* kLowDetailSuffix = "_low.xml";
    // First numbers of the objects of a level file and of a low-detail file.
    static constexpr int kFirstLevelNumber = 1;
    static constexpr int kFirstLowDetailNumber = 1000;

    int nextObjectNumber = kFirstLevelNumber;
    LoadManager* cache = nullptr;
    SceneNimbrel* section = nullptr; // also the load counter of its requests
    MultiSceneNimbrel* world = nullptr;
    WorldObject* currentObject = nullptr; // none when the element made no object
    RenderObject* currentRenderObject = nullptr;
    Vector3 sectionOffset; // the section's position in the map
    std::string sectionName;
    std::string levelFile;    // the file being read, for the load-time reports
    XMLAttributes attributes; // of the obj element being read

    // section name + "_" + name: how level objects are named.
    std::string prefixed(const std::string& name) const { return sectionName + "_" + name; }
    // The load-time report of a file the current obj element names that is
    // not there: "<level file>: object <prefixed name> names <path>, which is
    // missing". True when it is there.
    bool checkFile(const std::string& path) const;
    bool checkTexture(const std::string& path) const;
    // The next object number, counted.
    int takeNumber() { return nextObjectNumber++; }
    // A material element: slot subMesh - 1 of the current render record gets
    // the named material; its shader and technique default to the obj
    // element's, then the material's own, then "defaultShader". Nothing
    // without a record or for a subMesh below 1.
    void applyMaterial(const XMLAttributes& material) const;
    // The matrix's translation row moved by the section offset.
    Matrix placed(const Matrix& m) const
    {
        Matrix out = m;
        out.m[3][0] += sectionOffset.x;
        out.m[3][1] += sectionOffset.y;
        out.m[3][2] += sectionOffset.z;
        return out;
    }
};
