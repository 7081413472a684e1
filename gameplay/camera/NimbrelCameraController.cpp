#include "gameplay/camera/NimbrelCameraController.h"

#include "engine/config/ConfigValues.h"

void NimbrelCameraController::loadConfig()
{
    const ConfigValues& config = ConfigValues::getInstance();
    auto read = [&](const char* key) { return config.getFloat(kConfigSection, key); };
    Settings& s = settings_;
    s.initialCameraEasing = read("initialCameraEasing");
    s.minCameraEasing = read("minCameraEasing");
    s.deltaCameraEasing = read("deltaCameraEasing");
    s.groundCameraDistance = read("groundCameraDistance");
    s.glideCameraDistance = read("glideCameraDistance");
    s.timeToCorrectCamerainAir = read("timeToCorrectCamerainAir");
    s.cameraCorrectionSpeed = read("cameraCorrectionSpeed");
    s.groundOldFactor = read("groundOldFactor");
    s.groundDesiredFactor = read("groundDesiredFactor");
    s.groundMaxAngle = read("groundMaxAngle");
    s.groundMinAngle = read("groundMinAngle");
    s.glideOldFactor = read("glideOldFactor");
    s.glideDesiredFactor = read("glideDesiredFactor");
    s.glideMaxAngle = read("glideMaxAngle");
    s.glideMinAngle = read("glideMinAngle");
    s.shakeIntensity = read("shakeIntensity");
    s.shakeDuration = static_cast<uint32_t>(config.getInt(kConfigSection, "shakeDuration"));
    distance_ = maxDistance_ = s.groundCameraDistance;
    maxAngle_ = s.groundMaxAngle;
    minAngle_ = s.groundMinAngle;
    keep_ = s.groundOldFactor;
    take_ = s.groundDesiredFactor;
}
