#pragma once
// The randomised parameters of the particle files come as value/error pairs:
// for a base name X the attributes X + "Value" and X + "Error", each 0 (or
// the zero vector) when absent. The kinds draw value + error x (a random
// number from -1 to 1). Shared by the type and emitter template readers;
// called from their start handlers.

#include "platform/math/Math3D.h"

#include <string_view>

class XMLAttributes;

struct ValueError {
    float value = 0;
    float error = 0;
};

struct ValueErrorVec3 {
    Vector3 value;
    Vector3 error;
};

void readValueErrorFloat(std::string_view baseName, ValueError& out, const XMLAttributes& attributes);
void readValueErrorVec3(std::string_view baseName, ValueErrorVec3& out, const XMLAttributes& attributes);
