/*
 * Plays, fades, chains and stops sounds by name on top of one sound system. The registry owns the
 * sounds; the playing lists, the volume groups and currentMusic_ hold plain pointers into it,
 * which stay good because entries are erased only in releaseAll. A play call looks up the name,
 * lists the sound as playing and starts a channel. Later update calls advance the fades, drop
 * finished sounds and start their successors. Loading may run beside this on another thread, so
 * code that needs both locks takes loadLock_ before registryLock_.
 */
#include "engine/sound/SoundManager.h"

#include "engine/util/ProcessService.h"

#include "engine/config/ConfigValues.h"
#include "engine/sound/ChannelInterface.h"
#include "engine/sound/SoundModes.h"
#include "engine/sound/SoundOpenAL.h"
#include "engine/sound/SystemOpenAL.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kSystemSection = "system";
constexpr float kVolumeSteps = 10.0f; // the configuration holds volumes as 0..10
// A song number above 999 does not fit and is not played.
constexpr int kMaxSongDigits = 3;

// Kinds 1 and 3 follow the music slider, 0 and 2 the effects slider. loadSound puts a sound of
// another kind in neither group, so moving a slider does not rescale it.
bool isMusicKind(int kind) { return kind == 1 || kind == 3; }

bool isEffectKind(int kind) { return kind == 0 || kind == 2; }

template <class List> bool contains(const List& list, const SoundInterface* sound)
{
    return std::find(list.begin(), list.end(), sound) != list.end();
}

} // namespace

SoundManager& SoundManager::getInstance() { return ProcessService<SoundManager>::get(); }

SoundManager::SoundManager(platform::AudioOutput output) : system_(std::make_unique<SystemOpenAL>(output))
{
    loadConfig();
    system_->init();
}

SoundManager::~SoundManager() { releaseAll(); }

// Null once releaseAll has dropped the system.
platform::AudioDevice* SoundManager::getDevice() { return system_ ? system_->getHandle() : nullptr; }

void SoundManager::loadConfig()
{
    // Start-up has checked the keys; a store without them (a tool, a test
    // of another subsystem) keeps the volumes as they are.
    const ConfigValues& config = ConfigValues::getInstance();
    // A configured 7 becomes 7 / 10 = 0.7.
    auto read = [&](const char* key, float& volume) {
        const Value* value = config.getValue(kSystemSection, key);
        if (value && value->getType() == Value::kInt)
            volume = static_cast<float>(value->getInt()) / kVolumeSteps;
        else
            debugLog("SoundManager: no int %s in section system\n", key);
    };
    read("volume", musicVolume_);
    read("volumeEffects", effectsVolume_);
}

// Takes registryLock_, which is not recursive, so code that already holds it must not call this.
// The transparent std::less<> of the map lets a string_view be looked up without building a
// string.
SoundInterface* SoundManager::findSound(std::string_view name)
{
    std::lock_guard<std::mutex> lock(registryLock_);
    const auto it = registry_.find(name);
    return it == registry_.end() ? nullptr : it->second.get();
}

size_t SoundManager::getSoundCount()
{
    std::lock_guard<std::mutex> lock(registryLock_);
    return registry_.size();
}

bool SoundManager::inLooping(const SoundInterface* sound) const { return contains(looping_, sound); }

bool SoundManager::inOneShots(const SoundInterface* sound) const { return contains(oneShots_, sound); }

SoundInterface* SoundManager::loadSound(const std::string& name, int dimension, int playMode, float minDistance,
                                        float maxDistance, int kind)
{
    // Held for the whole load so releaseAll (main thread, at shutdown) never
    // pulls the system away from a load in progress.
    std::lock_guard<std::mutex> loading(loadLock_);
    // findSound locks and unlocks registryLock_ by itself, so this test has to come before the
    // lock is taken below.
    if (!system_ || findSound(name))
        return nullptr;
    // Decoding happens here, outside the registry lock.
    auto sound = std::make_unique<SoundOpenAL>(name, dimension, kind);
    const bool failed = sound->load(system_.get(), playMode, minDistance, maxDistance);
    if (failed)
        return nullptr;
    sound->setMode(playMode);
    std::lock_guard<std::mutex> lock(registryLock_);
    if (registry_.find(name) != registry_.end())
        return nullptr; // another task registered the name meanwhile
    SoundInterface* result = sound.get();
    registry_.emplace(name, std::move(sound));
    if (isEffectKind(kind))
        effects_.push_back(result);
    else if (isMusicKind(kind))
        music_.push_back(result);
    return result;
}

