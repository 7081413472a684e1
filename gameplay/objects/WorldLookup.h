#pragma once
// What gameplay objects need of the game world to find each other by name:
// a trigger finds its father and target objects this way when it is set up.
// The name "chica" is the girl's object; any other name is looked up section
// by section in map order (objects, lights, low-detail objects). Triggers are
// not searched. The script facade implements it over the current world and
// opens it while it lives; with no lookup open nothing is found.
// Main thread only.

#include <string>

class InterfaceWorldObject;
class NodeSceneRender;
struct Matrix;
struct Vector3;

class WorldLookup {
public:
    virtual ~WorldLookup() = default;

    // The world's object of that name, or null.
    virtual InterfaceWorldObject* findWorldObject(const std::string& name) = 0;
    // The render node of the section that holds the point, or null.
    virtual NodeSceneRender* findRenderNodeAt(const Vector3& point)
    {
        (void)point;
        return nullptr;
    }
    // The world's current spawn transform (its checkpoint), or null.
    virtual const Matrix* getCheckpoint() const { return nullptr; }

    // The open lookup, or null.
    static WorldLookup* get();
    static void set(WorldLookup* lookup);
};
