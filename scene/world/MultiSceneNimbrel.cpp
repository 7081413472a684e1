/*
 * Runs the game's world: it waits for the loads, finishes the set-up once, then steps the girl,
 * the sections, the bots, the cameras and the sky. `update` drives it all: until the world, its
 * sections and the uploads are done it only watches the loading, then `finishLoading` runs in a
 * fixed order and normal steps begin. The section around the camera decides which sections are
 * awake and drawn in full quality. The managers are reached through `parts_`, and the renderer may
 * be null. Checkpoints, interest points and screen effects are served on request, and `reset` puts
 * the world back for a new game.
 */
#include "scene/world/MultiSceneNimbrel.h"

#include "engine/util/ProcessService.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/camera/NimbrelCameraController.h"
#include "gameplay/camera/TowerCameraController.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/objects/WorldObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "resources/LoadManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/world/SceneNimbrel.h"
#include "scene/world/XMLImporterCinematic.h"

#include <algorithm>
#include <cmath>

namespace {

// The girl's look-at bones and their weights.
struct BoneWeight {
    const char* bone;
    float weight;
};
// `loadCinematics` hands each pair to the girl's skeleton. The weight rises along the list, from
// 0.2 for the first bone to the full 1.0 for the last.
constexpr BoneWeight kLookAtBones[] = {
    {"torsoMedio", 0.2f},
    {"torsoAlto", 0.3f},
    {"cuello", 0.4f},
    {"cabeza", 1.0f},
};

// The midpoint of the box: corners (0, 0, 0) and (10, 4, 6) give (5, 2, 3). The searches for the
// nearest section measure to this point, so the section's bounds must have been computed.
Vector3 boxCentre(const Scene& section) { return (section.getBoundsMin() + section.getBoundsMax()) * 0.5f; }

// Compares addresses only and never reads the object. A section that is not a SceneNimbrel has no
// bot lists to look in, so it answers false.
bool holdsBot(const Scene& section, const WorldObject* object)
{
    const auto* game = dynamic_cast<const SceneNimbrel*>(&section);
    if (!game)
        return false;
    for (const auto& [group, bots] : game->getBots()) {
        for (const auto& bot : bots) {
            if (bot.get() == object)
                return true;
        }
    }
    return false;
}

} // namespace

// `parts_` is filled here and again by `setParts`, whatever that is given, which is why the rest
// of the code can use it without asking. The renderer is kept twice, once under its own type for
// the calls the base class does not know.
MultiSceneNimbrel::MultiSceneNimbrel(RenderNimbrel* renderer)
    : MultiScene(renderer), nimbrelRenderer_(renderer), parts_(std::make_unique<WorldManagers>())
{
    // At the end until loading finishes, so a request to show points before then shows none.
    interestCursor_ = interestPoints_.end();
    playerController_.setWorld(this);
}

MultiSceneNimbrel::~MultiSceneNimbrel()
{
    // `checkpoint_` points into this map, so the two are emptied together.
    spawnPoints_.clear();
    checkpoint_ = nullptr;
    if (nimbrelRenderer_) {
        // The renderer outlives the world: it must not keep our flag or the
        // objects that go with us.
        nimbrelRenderer_->setUploadDoneNotice(nullptr);
        nimbrelRenderer_->setPlayer(nullptr);
        nimbrelRenderer_->clearGolem(nullptr);
        // The renderer refers to the records of these pieces, so they are taken out of it while
        // the pieces still exist; the resets below delete them.
        for (WorldObject* piece : {skybox_.get(), cloudDome1_.get(), cloudDome2_.get()}) {
            if (piece && piece->getRenderInstance())
                nimbrelRenderer_->removeRenderObject(piece->getRenderInstance());
        }
    }
    player_ = nullptr;
    skybox_.reset();
    cloudDome1_.reset();
    cloudDome2_.reset();
    // The shown list holds iterators into the map of points and has to go first.
    shownInterestPoints_.clear();
    interestPoints_.clear();
    adopted_.clear();
    deleteDefaultWorldObject();
    // Another world may have taken over the bots by now, so the pointer is cleared only when it is
    // still ours. The sections are deleted after this, by the base destructor.
    if (AIManager* bots = ProcessService<AIManager>::find(); bots && bots->getWorld() == this)
        bots->setWorld(nullptr);
    nimbrelRenderer_ = nullptr;
}

