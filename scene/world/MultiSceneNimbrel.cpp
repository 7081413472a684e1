#include "scene/world/MultiSceneNimbrel.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/objects/WorldObject.h"

MultiSceneNimbrel::MultiSceneNimbrel(Render* renderer) : MultiScene(renderer) { }

MultiSceneNimbrel::~MultiSceneNimbrel() = default;

void MultiSceneNimbrel::adoptObject(std::unique_ptr<WorldObject> object)
{
    if (object)
        adopted_.push_back(std::move(object));
}

void MultiSceneNimbrel::addSpawnPoint(const Matrix& transform, const std::string& name)
{
    spawnPoints_.try_emplace(name, transform);
}

void MultiSceneNimbrel::addInterestPoint(const std::string& name, std::unique_ptr<InterfaceWorldObject> point)
{
    if (point)
        interestPoints_[name] = std::move(point);
}
