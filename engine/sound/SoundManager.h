#pragma once

#include "engine/sound/ChannelHandle.h"
#include "platform/math/Math3D.h"
#include "platform/sound/AudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class SoundInterface;
class SoundSystemInterface;

// The one owner of every sound: the registry by name (".\data\sounds\" +
// file), the looping and one-shot playing lists, fades, song chains, the
// music and effects volumes of section "system", the listener that follows
// the girl, and the 3D sounds held paused until activateSound3D releases
// them. `getInstance` is the game's manager (first obtained on the main
// thread); tests make their own on the loopback or null output.
// Threads: loadSound on the loader thread (under the registry lock);
// everything else on the main thread.
class SoundManager {
public:
    static constexpr uint32_t kSound3DResumeDelayMs = 500;
    static constexpr uint32_t kMusicChangeFadeMs = 1000;
    static constexpr const char* kSoundFolder = ".\\data\\sounds\\";
    static constexpr const char* kSoundList = ".\\data\\sounds\\sounds.xml";

    static SoundManager& getInstance();

    explicit SoundManager(platform::AudioOutput output = platform::AudioOutput::Device);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Loader thread: creates, loads and registers a sound; null when the name
    // is taken or the file does not load.
    SoundInterface* loadSound(const std::string& name, int dimension, int playMode, float minDistance,
                              float maxDistance, int kind);
    void loadConfig();

    ChannelHandle playSound(const std::string& name, bool paused = false, bool holdAtSilence = false);
    ChannelHandle playSound3D(const std::string& name, const Vector3& position, const Vector3& velocity);
    void setSoundPosition(const std::string& name, ChannelHandle channel, const Vector3& position,
                          const Vector3& velocity);
    void playStream(const std::string& name, const Vector3& position = {}, const Vector3& velocity = {});
    // Plays prefix + n + suffix for n in 1..count, never `lastPick` twice in a row.
    void playRandomSong(int& lastPick, int count, const std::string& prefix, const std::string& suffix);
    void fadeSound(const std::string& name, float target, uint32_t ms);
    void setNextSong(const std::string& song, const std::string& next, float volume, uint32_t ms);
    void setCurrentMusic(SoundInterface* sound);
    void pauseSound(const std::string& name, bool pause);
    void stopSound(const std::string& name);
    void stopChannel(const std::string& name, ChannelHandle channel);
    bool isLoopPlaying(const std::string& name);
    bool isEffectPlaying(const std::string& name);
    void setAllPaused(bool pause);
    void stopAllEffects();
    void activateSound3D();
    void resumeSounds3D();
    void setVolume(float volume);
    void setEffectsVolume(float volume);
    float getVolume() const { return musicVolume_; }
    float getEffectsVolume() const { return effectsVolume_; }
    void enableFades() { fadesAllowed_ = true; }
    bool areFadesAllowed() const { return fadesAllowed_; }

    // One step: the listener moves to the pose given, then the 3D release,
    // fades, song chains, finished sounds and stream refills run.
    void update(float dt, const Vector3& position, const Vector3& front, const Vector3& up);
    // The same step with the listener left where it was (no girl to follow).
    void update(float dt);
    void releaseAll();

    // Inspection (menus, tests).
    SoundInterface* findSound(std::string_view name);
    SoundInterface* getCurrentMusic() const { return currentMusic_; }
    size_t getSoundCount();
    const std::vector<SoundInterface*>& getLoopingList() const { return looping_; }
    const std::vector<SoundInterface*>& getOneShotList() const { return oneShots_; }
    SoundSystemInterface* getSystem() { return system_.get(); }
    platform::AudioDevice* getDevice();

private:
    void updateFinished();
    void rescale(std::vector<SoundInterface*>& list, float volume, float oldVolume);
    void leavePlayingList(SoundInterface* sound);
    bool inLooping(const SoundInterface* sound) const;
    bool inOneShots(const SoundInterface* sound) const;

    std::unique_ptr<SoundSystemInterface> system_;
    std::map<std::string, std::unique_ptr<SoundInterface>, std::less<>> registry_;
    std::vector<SoundInterface*> looping_;
    std::vector<SoundInterface*> oneShots_;
    std::vector<SoundInterface*> effects_;
    std::vector<SoundInterface*> music_;
    SoundInterface* currentMusic_ = nullptr;
    bool fadesAllowed_ = false;
    bool resumeTimerRunning_ = false;
    uint32_t resumeTimerStart_ = 0; // ms, millisecond clock
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::mutex registryLock_;
    std::mutex loadLock_; // loader thread's loads against releaseAll
};