void MultiSceneNimbrel::setParts(std::unique_ptr<WorldParts> parts)
{
    // Null brings back the standard managers, so `parts_` is not left empty.
    parts_ = parts ? std::move(parts) : std::make_unique<WorldManagers>();
}

// ---- registration ------------------------------------------------------------

void MultiSceneNimbrel::adoptObject(std::unique_ptr<WorldObject> object)
{
    if (object)
        adopted_.push_back(std::move(object));
}

void MultiSceneNimbrel::addSpawnPoint(const Matrix& transform, const std::string& name)
{
    // The first transform under a name is kept. Map entries do not move when others are added, so
    // `checkpoint_` may point at one of them.
    spawnPoints_.try_emplace(name, transform);
}

void MultiSceneNimbrel::addInterestPoint(const std::string& name, std::unique_ptr<InterfaceWorldObject> point)
{
    // A replaced point keeps its place in the map (and in the shown list).
    if (point)
        interestPoints_[name] = std::move(point);
}

std::vector<std::string> MultiSceneNimbrel::getShownInterestPoints() const
{
    std::vector<std::string> names;
    names.reserve(shownInterestPoints_.size());
    for (const auto& it : shownInterestPoints_)
        names.push_back(it->first);
    return names;
}

// ---- the world's slots -------------------------------------------------------

bool MultiSceneNimbrel::addIslandObject(const std::string& name, WorldObject* object, int group)
{
    // The renderer is told only after a section has taken the bot; on false the caller still owns
    // it and nothing has changed.
    if (!MultiScene::addIslandObject(name, object, group))
        return false;
    // The golem's queue and the edge pass take its record.
    if (nimbrelRenderer_)
        nimbrelRenderer_->setGolem(object);
    return true;
}

bool MultiSceneNimbrel::isInSection(const std::string& section, const Vector3& point) const
{
    const Scene* holder = getSceneByName(section);
    return holder && holder->contains(point);
}

bool MultiSceneNimbrel::removeIslandObject(WorldObject* object)
{
    if (!object)
        return false;
    // The section that contains the bot first; one may have walked out of
    // the section that took it in.
    Scene* holder = getSceneByPosition(object->getPosition());
    // Containing the position is not enough, since a bot may stand in one section and be held by
    // another; the lists settle it. If bot 7 belongs to section A but stands in B, B fails the
    // test and the loop finds A.
    if (!holder || !holdsBot(*holder, object)) {
        holder = nullptr;
        for (const auto& section : scenes_) {
            if (holdsBot(*section, object)) {
                holder = section.get();
                break;
            }
        }
    }
    if (!holder)
        return false;
    // Must come before the removal, which deletes the bot: the renderer would otherwise keep a
    // pointer to a freed object.
    if (nimbrelRenderer_)
        nimbrelRenderer_->clearGolem(object);
    return holder->removeIslandObject(object);
}

InterfaceWorldObject* MultiSceneNimbrel::findObject(const std::string& name) const
{
    // The girl's name is answered here without asking the sections, so the result is null when the
    // level has no girl, even if a section knew the name.
    if (name == kPlayerName)
        return player_;
    return MultiScene::findObject(name);
}

void MultiSceneNimbrel::activateObject(const std::string& name)
{
    if (InterfaceWorldObject* object = findObject(name))
        object->activate();
}

InterfaceController* MultiSceneNimbrel::getPlayerController() const
{
    // Until her set-up has run (and found what she needs) the controller
    // holds nothing worth driving, nor values worth saving.
    return playerReady_ ? const_cast<PlayerController*>(&playerController_) : nullptr;
}

void MultiSceneNimbrel::setCheckpoint(const std::string& name, bool force)
{
    auto it = spawnPoints_.find(name);
    if (it == spawnPoints_.end())
        return;
    // Names are compared as text, so progress follows their spelling: after "p02", "p03" is taken
    // and "p01" is ignored. Numbers need equal width, because "p10" sorts before "p9". Forcing
    // skips the comparison.
    if (force || name > checkpointName_) {
        checkpoint_ = &it->second;
        checkpointName_ = name;
    }
}

