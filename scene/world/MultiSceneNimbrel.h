#pragma once
// The game's world: the world of sections plus the girl and her controller,
// the checkpoints (named spawn transforms) and the interest points that the
// level readers register, and the sky. Each step it runs the world update
// in its fixed order; once every load and the renderer's uploads are done
// it finishes loading (once); it moves the current section with the camera
// and wakes the ambient life around it; it resets everything for a new
// game. It is the bot registry's world while it lives. Created by the load
// sequence and made current; owns its interest points, the sky pieces it
// makes and the level objects it adopts (the girl). Main thread only.

#include "gameplay/ai/BotWorld.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerWorld.h"
#include "scene/world/MultiScene.h"
#include "scene/world/WorldParts.h"

#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

class RenderNimbrel;

class MultiSceneNimbrel : public MultiScene, public BotWorld, public PlayerWorld {
public:
    // Group mask of the girl's contact events: wisp, golem, towerObstacle,
    // cannon, air_current, movingPlatform, slippery, projectile and
    // breakablePlatform.
    static constexpr uint32_t kPlayerContactMask = 42860;
    static constexpr const char* kPlayerName = "chica";
    static constexpr const char* kOrbitCamera = "controler_camera_orbit";
    static constexpr const char* kTowerCamera = "Nimbrels_K_torre_CameraTower";
    static constexpr const char* kLoadedSound = ".\\data\\sounds\\nivelBaseTorre.ogg";
    static constexpr const char* kInterestSound = ".\\data\\sounds\\emblema.wav";
    static constexpr const char* kButterflyGroup = "butterfly";
    // The ambient groups a section's wake starts and its sleep stops.
    static constexpr const char* kAmbientGroups[] = {"vegetation", "clouds", "firefly", "birds"};
    static constexpr int kAirCurrentType = 3;           // entity type of the air currents
    static constexpr uint32_t kWakeRenderMode = 1;      // bit 0 of a section's render-mode mask
    static constexpr size_t kActiveSectionsAtStart = 2; // sections 0 and 1 stay active after loading
    static constexpr int kMainMenu = 3;                 // the menu page the finish of loading opens

    // `renderer` is not owned; it may be null (tests, tools).
    explicit MultiSceneNimbrel(RenderNimbrel* renderer);
    // Forgets the spawn points, the girl and the renderer's links to the
    // world, deletes the sky pieces, the interest points and the default
    // world object, and leaves the bot registry.
    ~MultiSceneNimbrel() override;

    // The managers and upper floors the world drives (null: the managers).
    void setParts(std::unique_ptr<WorldParts> parts);
    WorldParts& getParts() const { return *parts_; }
    RenderNimbrel* getRenderNimbrel() const { return nimbrelRenderer_; }

    // ---- registration by the level readers ----
    // The girl ("chica"); she belongs to no section's lists.
    void setPlayer(WorldObject* player) { player_ = player; }
    // Keeps a level object that belongs to no section (the girl made from
    // her spawn element) until the world goes.
    void adoptObject(std::unique_ptr<WorldObject> object);
    const std::vector<std::unique_ptr<WorldObject>>& getAdoptedObjects() const { return adopted_; }
    // A name already present keeps its first transform.
    void addSpawnPoint(const Matrix& transform, const std::string& name);
    const std::map<std::string, Matrix>& getSpawnPoints() const { return spawnPoints_; }
    // A later point of the name replaces (and deletes) the earlier one.
    void addInterestPoint(const std::string& name, std::unique_ptr<InterfaceWorldObject> point) override;
    const std::map<std::string, std::unique_ptr<InterfaceWorldObject>>& getInterestPoints() const
    {
        return interestPoints_;
    }
    // The names of the shown interest points, in the order shown.
    std::vector<std::string> getShownInterestPoints() const;

    // ---- the world's slots ----
    // Makes the sky and hands the renderer the uploads-done flag and the girl.
    void init() override;
    // The section's bot, and the renderer's golem.
    bool addIslandObject(const std::string& name, WorldObject* object, int group) override;
    bool removeIslandObject(WorldObject* object) override;
    // "chica" is the girl; any other name goes to the sections.
    InterfaceWorldObject* findObject(const std::string& name) const override;
    void activateObject(const std::string& name) override;
    WorldObject* getPlayer() const override { return player_; }
    // The girl's controller once it is set up and can play, else null.
    InterfaceController* getPlayerController() const override;
    // The embedded controller itself (the level reader gives it level data).
    PlayerController& getPlayerControllerObject() { return playerController_; }
    // The spawn point becomes the checkpoint when it exists and `force` is
    // set or its name sorts after the current one's (byte order).
    void setCheckpoint(const std::string& name, bool force) override; // also the girl's PlayerWorld
    const Matrix* getCheckpoint() const override { return checkpoint_; }
    const std::string& getCheckpointName() const { return checkpointName_; }
    // The world update of one step (dt in seconds).
    void update(float dt, bool menuMode) override;
    // The girl's look-at bones, then the cinematics file.
    void loadCinematics() override;
    void unload() override { }
    // A new game.
    void reset() override;
    void clearCheckpointName() override { checkpointName_.clear(); }
    // The first section that contains the point, else the containing one
    // whose box centre is nearest in the horizontal plane; null without sections.
    Scene* getSceneAt(const Vector3& point) const override;
    Scene* getSceneAt(const Vector3& point) override { return std::as_const(*this).getSceneAt(point); }
    // Every section that contains the girl, else the one nearest to her in 3D.
    void getPlayerScenes(std::vector<Scene*>& out) const override;
    void showNextInterestPoint(int count) override;
    void hideInterestPoint(const std::string& name) override;

