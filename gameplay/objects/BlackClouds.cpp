/*
 * Builds a stack of three cloud layers and switches them together. init() keeps the emitters the
 * registry could make, and setEnable() reaches them through getEmitters(), which leaves out those
 * the registry has since dropped.
 */
#include "gameplay/objects/BlackClouds.h"

#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"

namespace {
constexpr float kLayerGap = 30.0f;
}

void BlackClouds::init()
{
    const char* names[] = {"nubarrones", "nubarrones2", "nubarrones3"};
    ParticleManager* particles = ParticleManager::getInstance();
    for (int i = 0; i < 3; ++i) {
        InterfaceParticleEmitter* emitter = particles->createEmitter(names[i], 0, false);
        if (!emitter)
            continue;
        // i - 1 runs through -1, 0 and 1, so the layers land at -30, 0 and +30 on the y axis.
        emitter->setPosition(getPosition() + Vector3(0.0f, kLayerGap * float(i - 1), 0.0f));
        emitter->computeNumParticles();
        emitter->start();
        emitters_.push_back(emitter);
    }
}

std::vector<InterfaceParticleEmitter*> BlackClouds::getEmitters() const
{
    std::vector<InterfaceParticleEmitter*> live;
    ParticleManager* particles = ParticleManager::getInstance();
    // A stored pointer can outlast its emitter, so each one is checked with the registry before it
    // is handed out.
    for (InterfaceParticleEmitter* emitter : emitters_)
        if (particles->isLive(emitter))
            live.push_back(emitter);
    return live;
}

void BlackClouds::setEnable(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    for (InterfaceParticleEmitter* emitter : getEmitters()) {
        if (on)
            emitter->start();
        else
            emitter->stop();
    }
}
