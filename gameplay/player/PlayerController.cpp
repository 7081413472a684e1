#include "gameplay/player/PlayerController.h"

#include "gameplay/objects/WorldObject.h"

void PlayerController::setPlayer(WorldObject* player)
{
    worldObject = player;
    entity = player ? player->getEntity() : nullptr;
    skeleton = player ? player->getAnimationInstance() : nullptr;
}
