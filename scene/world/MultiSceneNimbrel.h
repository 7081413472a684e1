#pragma once
// The game's world: the world of sections plus the girl, her controller,
// the checkpoints (named spawn transforms) and the interest points that the
// level readers register. Created by the load sequence and made current;
// owns its interest points. Main thread only.
//
// Still to come: the per-step update, the finish of loading, the sky, the
// switch of the current section with its wake and sleep, the checkpoint
// choice, the new-game reset and the showing of interest points; until then
// those slots do nothing.

#include "scene/world/MultiScene.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MultiSceneNimbrel : public MultiScene {
public:
    explicit MultiSceneNimbrel(Render* renderer);
    ~MultiSceneNimbrel() override;

    // ---- registration by the level readers ----
    // The girl ("chica"); she belongs to no section's lists.
    void setPlayer(WorldObject* player) { player_ = player; }
    // Keeps a level object that belongs to no section (the girl made from
    // her spawn element) until the world goes.
    void adoptObject(std::unique_ptr<WorldObject> object);
    const std::vector<std::unique_ptr<WorldObject>>& getAdoptedObjects() const { return adopted_; }
    WorldObject* getPlayer() const override { return player_; }
    // The girl's controller; none until the world holds one.
    InterfaceController* getPlayerController() const override { return nullptr; }
    // A name already present keeps its first transform.
    void addSpawnPoint(const Matrix& transform, const std::string& name);
    const std::map<std::string, Matrix>& getSpawnPoints() const { return spawnPoints_; }
    // A later point of the name replaces (and deletes) the earlier one.
    void addInterestPoint(const std::string& name, std::unique_ptr<InterfaceWorldObject> point) override;
    const std::map<std::string, std::unique_ptr<InterfaceWorldObject>>& getInterestPoints() const
    {
        return interestPoints_;
    }

    // ---- still to come ----
    void setCheckpoint(const std::string& name, bool force) override
    {
        (void)name;
        (void)force;
    }
    const Matrix* getCheckpoint() const override { return nullptr; }
    void update(float dt, bool menuMode) override
    {
        (void)dt;
        (void)menuMode;
    }
    void loadCinematics() override { }
    void unload() override { }
    void reset() override { }
    void clearCheckpointName() override { }
    Scene* getSceneAt(const Vector3& point) const override
    {
        (void)point;
        return nullptr;
    }
    void getPlayerScenes(std::vector<Scene*>& out) const override { (void)out; }
    void showNextInterestPoint(int count) override { (void)count; }
    void hideInterestPoint(const std::string& name) override { (void)name; }

private:
    WorldObject* player_ = nullptr; // not owned (an adopted object, when the level made her)
    std::vector<std::unique_ptr<WorldObject>> adopted_;
    std::map<std::string, Matrix> spawnPoints_;
    std::map<std::string, std::unique_ptr<InterfaceWorldObject>> interestPoints_;
};