// The map is sorted by name, so this is the alphabetically lowest spawn point, not the first one
// added. It is where the girl starts and where `reset` returns her.
const std::pair<const std::string, Matrix>* MultiSceneNimbrel::firstSpawnPoint() const
{
    return spawnPoints_.empty() ? nullptr : &*spawnPoints_.begin();
}

Vector3 MultiSceneNimbrel::getCameraPosition() const
{
    const CameraView* camera = nimbrelRenderer_ ? nimbrelRenderer_->getCamera() : nullptr;
    return camera ? camera->getEyePosition() : Vector3();
}

// ---- the update --------------------------------------------------------------

void MultiSceneNimbrel::update(float dt, bool menuMode)
{
    // Runs during loading as well, because the finish below waits for uploads that the renderer
    // carries out.
    if (renderer_)
        renderer_->update(dt);
    if (!loaded_) {
        // The sections are asked only once the world's own loads are done, and the loop stops at
        // the first one that is still waiting.
        bool allLoaded = isLoaded();
        for (size_t i = 0; allLoaded && i < scenes_.size(); ++i)
            allLoaded = scenes_[i]->isLoaded();
        if (allLoaded && uploadsDone_)
            finishLoading();
        // `finishLoading` sets the flag, so on the call that finishes loading the code goes on
        // into the first full step instead of returning.
        if (!loaded_) {
            watchLoading();
            return;
        }
    }
    if (!menuMode && playerReady_)
        playerController_.update(dt);
    // Outside the menu test, so triggers are checked in menus too, against the girl's centre
    // rather than her origin.
    if (player_)
        parts_->updateTriggers(player_->getPosition() + player_->getCenterOffset());
    if (!menuMode) {
        for (auto& section : scenes_)
            section->update(dt);
        // The camera's section counts here, not the girl's. The switch runs only when it changes,
        // as it touches the quality of the drawn sections and starts and stops emitters.
        Scene* here = getSceneAt(getCameraPosition());
        if (here != currentScene_)
            switchCurrentScene(here);
        parts_->runDelayedCommands(platform::timeGetTime());
        parts_->updateBots(dt);
        parts_->updateCameras(dt, player_ ? player_->getPosition() : Vector3());
        // The shell advances the projectiles as well: twice per step outside menus.
        parts_->updateProjectiles(dt);
        turnSky(dt);
    }
    // Comes last so that it sees the camera as this step left it, and runs in menus as well.
    followCamera();
}

// ---- the finish of loading ---------------------------------------------------

void MultiSceneNimbrel::watchLoading()
{
    const uint32_t now = platform::timeGetTime();
    const uint32_t arrival = parts_->getLastFileArrival();
    // An arrival time of 0 counts as no arrival yet, so the watch then starts from the present. A
    // later file with a new time restarts the count and allows another report.
    if (!watching_ || (arrival != 0 && arrival != watchMark_)) {
        // A file arrived (or the watch starts): a new quiet spell.
        watching_ = true;
        watchMark_ = arrival != 0 ? arrival : now;
        watchReported_ = false;
        return;
    }
    // One report for each quiet spell. The unsigned subtraction stays right when the 32-bit
    // millisecond clock wraps: a mark 16 ms before the wrap and a time 16 ms after it give 32.
    if (watchReported_ || now - watchMark_ < kLoadWatchMs)
        return;
    watchReported_ = true;
    const std::vector<std::string> waiting = describeWaiting();
    debugLog("Loading: no finish %u s after the last file arrived; it waits for %zu thing(s)\n",
             unsigned(kLoadWatchMs / 1000), waiting.size());
    for (const std::string& item : waiting)
        debugLog("Loading: still waiting for %s\n", item.c_str());
}

