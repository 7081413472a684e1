#pragma once
// What a scene render node reads of its map section: the render records of
// the section's objects and of its low-detail objects, its lights and its
// box. The world's sections implement it; the renderer makes one node per
// section from it. Main thread only.

#include "platform/math/Math3D.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Light;
class RenderLight;
class RenderObject;

class InterfaceRenderSection {
public:
    using LightMap = std::map<std::string, std::unique_ptr<Light>>;

    virtual ~InterfaceRenderSection() = default;

    // The records of the named objects, each once, in name order; objects
    // without a record are left out.
    virtual std::vector<RenderObject*> getRenderRecords() const = 0;
    // The same for the low-detail objects.
    virtual std::vector<RenderObject*> getLowDetailRenderRecords() const = 0;
    // The section's lights by name, for the renderer's light passes.
    virtual const LightMap& getLights() const = 0;
    // The same lights as the frame draws them, in name order (appended).
    virtual void appendRenderLights(std::vector<RenderLight*>& out) const { (void)out; }
    // The section's box in world space (minimum and maximum corner).
    virtual const Vector3& getBoundsMin() const = 0;
    virtual const Vector3& getBoundsMax() const = 0;
};
