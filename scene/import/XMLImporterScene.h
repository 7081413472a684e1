#pragma once
// The reader of one section's level file ".\data\levels\" + section +
// ".xml". Each obj element becomes its object through the object factory
// (onObj); its nested material, collision and lod elements act on that
// object and its render record; the end of the obj element queues the
// object's physics build (collision sets and slippery sets, once its mesh
// has loaded). Spline and knot elements add the section's splines. Every
// position is shifted by the section offset. Made by the map reader for one
// file and destroyed after it; owns nothing (what it makes goes to the
// section, the world, the cache or the managers). Main thread only.

#include "engine/xml/XMLImporter.h"
#include "scene/import/LevelReaderState.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Mesh;

class XMLImporterScene : public XMLImporter {
public:
    static constexpr const char* kDefaultCollisionMesh = "Teapot001.mesh";

    // One collision element: all of its attributes and the collision mesh
    // it asked for (type "mesh" only).
    struct ShapeRecord {
        XMLAttributes attributes;
        Mesh* mesh = nullptr;
    };

    XMLImporterScene(LoadManager& cache, SceneNimbrel* section, MultiSceneNimbrel* world, const Vector3& sectionOffset,
                     const std::string& sectionName);
    ~XMLImporterScene() override;

    // ".\data\levels\" + section name + ".xml".
    std::string levelFile() const { return LevelReaderState::kLevelsFolder + state_.sectionName + ".xml"; }

    LevelReaderState& state() { return state_; }
    const LevelReaderState& state() const { return state_; }
    const std::vector<ShapeRecord>& getShapes() const { return shapes_; }
    const std::vector<ShapeRecord>& getSlipperyShapes() const { return slipperyShapes_; }
    const std::string& getCurrentSplineName() const { return currentSplineName_; }

    // The part objects read so far, under the owner name they give; emptied
    // at the end of the scene element. Looking up an absent name enters it.
    std::vector<WorldObject*>& partsOf(const std::string& owner) { return partsByOwner_[owner]; }
    const std::map<std::string, std::vector<WorldObject*>>& getPartsByOwner() const { return partsByOwner_; }

    // The object factory: the start of an obj element (ObjectFactory.cpp).
    void onObj(std::string_view element, const XMLAttributes& attributes);

private:
    void onScene(std::string_view element, const XMLAttributes& attributes);
    void onSceneEnd(std::string_view element);
    void onObjEnd(std::string_view element);
    void onMaterial(std::string_view element, const XMLAttributes& attributes);
    void onCollision(std::string_view element, const XMLAttributes& attributes);
    void onSpline(std::string_view element, const XMLAttributes& attributes);
    void onKnot(std::string_view element, const XMLAttributes& attributes);
    void onLod(std::string_view element, const XMLAttributes& attributes);
    // Queues the physics build of the current object from the kept
    // attributes and the shape lists.
    void queuePhysics();

    // ---- the generic world object of the factory (ObjectFactory.cpp) ----
    void buildGenericObject(const std::string& name, const Matrix& matrix, const Vector3& scale,
                            const std::string& objType);
    void buildEmitterInfo();
    void buildLight(const std::string& name, const Matrix& matrix);
    void buildSelfPlacing(const std::string& name, const Matrix& matrix, const std::string& objType);
    void giveMesh(WorldObject& object, const std::string& nameMesh);
    void giveAnimatedMesh(WorldObject& object, const std::string& nameMesh);
    // The section, the prototypes, the bots or the world takes the object.
    void registerObject(std::unique_ptr<WorldObject> object, const std::string& name, const std::string& prefixedName,
                        const std::string& objType);
    // Deletes an object nobody took, after making sure nothing the reader
    // keeps still names it.
    void dropCurrent(std::unique_ptr<WorldObject> object);

    LevelReaderState state_;
    std::string currentSplineName_ = "ERROR";
    std::map<std::string, std::vector<WorldObject*>> partsByOwner_;
    std::vector<ShapeRecord> shapes_;
    std::vector<ShapeRecord> slipperyShapes_;
};