// Builds one readable line for each thing still outstanding. The world's loads, the sections and
// the uploads are the conditions `update` tests; unfinished files are added to help find the cause
// and do not hold up the finish by themselves.
std::vector<std::string> MultiSceneNimbrel::describeWaiting() const
{
    std::vector<std::string> out;
    if (!isLoaded())
        out.push_back("the world's own loads (" + std::to_string(getPending()) + ")");
    for (const auto& section : scenes_)
        if (!section->isLoaded())
            out.push_back("the loads of section " + section->getName() + " (" + std::to_string(section->getPending()) +
                          ")");
    for (const std::string& name : parts_->getUnfinishedFiles())
        out.push_back("the file " + name);
    if (!uploadsDone_) {
        if (nimbrelRenderer_)
            nimbrelRenderer_->describePending(out);
        out.push_back(nimbrelRenderer_ ? "the renderer's uploads (the loading screen's phases)"
                                       : "the renderer's uploads (no renderer is set)");
    }
    return out;
}

void MultiSceneNimbrel::finishLoading()
{
    if (loaded_)
        return;
    // Set before the work below, so a second call made from inside it returns at once and the
    // steps are not run twice.
    loaded_ = true;
    parts_->enablePhysics();
    parts_->enableInput();
    // Bounds come before `setupCameras`, which picks the girl's section by position.
    for (auto& section : scenes_)
        section->computeBounds();
    setupCameras();
    parts_->loadSoundConfig();
    parts_->spawnPendingBots(true);
    // Each event looks up its objects by name and drops the whole cinematic if one is missing, so
    // the objects it names must exist by now.
    parts_->runCinematicEvents();
    for (auto& section : scenes_)
        section->initAfterLoad();
    parts_->initBots();
    createSceneEmitters();
    parts_->initTriggers();
    parts_->clearLevelObjects();
    setLightDirections();
    if (nimbrelRenderer_)
        parts_->setPlotScreen(nimbrelRenderer_->getWidth(), nimbrelRenderer_->getHeight());
    parts_->pushMenu(kMainMenu);
    if (parts_->hasRandomCameras())
        parts_->setRandomCamera(true);
    parts_->playSound(kLoadedSound);
    interestCursor_ = interestPoints_.begin();
    for (auto& [name, point] : interestPoints_)
        point->init();
    // A negative count shows that many points without the sound, so the first point appears
    // silently. The cursor has to be at the beginning already, and the points initialised.
    showNextInterestPoint(-1);
    // Sections from this index on start inactive; with fewer sections than the constant the loop
    // does nothing.
    for (size_t i = kActiveSectionsAtStart; i < scenes_.size(); ++i)
        scenes_[i]->setActive(false);
    debugLog("MultiSceneNimbrel: finished loading (%zu sections)\n", scenes_.size());
}

void MultiSceneNimbrel::setupCameras()
{
    parts_->loadInputConfig();
    // Stays false when there is no girl or the controller refuses her. It is narrowed again below
    // and ends up in `playerReady_`, which decides whether she is driven at all.
    bool ready = player_ && playerController_.setPlayer(player_);
    // Without a girl the two cameras are given a null node.
    Entity* node = player_ ? player_->getEntity() : nullptr;
    if (auto* orbit = dynamic_cast<NimbrelCameraController*>(parts_->getCameraController(kOrbitCamera)))
        orbit->setNode(node);
    if (auto* tower = dynamic_cast<TowerCameraController*>(parts_->getCameraController(kTowerCamera)))
        tower->setNode(node);
    if (player_) {
        player_->init();
        // Her states use what the set-up found without checks: without it
        // the game runs on, but she does not.
        if (ready)
            playerController_.init();
        // `init` may itself record a set-up error, so the text is read after it and not before.
        ready = ready && playerController_.getSetupError().empty();
        if (!ready)
            parts_->reportError("The girl cannot play: " + playerController_.getSetupError());
    } else {
        parts_->reportError(std::string("The level has no girl (an object named \"") + kPlayerName + "\")");
    }
    playerReady_ = ready;
    playerController_.camera = parts_->getRenderCamera();
    // Contacts are reported to the controller only when its set-up succeeded, since its states
    // rely on what that found.
    if (playerReady_)
        parts_->registerCollisionCallback(player_, &playerController_, kPlayerContactMask);
    const auto* first = firstSpawnPoint();
    if (first)
        setCheckpoint(first->first, false);
    if (player_) {
        // The girl's section is known before `respawn` below, and its emitters are switched on
        // here because no section change has happened yet.
        if (Scene* section = getSceneAt(player_->getPosition())) {
            playerController_.currentSection = section;
            section->setEmittersActive(true);
        }
    }
    if (first && playerReady_)
        playerController_.respawn(first->second, false);
    // Scripts get null for a girl who cannot play, in step with `getPlayerController`.
    parts_->setScriptPlayerController(playerReady_ ? &playerController_ : nullptr);
}

