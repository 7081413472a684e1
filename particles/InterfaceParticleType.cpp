#include "particles/InterfaceParticleType.h"

#include "render/device/MeshDoubleBufferInstance.h"

#include <algorithm>

InterfaceParticleType::InterfaceParticleType(const ParticleTypeSettings& settings)
    : numParticles_(std::max(settings.numParticles, 0)), // a negative capacity is an empty pool
      divTexH_(settings.divTexH),
      divTexW_(settings.divTexW),
      typeOfImage_(settings.typeOfImage),
      frameDelay_(settings.frameDelay),
      mesh_(settings.mesh),
      shader_(settings.shader),
      material_(settings.material),
      technique_(settings.technique),
      priority_(settings.priority),
      glow_(settings.glow),
      kind_(settings.kind)
{
    shaderInts_.emplace_back("divTexH", &divTexH_);
    shaderInts_.emplace_back("divTexW", &divTexW_);
}

// The instance mesh goes with its instance stream; the mesh, shader and
// material stay with LoadManager.
InterfaceParticleType::~InterfaceParticleType() = default;
