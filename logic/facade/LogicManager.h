#pragma once
// LogicManager is the facade level scripts drive the game through, and the
// way the game runs script code on behalf of one of its objects (the current
// caller): it is the ScriptDoor of gameplay, open while it lives. It holds
// the girl's controller, the plot-active flag and the Sequencer of delayed
// commands, which it owns. The objects (registered in EntityRegistry), the
// caller and the controller belong to the world.
//
// One process-wide instance (getInstance); main thread only.

#include "engine/util/ScriptHandle.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldEmitterFrames.h"
#include "gameplay/objects/WorldLookup.h"
#include "logic/facade/Sequencer.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class Controller;
class InterfaceWorldObject;
struct Matrix;
class ScriptingManager;

class LogicManager : public CommandRunner, public ScriptDoor, public WorldLookup {
public:
    static LogicManager& getInstance();
    // Joined to the process's script host; opens the script door.
    LogicManager();
    ~LogicManager() override;
    LogicManager(const LogicManager&) = delete;
    LogicManager& operator=(const LogicManager&) = delete;

    // Runs code with `caller` as the current caller; afterwards there is no
    // caller (an outer caller is not restored).
    void executeScript(std::string_view code, InterfaceWorldObject* caller) override;
    // Calls the named global function with string arguments, the same way.
    void callFunction(std::string_view function, std::initializer_list<std::string_view> arguments,
                      InterfaceWorldObject* caller) override;
    // Drops the object's delayed commands and forgets it as the caller.
    void forgetObject(InterfaceWorldObject* object) override;
    // ScriptDoor: the script API's delayCommand and showPlot below.
    // The current world's spawn transform, or null.
    const Matrix* getCheckpoint() const override;

    void setPlayerController(Controller* controller);
    Controller* getPlayerController() const override;

    // The delayed commands due at a fresh reading of the clock.
    void update();

    // Destroys the sequencer (pending commands never run) and leaves the
    // script host; objects may still unregister afterwards.
    void shutdown();
    // A new sequencer with no tracks, no caller, joined to the process's
    // script host; the registry and its id counter stay (tests, new sessions).
    void restart();

    Sequencer* getSequencer() const { return sequencer.get(); }
    void setCaller(InterfaceWorldObject* object);
    bool isPlotActive() const { return plotActive; }
    void setPlotActive(bool on) { plotActive = on; }

    // ---- script API: core ----
    InterfaceWorldObject* getCaller() const;
    InterfaceWorldObject* getCallerFather() const;
    InterfaceWorldObject* getCallerTarget() const;
    void print(const std::string& text);

    // ---- script API: delayed commands ----
    // Milliseconds truncated toward zero, taken modulo 2^32 (a negative delay
    // is due before the moment it was queued).
    void delayCommand(const std::string& owner, const std::string& code, float milliseconds,
                      InterfaceWorldObject* caller) override;
    void pauseTrack(const std::string& owner);
    void resumeTrack(const std::string& owner);
    void clearTrack(const std::string& owner);
    void executeTrack(const std::string& owner);

    // ---- script API: objects ----
    void activateWorldObject(InterfaceWorldObject* object); // nil: nothing
    // Starts (on) or stops the emitter attached to the object under the id
    // (truncated); nil object or no such emitter: a trace line only.
    void particleEnable(InterfaceWorldObject* object, float emitterId, bool on);

    // ---- script API: objects, triggers and sections (LogicManagerObjects.cpp) ----
    // Names are compared byte for byte; a name, section or object that
    // designates nothing makes the call do nothing.
    // WorldLookup, over the current world: "chica" is the girl; any other
    // name is looked up section by section in map order.
    InterfaceWorldObject* findWorldObject(const std::string& name) override;
    NodeSceneRender* findRenderNodeAt(const Vector3& point) override;
    // The world first, then the trigger registry; null when neither has it.
    InterfaceWorldObject* getWorldObject(const std::string& name);
    void activateWorldObjectByName(const std::string& name);
    void setEnableWorldObject(const std::string& name, bool on);
    // The world only, world objects with a body only; says so in the trace.
    void enablePhysics(const std::string& name, bool on);
    void enableScenePhysics(const std::string& section, bool on);
    // Every object of the section back to its level-start state.
    void resetScene(const std::string& section);
    // The spawn point becomes current when it exists and `force` is set or
    // its name sorts after the current one's; the object is disabled either way.
    void handleCheckpoint(InterfaceWorldObject* object, const std::string& spawn, bool force);
    void hideInterestPoint(const std::string& name);
    void showNextInterestPoint(float count);
    void enableTrigger(const std::string& name);  // "": nothing
    void disableTrigger(const std::string& name); // "": nothing
    // Removes the trigger of the object's name when the object is a trigger
    // (a one-shot trigger calls it on itself from its own onEnter).
    void deleteCaller(InterfaceWorldObject* object);
    // A trigger with the box (max, min) in the frame of `matrix`; a name
    // already present keeps its trigger. The new trigger finds its father
    // and target at once.
    void addTrigger(const std::string& name, const Matrix& matrix, float maxX, float maxY, float maxZ, float minX,
                    float minY, float minZ, const std::string& father, const std::string& target, bool enabled);