ChannelHandle SoundManager::playSound(const std::string& name, bool paused, bool holdAtSilence)
{
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::playSound -> Sound not found %s\n", name.c_str());
        return {};
    }
    // Sends the former song into its fade-out before the new one starts, so the two overlap.
    if (sound->isMusic())
        setCurrentMusic(sound);
    // A looping sound is listed once and is started with a fade-in. A one-shot gets a new entry on
    // each call, so oneShots_ can hold the same sound more than once.
    const bool looping = sound->isLooping();
    if (looping) {
        if (!inLooping(sound))
            looping_.push_back(sound);
    } else {
        oneShots_.push_back(sound);
    }
    // Every sound played this way starts at the music volume, effects
    // included: with the music slider at 0 they are silent. The game was
    // tuned that way.
    ChannelInterface* channel = sound->playRestart(system_.get(), musicVolume_, paused, looping, holdAtSilence);
    return channel ? channel->handle() : ChannelHandle{};
}

// Unlike playSound, this lists a one-shot only once and leaves the current music alone.
ChannelHandle SoundManager::playSound3D(const std::string& name, const Vector3& position, const Vector3& velocity)
{
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::playSound3D -> Sound not found %s\n", name.c_str());
        return {};
    }
    if (sound->isLooping()) {
        if (!inLooping(sound))
            looping_.push_back(sound);
    } else if (!inOneShots(sound)) {
        oneShots_.push_back(sound);
    }
    ChannelInterface* channel = sound->play3D(system_.get(), musicVolume_, false, false, position, velocity);
    return channel ? channel->handle() : ChannelHandle{};
}

void SoundManager::setSoundPosition(const std::string& name, ChannelHandle channel, const Vector3& position,
                                    const Vector3& velocity)
{
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::setSoundPosition -> Sound not found %s\n", name.c_str());
        return;
    }
    // A channel that was stopped meanwhile resolves to nothing.
    if (ChannelInterface* live = channel.get())
        sound->setChannel3DAttributes(live, position, velocity);
}

// Does nothing while the sound is still in oneShots_, so a repeated call cannot start it twice; it
// can play again once updateFinished or a stop has taken it off the list. An unknown name is
// passed over without a message.
void SoundManager::playStream(const std::string& name, const Vector3& position, const Vector3& velocity)
{
    SoundInterface* sound = findSound(name);
    if (!sound || inOneShots(sound))
        return;
    oneShots_.push_back(sound);
    if (sound->is3D())
        sound->play3DReuse(system_.get(), effectsVolume_, position, velocity, false);
    else
        sound->playNew(system_.get(), effectsVolume_);
}

void SoundManager::playRandomSong(int& lastPick, int count, const std::string& prefix, const std::string& suffix)
{
    // Fewer than two choices leave nothing to vary (and nothing to divide by).
    if (count < 1)
        return;
    int n = 1;
    if (count >= 2) {
        // Draws from 1..count-1 and uses count in place of a repeat. With count 5 the draw is
        // 1..4: after a 3, another 3 becomes 5, and after a 5 no draw can repeat it. A count of 1
        // skips this, since the remainder by 0 is undefined.
        n = engineRand() % (count - 1) + 1;
        if (n == lastPick)
            n = count;
    }
    lastPick = n;
    char digits[kMaxSongDigits + 1] = {};
    // to_chars writes no terminator, so result.ptr marks where the digits end.
    const auto result = std::to_chars(digits, digits + kMaxSongDigits, n);
    if (result.ec != std::errc())
        return;
    playStream(prefix + std::string(digits, result.ptr) + suffix, {0, 0, 0}, {0, 0, 0});
}

// Nothing happens until enableFades has been called, and that holds for chained songs too, since
// updateFinished starts them through here.
void SoundManager::fadeSound(const std::string& name, float target, uint32_t ms)
{
    if (!fadesAllowed_)
        return;
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::fadeSound -> Sound not found %s\n", name.c_str());
        return;
    }
    // The slider is the upper limit: a target of 1.0 with the music volume at 0.4 fades to 0.4.
    const float cap = sound->isLooping() ? musicVolume_ : effectsVolume_;
    target = std::min(target, cap);
    if (sound->isMusic())
        setCurrentMusic(sound);
    if (inLooping(sound)) {
        sound->fadeTo(target, ms);
    } else {
        // Ends any instances the sound already has, then starts one that fades in. The sound joins
        // looping_ even when it is a one-shot, because update calls updateFade only for the sounds
        // in that list.
        sound->stopAll();
        sound->playFadeIn(system_.get(), false, target, ms);
        looping_.push_back(sound);
    }
}

