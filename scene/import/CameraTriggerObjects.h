#pragma once
// The two kinds of level object that make no ordinary world object: a
// trigger volume ("trigger") for the trigger registry, and a camera
// ("camera") for the camera manager (a cinematic camera also makes the two
// world objects its cinematic moves). Called by the object factory with the
// element's name and its matrix (the section offset added). Main thread
// only.

#include "platform/math/Math3D.h"

#include <limits>
#include <string>

class XMLAttributes;
class XMLImporterScene;

// The zone radius of a fixed camera without "radius": it weighs 1 everywhere.
inline constexpr float kUnboundedCameraRadius = std::numeric_limits<float>::max();

// Needs "aabb"; the trigger keeps its plain name, its father and target take
// the section prefix.
void buildTriggerObject(const XMLAttributes& attributes, XMLImporterScene& reader, const std::string& name,
                        const Matrix& transform);
// By "cameraType": "cinematic", "playerCamera", "tower", "fixed", "menu",
// "fixedTarget"; anything else makes nothing. The controller is named
// section + "_" + name.
void buildCameraObject(const std::string& name, const Matrix& transform, XMLImporterScene& reader,
                       const XMLAttributes& attributes, const std::string& objType);
