#pragma once
// The ten particle types, one per record. Each adds to its pool only the
// declaration of its per-instance stream (the leading fields of its record,
// read in place with the record size as stride) and, for six of them, the
// kind name the effects know ("BASIC", "HELICAL", "FFLY", "CLOUDS"). Built by
// the type file reader from the kind keyword, owned by ParticleManager; main
// thread only.

#include "particles/ParticleRecords.h"
#include "particles/ParticleType.h"

class BasicParticleType : public ParticleType<BasicParticle> {
public:
    using ParticleType::ParticleType;
    const char* getName() const override;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class HelicalParticleType : public ParticleType<HelicalParticle> {
public:
    using ParticleType::ParticleType;
    const char* getName() const override;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class CloudsParticleType : public ParticleType<CloudsParticle> {
public:
    using ParticleType::ParticleType;
    const char* getName() const override;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class BirdsParticleType : public ParticleType<BirdsParticle> {
public:
    using ParticleType::ParticleType;
    const char* getName() const override;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class ButterFlyParticleType : public ParticleType<ButterFlyParticle> {
public:
    using ParticleType::ParticleType;
    const char* getName() const override;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class FFlyParticleType : public ParticleType<FFlyParticle> {
public:
    using ParticleType::ParticleType;
    const char* getName() const override;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class HelixParticleType : public ParticleType<HelixParticle> {
public:
    using ParticleType::ParticleType;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class BreezeParticleType : public ParticleType<BreezeParticle> {
public:
    using ParticleType::ParticleType;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class ThreadParticleType : public ParticleType<ThreadParticle> {
public:
    using ParticleType::ParticleType;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};

class VegetationParticleType : public ParticleType<VegetationParticle> {
public:
    using ParticleType::ParticleType;
    void declareInstanceStream(ArrayBuffer& stream) const override;
};
