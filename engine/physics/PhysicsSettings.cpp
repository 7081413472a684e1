#include "engine/physics/PhysicsManager.h"

void readPhysicsSettings(PhysicsSettings&) {}