void SoundManager::setNextSong(const std::string& song, const std::string& next, float volume, uint32_t ms)
{
    SoundInterface* first = findSound(song);
    SoundInterface* second = findSound(next);
    if (!first || !second) {
        debugLog("ERROR SoundManager::setNextSong -> Sound not found %s\n", (first ? next : song).c_str());
        return;
    }
    // The successor is kept by name and looked up again when the first sound ends.
    first->setNextSong(next, volume, ms);
}

// Fades out the former song but does not start the new one; that is up to the caller. Null fades
// the current song and leaves currentMusic_ on it until a stop or updateFinished clears it.
void SoundManager::setCurrentMusic(SoundInterface* sound)
{
    if (sound == currentMusic_)
        return;
    if (currentMusic_)
        currentMusic_->fadeTo(0.0f, kMusicChangeFadeMs);
    if (sound)
        currentMusic_ = sound;
}

void SoundManager::pauseSound(const std::string& name, bool pause)
{
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::pauseSound -> Sound not found %s\n", name.c_str());
        return;
    }
    // A paused loop leaves looping_, so its fade stands still, updateFinished does not take it for
    // finished, and setAllPaused(false) does not wake it. One-shots stay listed while paused.
    if (sound->isLooping()) {
        if (pause)
            looping_.erase(std::remove(looping_.begin(), looping_.end(), sound), looping_.end());
        else if (!inLooping(sound))
            looping_.push_back(sound);
    }
    sound->setPaused(pause);
}

// Takes out a loop entirely, but only one entry of a one-shot, which may be listed several times.
void SoundManager::leavePlayingList(SoundInterface* sound)
{
    if (sound->isLooping()) {
        looping_.erase(std::remove(looping_.begin(), looping_.end(), sound), looping_.end());
    } else {
        const auto it = std::find(oneShots_.begin(), oneShots_.end(), sound);
        if (it != oneShots_.end())
            oneShots_.erase(it);
    }
}

void SoundManager::stopSound(const std::string& name)
{
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::stopSound -> Sound not found %s\n", name.c_str());
        return;
    }
    // Cleared so that the next setCurrentMusic does not try to fade a song that has been stopped.
    if (currentMusic_ == sound)
        currentMusic_ = nullptr;
    sound->stopAll();
    leavePlayingList(sound);
}

void SoundManager::stopChannel(const std::string& name, ChannelHandle channel)
{
    // A channel that has ended has nothing left to stop, whether it finished,
    // was stopped, or went with its sound: at shutdown the sounds are
    // released before the world, whose objects then stop their loops.
    ChannelInterface* live = channel.get();
    if (!live)
        return;
    SoundInterface* sound = findSound(name);
    if (!sound) {
        debugLog("ERROR SoundManager::stopChannel -> Sound not found %s\n", name.c_str());
        return;
    }
    // Name and handle come separately from the caller, so a channel that belongs to another sound
    // is left alone.
    if (!sound->owns(live))
        return;
    // This deletes the channel, so live must not be used afterwards. The sound leaves its list
    // only when its last channel has gone.
    if (sound->stopChannel(live)) {
        if (currentMusic_ == sound)
            currentMusic_ = nullptr;
        leavePlayingList(sound);
    }
}

// Answers from the list, not the device: a loop paused by pauseSound counts as not playing.
bool SoundManager::isLoopPlaying(const std::string& name)
{
    SoundInterface* sound = findSound(name);
    return sound && inLooping(sound);
}

bool SoundManager::isEffectPlaying(const std::string& name)
{
    SoundInterface* sound = findSound(name);
    return sound && inOneShots(sound);
}

void SoundManager::setAllPaused(bool pause)
{
    for (SoundInterface* sound : looping_)
        sound->setPaused(pause);
    for (SoundInterface* sound : oneShots_)
        sound->setPaused(pause);
}

void SoundManager::stopAllEffects()
{
    // Starts the delay after which update unpauses the 3D sounds. Loops are not stopped here.
    activateSound3D();
    for (SoundInterface* sound : oneShots_)
        sound->stopAll();
    oneShots_.clear();
}

// Only notes the time; update does the release later. Calling it again before then starts the wait
// anew.
void SoundManager::activateSound3D()
{
    resumeTimerRunning_ = true;
    resumeTimerStart_ = platform::timeGetTime();
}

