#pragma once
// The sound part of the game step. It runs on every active step, with or
// without a girl: fades, the release of paused 3D sounds, song chains and
// stream refills go on in the menus and on the loading screen too. The
// listener follows the girl when there is one and otherwise stays where it
// was.

#include "engine/sound/SoundManager.h"
#include "gameplay/objects/Entity.h"

inline void stepSound(SoundManager& sound, const Entity* girl, float dt)
{
    if (girl)
        sound.update(dt, girl->position, girl->front, girl->up);
    else
        sound.update(dt);
}