    // ---- script API: the player, bots, camera flags, menus ----
    // Numbers that name kinds or ids are truncated toward zero.
    void setPlayerActive(bool on);
    void executePlayerAnimation(const std::string& animation, bool flag1, bool flag2);
    void handlePlayerEvent(InterfaceWorldObject* object, float kind, bool flag);
    void executeAnimation(Controller* controller, const std::string& animation, bool flag1, bool flag2);
    void handleControllerEvent(Controller* controller, float kind, bool flag);
    // Only while the pad is the input device: 1000 ms at the truncated speeds.
    void controlVibrate(float left, float right, float ignored);
    void setCinematicActive(bool on);
    bool isCinematicActive() const; // the camera manager's flag
    void setEffectsActive(bool on) { plotActive = on; }
    // Opens the menu page of that id (1 pause, 2 options, 3 main, 4 credits).
    void pushMenu(float id);

    // ---- script API: sound ----
    // playSound, playStream and fadeSound turn "/" into "\\" in the name
    // first; pauseSound and setNextSong take names unchanged. Milliseconds
    // are truncated toward zero (a negative time counts as 0).
    void playSound(const std::string& path, bool flag1, bool flag2);
    void playStream(const std::string& path);
    void pauseSound(const std::string& name, bool paused);
    void fadeSound(const std::string& path, float volume, float milliseconds);
    void setNextSong(const std::string& song, const std::string& next, float volume, float milliseconds);
    void activateSound3D();

    // ---- script API: cinematics (LogicManagerCinematics.cpp) ----
    // Ids are truncated toward zero; an id or name that designates no
    // cinematic makes the call do nothing.
    float getIdCinematic(const std::string& name); // -1 when absent
    // Milliseconds; -1000 when absent.
    float getCinematicDuration(const std::string& name);
    void playCinematic(float id, float time, bool loop); // unless it plays already
    void playInverseCinematic(float id);
    void pauseCinematic(float id);
    void resumeCinematic(float id);
    void stopCinematic(float id);
    void resetCinematic(float time, float id); // the time comes first
    void setAnimationPosition(int id, float position);
    void setCinematicInitialState(const std::string& name);

    // ---- script API: screen effects and render quality (LogicManagerScreen.cpp) ----
    // Through the current world's renderer; nothing without one, or when it
    // has no effect of the name. Times are seconds of the renderer's clock.
    void activeFadeToColor(float red, float green, float blue, float duration, float fadeIn, float fadeOut);
    void removeFade(); // off at once: no end action, the plot-active flag stays
    // Nothing for an empty name or a duration of exactly 0; the picture is
    // the cached ".\data\materials\additional textures\" + file, or none.
    void showTexture(const std::string& file, float duration, float fadeIn, float fadeOut);
    void removeTexture(const std::string& ignored);
    // Uploads a cached texture that is not uploaded yet; false otherwise and
    // while its file is still being read. Never starts a load.
    bool uploadTexture(const std::string& path);
    void setHighQualityRender(bool on, float distance); // the renderer gets distance squared
    // The section's render node: mask bits (truncated) set or cleared; the
    // low-quality flag. A section without a node: nothing.
    void activeModeRenderByScene(const std::string& section, float mask);
    void disactiveModeRenderByScene(const std::string& section, float mask);
    void setInLowQualityScene(const std::string& section, bool on);

    // ---- script API: story and tutorials (LogicManagerStory.cpp) ----
    // Shows the plot line; the plot-active flag goes up when it is shown
    // (an id with no line is said by name, and neither shows nor sets it).
    void showPlot(const std::string& id) override;
    // The line's length truncated to whole seconds, in milliseconds (2.7 s
    // gives 2000); 0 for an id with no line.
    float getTotalTimeOfPlotLine(const std::string& id);
    void pushTutorial(const std::string& id); // starts now or waits behind the current one
    void popTutorial();                       // the current one stops
    void clearTutorials();                    // and the queue empties

    // CommandRunner: a delayed command runs exactly like executeScript.
    void runCommand(const std::string& code, InterfaceWorldObject* caller) override;

private:
    std::unique_ptr<Sequencer> sequencer;
    ScriptHandle caller; // the current caller (checked: reads none once destroyed)
    ScriptingManager* scripting = nullptr;
    ScriptHandle playerController; // the girl's controller, or null
    bool plotActive = false;
    WorldEmitterFrames emitterFrames_; // the emitters' view of the objects, open while this lives
};
