/*
 * Joins the base name with the two suffixes, so "speed" reads "speedValue" and "speedError", and
 * sets both halves on every call, replacing whatever the caller's struct held before.
 */
#include "particles/ValueErrorReaders.h"

#include "engine/xml/XMLAttributes.h"

#include <string>

void readValueErrorFloat(std::string_view baseName, ValueError& out, const XMLAttributes& attributes)
{
    std::string name(baseName);
    out.value = getAttributeFloat(attributes, name + "Value", 0.0f);
    out.error = getAttributeFloat(attributes, name + "Error", 0.0f);
}

void readValueErrorVec3(std::string_view baseName, ValueErrorVec3& out, const XMLAttributes& attributes)
{
    std::string name(baseName);
    out.value = getAttributeVec3(attributes, name + "Value", Vector3{});
    out.error = getAttributeVec3(attributes, name + "Error", Vector3{});
}
