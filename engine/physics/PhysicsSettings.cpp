#include "engine/config/ConfigValues.h"
#include "engine/physics/PhysicsManager.h"

namespace {

// Start-up has already checked that every key is present; a store without
// them (tests) leaves the values as they are.
void readFloat(const char* key, float& out)
{
    const Value* value = ConfigValues::getInstance().getValue("physics", key);
    if (value && value->getType() == Value::kFloat)
        out = value->getFloat();
}

} // namespace

void readPhysicsSettings(PhysicsSettings& out)
{
    readFloat("gravity", out.gravity);
    readFloat("stepHeight", out.stepHeight);
    readFloat("maxSlope", out.maxSlopeDegrees);
}
