#include "gameplay/ai/AIDefender.h"

#include "gameplay/objects/Entity.h"

void AIDefender::init()
{
    if (entity)
        initialPose_ = entity->world;
}