    // ---- BotWorld ----
    WorldObject* getPlayerObject() override { return player_; }
    bool isInSection(const std::string& section, const Vector3& point) const override;

    // ---- PlayerWorld (the girl's controller) ----
    void setSceneEmittersActive(Scene* section, bool on) override;
    const std::string& getSceneName(const Scene* section) const override;
    void addDynamicObject(WorldObject* object, const std::string& name) override
    {
        MultiScene::addDynamicObject(object, name);
    }
    bool hasScreenEffect(const std::string& name) const override;
    void restartScreenEffect(const std::string& name, float duration, float fadeIn, float fadeOut) override;
    void hideScreenEffect(const std::string& name) override;
    void showZoneWarning(const std::string& name, const std::string& texture, const Trigger* zone,
                         const WorldObject* watched) override;
    void showScreenColor(const std::string& name, const Vector3& color, float duration, float fadeIn,
                         float fadeOut) override;
    bool isTutorialEnabled() const override;
    // The girl's controller runs: the girl is there and her set-up found
    // everything it needs.
    bool isPlayerReady() const { return playerReady_; }

    // ---- internal steps, public for the tests ----
    void finishLoading();
    void setupCameras();
    void switchCurrentScene(Scene* section);
    void sleepSection(Scene* section);
    void wakeSection(Scene* section);
    void createSceneEmitters();

    Scene* getCurrentScene() const { return currentScene_; }
    bool areUploadsDone() const { return uploadsDone_ != 0; }

    // ---- the sky (MultiSceneNimbrelSky.cpp) ----
    WorldObject* getSkybox() const { return skybox_.get(); }
    WorldObject* getCloudDome1() const { return cloudDome1_.get(); }
    WorldObject* getCloudDome2() const { return cloudDome2_.get(); }
    const Vector3& getSunDirection() const { return sunDirection_; }
    const Vector3& getMoonDirection() const { return moonDirection_; }

    // How long the finish of loading may keep away after the last file
    // arrived before the trace lists what the load still waits for.
    static constexpr uint32_t kLoadWatchMs = 30000;

private:
    // Called each step until the finish of loading: once kLoadWatchMs pass
    // with no file arriving, the trace lists what is still waited for (once
    // per quiet spell).
    void watchLoading();
    std::vector<std::string> describeWaiting() const;
    // The sky pieces turn (outside menus), by rate x dt.
    void turnSky(float dt);
    // The sky pieces, the sun and the moon stand around the camera.
    void followCamera();
    // From the sun's and the moon's level positions (the finish of loading).
    void setLightDirections();
    // A level piece of the sky by its full name, or null.
    WorldObject* findSkyPiece(const char* name) const;
    // The renderer camera's position (the origin without one).
    Vector3 getCameraPosition() const;
    // The first spawn point in name order, or none.
    const std::pair<const std::string, Matrix>* firstSpawnPoint() const;
    void setQuality(Scene* section, bool low);
    void hideShownInterestPoints();
    // Shows the next |count| points from the cursor, moving it past them.
    void showFromCursor(int count);

    PlayerController playerController_;
    WorldObject* player_ = nullptr;      // not owned (an adopted object, when the level made her)
    const Matrix* checkpoint_ = nullptr; // a spawn point's transform
    std::string checkpointName_;
    std::unique_ptr<WorldObject> skybox_;
    std::unique_ptr<WorldObject> cloudDome1_;
    std::unique_ptr<WorldObject> cloudDome2_;
    Vector3 sunDirection_;
    Vector3 moonDirection_;
    Scene* currentScene_ = nullptr;
    std::map<std::string, Matrix> spawnPoints_;
    using InterestPoints = std::map<std::string, std::unique_ptr<InterfaceWorldObject>>;
    std::vector<InterestPoints::iterator> shownInterestPoints_; // in the order shown
    InterestPoints::iterator interestCursor_;                   // the next point to show
    InterestPoints interestPoints_;
    bool playerReady_ = false;
    uint8_t uploadsDone_ = 0;    // set to 1 by the renderer once its uploads are done
    bool watching_ = false;      // the load watch has its first mark
    uint32_t watchMark_ = 0;     // the last arrival seen, or the watch's start
    bool watchReported_ = false; // the quiet spell since watchMark_ has been reported

    RenderNimbrel* nimbrelRenderer_;
    std::unique_ptr<WorldParts> parts_;
    std::vector<std::unique_ptr<WorldObject>> adopted_;
};