void MultiSceneNimbrel::createSceneEmitters()
{
    for (auto& section : scenes_) {
        // Sections of another type have no such emitters and are passed over.
        if (auto* game = dynamic_cast<SceneNimbrel*>(section.get()))
            game->createEmitters();
    }
}

// ---- what the girl's controller asks of the world ----------------------------

void MultiSceneNimbrel::setSceneEmittersActive(Scene* section, bool on)
{
    if (section)
        section->setEmittersActive(on);
}

const std::string& MultiSceneNimbrel::getSceneName(const Scene* section) const
{
    // The function returns a reference, so the empty name for a null section has to outlive the
    // call.
    static const std::string none;
    return section ? section->getName() : none;
}

bool MultiSceneNimbrel::isTutorialEnabled() const { return parts_ && parts_->isTutorialEnabled(); }

bool MultiSceneNimbrel::hasScreenEffect(const std::string& name) const
{
    return nimbrelRenderer_ && nimbrelRenderer_->getEffect(name);
}

void MultiSceneNimbrel::restartScreenEffect(const std::string& name, float duration, float fadeIn, float fadeOut)
{
    Effect* effect = nimbrelRenderer_ ? nimbrelRenderer_->getEffect(name) : nullptr;
    if (!effect)
        return;
    // Taken down first so that the new times apply to a fresh run, even when the effect was
    // already showing.
    nimbrelRenderer_->deactivateEffect(effect);
    effect->setTimes(duration, fadeIn, fadeOut);
    nimbrelRenderer_->activateEffect(effect);
}

void MultiSceneNimbrel::hideScreenEffect(const std::string& name)
{
    if (Effect* effect = nimbrelRenderer_ ? nimbrelRenderer_->getEffect(name) : nullptr)
        nimbrelRenderer_->deactivateEffectById(effect->getId());
}

void MultiSceneNimbrel::showZoneWarning(const std::string& name, const std::string& texture, const Trigger* zone,
                                        const WorldObject* watched)
{
    Effect* effect = nimbrelRenderer_ ? nimbrelRenderer_->getEffect(name) : nullptr;
    if (!effect)
        return;
    // Endless, with a fade-in of 1 and no fade-out: the effect has no duration of its own to end
    // it, so the zone and the watched object are handed over below.
    effect->setTimes(Effect::kEndless, 1.0f, 0.0f);
    // Cached with the extra textures; never loaded from here.
    effect->setTexture(parts_->getCache().findTexture(texture));
    nimbrelRenderer_->activateEffect(effect);
    parts_->setWarningZone(effect, zone, watched);
}

void MultiSceneNimbrel::showScreenColor(const std::string& name, const Vector3& color, float duration, float fadeIn,
                                        float fadeOut)
{
    Effect* effect = nimbrelRenderer_ ? nimbrelRenderer_->getEffect(name) : nullptr;
    if (!effect)
        return;
    // The colour and the times are set before the effect is activated, so it does not start with
    // those of its previous use.
    parts_->setScreenColor(effect, color);
    effect->setTimes(duration, fadeIn, fadeOut);
    nimbrelRenderer_->activateEffect(effect);
}

// ---- sections ----------------------------------------------------------------

