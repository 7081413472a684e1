#pragma once
// The base of every particle type: one kind of particle with its pool, mesh,
// material and draw batch, shared by the emitters of that type. Owned by
// ParticleManager, registered by name. Main thread only.
//
// Still to come: this holds only what the registry keeps; the pool, the
// instance stream and the drawing settings grow here.

class InterfaceParticleType {
public:
    virtual ~InterfaceParticleType() = default;
};
