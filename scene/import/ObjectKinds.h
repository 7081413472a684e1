#pragma once
// The class of a generic level object, chosen from its objType (and, for
// the girl, from its name) in a fixed order, and built with the settings
// its constructor reads from the element's attributes. Part kinds join the
// reader's parts list under the owner name they give; owner kinds take the
// parts listed so far under their bare name. Main thread only.

#include "platform/math/Math3D.h"

#include <memory>
#include <string>

class LightEmitter;
class WorldObject;
class XMLImporterScene;

// The halo of a light of that kind: kind + "_anillos" at 1.1, "_flare1" at
// 1.125, "_flare2" at 1.05 and "_glow" at 1.5.
void addHaloEmitters(LightEmitter& light, const std::string& kind);

// `name` is the element's bare name, `matrix` its matrix with the section
// offset added. Never null.
std::unique_ptr<WorldObject> createKindObject(XMLImporterScene& reader, const std::string& objType,
                                              const std::string& name, const Matrix& matrix);