Scene* MultiSceneNimbrel::getSceneAt(const Vector3& point) const
{
    // A section that contains the point wins, even one marked as no container; that mark counts
    // only in the search below.
    if (Scene* inside = getSceneByPosition(point))
        return inside;
    Scene* nearest = nullptr;
    float best = 0;
    for (const auto& section : scenes_) {
        if (!section->isContainer())
            continue;
        const Vector3 centre = boxCentre(*section);
        const float dx = centre.x - point.x;
        const float dz = centre.z - point.z;
        // Height is left out, and the squared distance is enough for comparing. From the origin, a
        // centre at (3, 50, 4) gives 25 and beats one at (6, 0, 0) with 36. On a tie the earlier
        // section stays, and with no container the result is null.
        const float d = dx * dx + dz * dz;
        if (!nearest || d < best) {
            nearest = section.get();
            best = d;
        }
    }
    return nearest;
}

void MultiSceneNimbrel::getPlayerScenes(std::vector<Scene*>& out) const
{
    const Vector3 p = player_ ? player_->getPosition() : Vector3();
    // The list may arrive with entries in it, so the test below asks whether any were added, not
    // whether it is empty.
    const size_t before = out.size();
    for (const auto& section : scenes_) {
        if (section->contains(p))
            out.push_back(section.get());
    }
    if (out.size() != before)
        return;
    Scene* nearest = nullptr;
    float best = 0;
    for (const auto& section : scenes_) {
        // Unlike `getSceneAt`, this measures in all three axes and considers every section,
        // container or not. It runs only when no section contains the girl, so the caller still
        // gets one as long as the world has any.
        const float d = vec3LengthSq(boxCentre(*section) - p);
        if (!nearest || d < best) {
            nearest = section.get();
            best = d;
        }
    }
    if (nearest)
        out.push_back(nearest);
}

void MultiSceneNimbrel::setQuality(Scene* section, bool low)
{
    if (section)
        section->setInLowQuality(low);
}

void MultiSceneNimbrel::switchCurrentScene(Scene* section)
{
    for (auto& s : scenes_) {
        // Everything drawn goes to low quality first; the steps below then raise the sections near
        // the old and the new one.
        if (s->getRenderNode())
            s->setInLowQuality(true);
    }
    // The new section and its neighbours stay awake: one put to sleep and
    // woken again in the same step would lose its air currents' bodies (the
    // physics takes a removal over an addition asked for in the same step).
    auto staysAwake = [&](const Scene* s) {
        return section && (s == section || s == getNextScene(section) || s == getPreviousScene(section));
    };
    // With sections 0 to 6 and a move from 2 to 3, section 1 goes to sleep, while 2 and 4 stay
    // awake as neighbours of 3. Sections 0, 1 and 2 get full quality back here and 3, 4 and 5
    // further down, which leaves 6 low. On the first switch there is no old section and this part
    // is skipped.
    if (Scene* old = currentScene_) {
        if (Scene* prev = getPreviousScene(old)) {
            if (!staysAwake(prev))
                sleepSection(prev);
            setQuality(prev, false);
            setQuality(getPreviousScene(prev), false);
        }
        if (Scene* next = getNextScene(old); next && !staysAwake(next))
            sleepSection(next);
        old->stopEmitterGroup(kButterflyGroup);
        setQuality(old, false);
    }
    currentScene_ = section;
    // With no new section, none counts as staying awake, so the old one's neighbours have been put
    // to sleep and nothing is woken.
    if (!section)
        return;
    setQuality(section, false);
    section->startEmitterGroup(kButterflyGroup);
    // `wakeSection` returns at once for a section that is awake already, so one shared by the old
    // and new neighbourhoods is not started twice.
    wakeSection(section);
    if (Scene* next = getNextScene(section)) {
        wakeSection(next);
        setQuality(next, false);
        setQuality(getNextScene(next), false);
    }
    if (Scene* prev = getPreviousScene(section))
        wakeSection(prev);
}

void MultiSceneNimbrel::sleepSection(Scene* section)
{
    // The awake flag makes this safe to repeat: groups are stopped only on the change from awake
    // to asleep.
    if (!section || !section->isAwake())
        return;
    section->setAwake(false);
    for (const char* group : kAmbientGroups)
        section->stopEmitterGroup(group);
    section->enableObjectsOfType(kAirCurrentType, false);
    section->stopLightEmitters();
}

