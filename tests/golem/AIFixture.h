/*
 * Sets up one AIDefender on a real golem body with its surroundings replaced by recorders. SetUp
 * swaps the process-wide script and cinematic doors for the fixture's own and hands the AI a
 * scripted animation; TearDown puts the former doors back. A test feeds input through animation
 * tracks, cinematic ids and positions, steps the AI with updates(), then reads the journals.
 * Calling ai.init() is left to the test, after it has registered its waypoints and ids.
 */
#pragma once
// Shared by the golem AI tests: an animation whose progress the test
// scripts by name and which journals what the AI plays, a script door that
// records what the AI asks of the scripts, cinematics that record what is
// played, and a golem body on a real waypoint registry.

#include "GolemFixture.h"

#include "gameplay/ai/AIDefender.h"
#include "gameplay/ai/GolemAnimation.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/Entity.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/triggers/WayPointManager.h"
#include "particles/ParticleManager.h"
#include "../objects/FakeEmitter.h"

#include <map>
#include <string>
#include <vector>

// Playing and answering are kept apart: the play and stop calls only add to the journal and never
// touch a track. An action the AI has just started therefore reads as not playing until the test
// sets its track.
class ScriptedAnimation : public GolemAnimation {
public:
    struct Track {
        bool action = false; // runs as an action
        bool cycle = false;  // runs as a cycle
        float progress = 0;  // of the action, 0..1
        float percent = 0;   // what progressPercent answers
    };
    explicit ScriptedAnimation(std::vector<std::string>* journal) : journal_(journal) { }

    bool has(const std::string& name) const override { return name != "missing"; }
    void playByType(const std::string& name) override { note("byType " + name); }
    void playCycle(const std::string& name) override { note("cycle " + name); }
    void executeAction(const std::string& name) override { note("action " + name); }
    void playActionThenCycle(const std::string& action, const std::string& cycle) override
    {
        // One entry covers both names: "a" and "b" give "action a then b", which a search for
        // "action a" does not match.
        note("action " + action + " then " + cycle);
    }
    void stop(const std::string& name) override { note("stop " + name); }
    void clearAllCycles() override { note("clear cycles"); }
    void removeAllActions() override { note("remove actions"); }
    bool isActionPlaying(const std::string& name) const override { return get(name).action; }
    bool isCycleActive(const std::string& name) const override { return get(name).cycle; }
    float actionProgress(const std::string& name) const override
    {
        // Progress counts only while the action flag is set: a track with progress 0.5 and action
        // false answers 0. progressPercent has no such condition.
        return get(name).action ? get(name).progress : 0.0f;
    }
    float progressPercent(const std::string& name) const override { return get(name).percent; }

    std::map<std::string, Track> tracks;

private:
    const Track& get(const std::string& name) const
    {
        // Unscripted names share this idle track. It is static because a reference to it is
        // returned, and find() is used so that a query adds no entry to the map.
        static const Track none;
        auto it = tracks.find(name);
        return it == tracks.end() ? none : it->second;
    }
    void note(const std::string& what)
    {
        if (journal_)
            journal_->push_back(what);
    }
    // Not owned; null turns the journal off.
    std::vector<std::string>* journal_;
};

class GolemDoor : public ScriptDoor {
public:
    // The view is copied into a string of its own, since the text behind it need not outlive the
    // call.
    void executeScript(std::string_view code, InterfaceWorldObject*) override { scripts.emplace_back(code); }
    void callFunction(std::string_view, std::initializer_list<std::string_view>, InterfaceWorldObject*) override { }
    void forgetObject(InterfaceWorldObject*) override { }
    void delayCommand(const std::string& owner, const std::string& code, float delay,
                      InterfaceWorldObject* caller) override
    {
        // The delay is cut to a whole number: owner "golem", code "f();" and delay 2.7 give
        // "golem:f();:2".
        commands.push_back(owner + ":" + code + ":" + std::to_string(int(delay)));
        // Grows in step with commands, so the same index in both belongs to the same call.
        callers.push_back(caller);
    }
    void showPlot(const std::string& id) override { plots.push_back(id); }
    Controller* getPlayerController() const override { return player; }

