/*
 * Attaches two guide emitters to a fixed spot and keeps them running in step with the enable flag.
 */
#include "gameplay/triggers/InterestPoint.h"

#include "particles/InterfaceParticleEmitter.h"

void InterestPoint::init()
{
    for (const char* guide : kGuideEmitters)
        newParticleEmitter(guide, 0, false);
    for (auto& [emitterId, emitter] : emitters) {
        emitter->computeNumParticles();
        emitter->setPosition(position_);
        // setEnable reaches only emitters already attached, so an earlier enable takes effect
        // here.
        if (isEnable())
            emitter->start();
    }
}

void InterestPoint::setEnable(bool on)
{
    InterfaceWorldObject::setEnable(on);
    for (auto& [emitterId, emitter] : emitters) {
        if (on)
            emitter->start();
        else
            emitter->stop();
    }
}