void MultiSceneNimbrel::wakeSection(Scene* section)
{
    if (!section || section->isAwake())
        return;
    // Mirrors `sleepSection` group by group, so anything added to one belongs in the other as
    // well. The render mode is the exception and is only switched on here.
    section->setAwake(true);
    for (const char* group : kAmbientGroups)
        section->startEmitterGroup(group);
    section->enableObjectsOfType(kAirCurrentType, true);
    section->enableRenderMode(kWakeRenderMode);
    section->startLightEmitters();
}

// ---- interest points ---------------------------------------------------------

void MultiSceneNimbrel::hideShownInterestPoints()
{
    for (auto& it : shownInterestPoints_)
        it->second->setEnable(false);
    // The entries are iterators into the map of points; dropping them leaves the points themselves
    // alone.
    shownInterestPoints_.clear();
}

void MultiSceneNimbrel::showFromCursor(int count)
{
    // Only the size of the count matters here; its sign tells `showNextInterestPoint` whether to
    // play the sound.
    const int wanted = count < 0 ? -count : count;
    // The cursor stays behind the last point shown, so the next call goes on from there. With
    // points A, B and C, a count of 2 shows A and B, another 2 shows only C, and after that there
    // is nothing left.
    for (int i = 0; i < wanted && interestCursor_ != interestPoints_.end(); ++i, ++interestCursor_) {
        interestCursor_->second->setEnable(true);
        shownInterestPoints_.push_back(interestCursor_);
    }
}

void MultiSceneNimbrel::showNextInterestPoint(int count)
{
    for (auto& it : shownInterestPoints_)
        it->second->setEnable(false);
    // A count of 0 hides what is shown, in silence, and shows nothing new.
    if (count > 0)
        parts_->playStream(kInterestSound);
    shownInterestPoints_.clear();
    showFromCursor(count);
}

void MultiSceneNimbrel::hideInterestPoint(const std::string& name)
{
    auto shown = std::find_if(shownInterestPoints_.begin(), shownInterestPoints_.end(),
                              [&name](const auto& it) { return it->first == name; });
    // Dropped from the shown list so that later calls do not disable it again. The cursor does not
    // move, so hiding a point does not bring up the next one.
    if (shown != shownInterestPoints_.end())
        shownInterestPoints_.erase(shown);
    parts_->playStream(kInterestSound);
    auto it = interestPoints_.find(name);
    if (it != interestPoints_.end())
        it->second->setEnable(false);
}

// ---- cinematics and the new game --------------------------------------------

void MultiSceneNimbrel::loadCinematics()
{
    if (player_) {
        if (InstanceSkeletalAnimation* skeleton = player_->getAnimationInstance()) {
            for (const BoneWeight& b : kLookAtBones)
                skeleton->addBoneRotator(b.bone, b.weight);
        }
    } else {
        debugLog("MultiSceneNimbrel: no girl to give the look-at bones\n");
    }
    // The lookup goes through this class's `findObject`, so a cinematic can name the girl as well
    // as the sections' objects. It captures this world and may be called only while the world
    // lives.
    XMLImporterCinematic cinematics(
        this, [this](const std::string& name) { return findObject(name); }, nullptr, &parts_->getCache());
    cinematics.parseFile(XMLImporterCinematic::kCinematicsFile);
}

void MultiSceneNimbrel::reset()
{
    parts_->resetAllCameras();
    parts_->resetTriggers();
    const auto* first = firstSpawnPoint();
    if (first) {
        // Forced, because the lowest name never sorts after the checkpoint already reached and
        // would be ignored.
        setCheckpoint(first->first, true);
        if (playerReady_)
            playerController_.restart(first->second);
    }
    parts_->setRandomCamera(true);
    // Comes after the girl has been put back at the first spawn point.
    for (auto& section : scenes_)
        section->resetObjects();
    if (nimbrelRenderer_)
        nimbrelRenderer_->removeFadeEffects();
    parts_->resetDebugController();
    // Hides what is showing before the cursor is rewound, because `showFromCursor` only adds to
    // the shown list.
    hideShownInterestPoints();
    interestCursor_ = interestPoints_.begin();
    // Called directly rather than through `showNextInterestPoint`, so the first point returns
    // without the sound.
    showFromCursor(1);
    parts_->stopAllSoundEffects();
    parts_->stopAllPlots();
}