    std::vector<std::string> scripts;
    std::vector<std::string> commands;
    std::vector<InterfaceWorldObject*> callers;
    std::vector<std::string> plots;
    Controller* player = nullptr;
};

class RecordingCinematics : public CinematicDoor {
public:
    int getCinematicId(const std::string& name) const override
    {
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    // Does not set the playing member; a test that wants a cinematic to be running sets that
    // itself.
    void playCinematic(int id, float, bool, bool) override { played.push_back(id); }
    // The test for a negative id matters: unknown names resolve to -1, which is also the idle
    // value of playing, and would otherwise count as running.
    bool isCinematicPlaying(int id) const override { return id >= 0 && id == playing; }
    void setCinematicPosition(int id, float t) override { posed.push_back({id, t}); }
    bool stopCinematic(int id) override
    {
        // Journaled whether or not the cinematic is running; only the return value tells the two
        // apart.
        stopped.push_back(id);
        return id >= 0 && id == playing;
    }
    float getCinematicTime(int) const override { return 0.0f; }
    float getCinematicDuration(int) const override { return 0.0f; }
    std::map<std::string, int> ids;
    std::vector<int> played;
    std::vector<int> stopped;
    std::vector<std::pair<int, float>> posed;
    int playing = -1;
};

// The girl's controller: the events the golem sends her.
class GirlController : public Controller {
public:
    void update(float) override { }
    void handleEvent(InterfaceWorldObject*, int kind, bool flag) override
    {
        events.push_back(std::to_string(kind) + (flag ? " on" : " off"));
    }
    std::vector<std::string> events;
};

class GolemAITest : public GolemTest {
protected:
    void SetUp() override
    {
        GolemTest::SetUp();
        // The managers are singletons, so what an earlier test left behind would otherwise reach
        // this one.
        WayPointManager::getInstance().clear();
        ParticleManager::getInstance()->clear();
        ParticleManager::getInstance()->addEmitterTemplate(new FakeEmitter(&dustLog), AIDefender::kDustEmitter);
        // Read before the doors are replaced; afterwards get() would return the fixture's own
        // doors and TearDown would restore those.
        previousDoor_ = ScriptDoor::get();
        previousCinematics_ = CinematicDoor::get();
        ScriptDoor::set(&door);
        CinematicDoor::set(&cinematics);
        door.player = &girlController;
        girlController.worldObject = &girl;
        lookup.objects["chica"] = &girl;
        // Tests build cinematic ids and object names on this one, such as "island_golem_180" and
        // "island_golemHandcuff", so they must change together.
        golem.setName("island_golem");
        golem.staticObject = false;
        golem.setController(&ai);
        ai.worldObject = &golem;
        ai.entity = golem.getEntity();
        auto scripted = std::make_unique<ScriptedAnimation>(&played);
        // The plain pointer is taken before ownership moves to the AI; it stays good only while
        // the AI keeps this animation.
        animation = scripted.get();
        ai.setAnimation(std::move(scripted));
    }
    void TearDown() override
    {
        // The fixture's doors are its members, so the globals must drop them before it is
        // destroyed.
        ScriptDoor::set(previousDoor_);
        CinematicDoor::set(previousCinematics_);
        WayPointManager::getInstance().clear();
        GolemTest::TearDown();
        ParticleManager::getInstance()->clear();
    }

    void addWaypoint(const std::string& name, const Vector3& p)
    {
        WayPointManager::getInstance().addWaypoint(name, p.x, p.y, p.z);
    }
    void updates(int n)
    {
        // Tracks do not advance by themselves: all n steps see the progress the test last set.
        for (int i = 0; i < n; ++i)
            ai.update(kStep);
    }
    bool playedAny(const std::string& what) const
    {
        // Matches a whole entry with its prefix, as in "cycle golemWalk", anywhere in the journal
        // and whatever the order.
        return std::find(played.begin(), played.end(), what) != played.end();
    }

    GolemDoor door;
    RecordingCinematics cinematics;
    GirlController girlController;
    WorldObject girl{"player"};
    Golem golem;
    AIDefender ai;
    ScriptedAnimation* animation = nullptr;
    std::vector<std::string> played;
    FakeEmitterLog dustLog;

private:
    ScriptDoor* previousDoor_ = nullptr;
    CinematicDoor* previousCinematics_ = nullptr;
};