void SoundManager::resumeSounds3D()
{
    // Keeps the loader thread from inserting into the map during the walk.
    std::lock_guard<std::mutex> lock(registryLock_);
    for (auto& [name, sound] : registry_) {
        if (sound->is3D())
            sound->setPaused(false);
    }
}

// Carries a slider move over to one group of sounds. A sound that is not fading takes the new
// volume at once; one that is fading keeps its fade, with its level or target adjusted. Callers
// hold registryLock_, because loadSound may append to the list.
void SoundManager::rescale(std::vector<SoundInterface*>& list, float volume, float oldVolume)
{
    for (SoundInterface* sound : list) {
        if (!sound->isFading()) {
            sound->setVolume(volume);
            continue;
        }
        const float current = sound->getVolume();
        if (sound->getFadeTarget() < current) {
            // Fading down: never louder than the slider; the fade goes on.
            if (volume < current)
                sound->setVolume(volume);
        } else {
            // Fading up, the slider becomes the new target, and the level drops only if it is
            // already at or above it. At 0.4 on the way to 0.8, a slider moved from 0.8 to 0.3
            // sets both level and target to 0.3; moved to 0.6, it leaves the level at 0.4 and
            // changes the target.
            if (volume <= oldVolume && current >= volume)
                sound->setVolume(volume);
            sound->setFadeTarget(volume);
        }
    }
}

void SoundManager::setVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == musicVolume_)
        return;
    {
        std::lock_guard<std::mutex> lock(registryLock_);
        rescale(music_, volume, musicVolume_);
    }
    // Changed last, because rescale compares the new volume with the old one.
    musicVolume_ = volume;
}

void SoundManager::setEffectsVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == effectsVolume_)
        return;
    {
        std::lock_guard<std::mutex> lock(registryLock_);
        // An effect that playSound started at the music volume moves to the effects volume here,
        // unless it is fading.
        rescale(effects_, volume, effectsVolume_);
    }
    effectsVolume_ = volume;
}

void SoundManager::updateFinished()
{
    // Erasing invalidates the iterator, so each list drops at most one sound per step and any
    // others wait for the next update.
    for (auto it = looping_.begin(); it != looping_.end(); ++it) {
        if (!(*it)->isBusy()) {
            if (*it == currentMusic_)
                currentMusic_ = nullptr;
            looping_.erase(it);
            break;
        }
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end(); ++it) {
        if (!(*it)->isPlaying()) {
            // The successor belongs to the sound, which stays in the registry, so the pointer
            // outlives the erase.
            const NextSong* next = (*it)->getNextSong();
            oneShots_.erase(it);
            if (next) {
                // The copy keeps the name valid throughout fadeSound, whatever happens to the
                // stored successor meanwhile.
                const NextSong chained = *next;
                fadeSound(chained.name, chained.volume, chained.ms);
            }
            break;
        }
    }
}

void SoundManager::update(float dt, const Vector3& position, const Vector3& front, const Vector3& up)
{
    if (!system_)
        return;
    system_->set3DListener(0, position, {0, 0, 0}, front, up);
    update(dt);
}

// Fades advance before finished sounds are dropped, so a sound whose fade ends it in this step can
// leave the list in the same step. After releaseAll there is no system and the call does nothing.
void SoundManager::update(float dt)
{
    if (!system_)
        return;
    // The release comes once more than 500 ms have passed, and once per activateSound3D, as the
    // flag is cleared.
    if (resumeTimerRunning_ && platform::timeGetTime() - resumeTimerStart_ > kSound3DResumeDelayMs) {
        resumeSounds3D();
        resumeTimerRunning_ = false;
    }
    for (SoundInterface* sound : looping_)
        sound->updateFade(dt, musicVolume_, effectsVolume_);
    updateFinished();
    system_->update();
}

void SoundManager::releaseAll()
{
    // Waits for a load in progress to end; loads that come later find no system and return null.
    std::lock_guard<std::mutex> loading(loadLock_);
    // The lists of plain pointers are emptied before the registry destroys the sounds they point
    // to.
    looping_.clear();
    oneShots_.clear();
    currentMusic_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryLock_);
        effects_.clear();
        music_.clear();
        registry_.clear();
    }
    // Goes last, because channels hold a reference to the audio device and must be gone before it.
    // A second call, as from the destructor, finds everything empty and does no harm.
    system_.reset();
}
