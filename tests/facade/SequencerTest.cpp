// Delayed commands: one table of queued commands, clock moves and track
// operations against the order the commands ran in, plus the two loops that
// used to hang the game.
#include "FacadeFixture.h"
#include "gameplay/objects/EntityRegistry.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using SequencerTest = FacadeTest;

// Steps, separated by ';':
//   at MS                 the clock reads MS
//   add OWNER NAME DELAY  queues record('NAME') (DELAY may be negative)
//   code OWNER DELAY LUA  queues the rest of the step as code ('&' for ';')
//   obj OWNER NAME DELAY  queues record('NAME') with a fake object as caller
//   kill                  destroys every fake object made so far
//   update | mark         LogicManager::update | record('|')
//   pause/resume/exec/clear OWNER
struct Case {
    // Printed when the case fails, as all cases share one test.
    const char* name;
    const char* steps;
    // The expected text of the Lua global ran: the recorded names in order, separated by blanks,
    // with '|' where a mark step stood.
    const char* ran;
};

// A command is due at its queue time plus its delay and runs once the clock is past that, so a
// delay of 100 queued at 0 runs at 101, not at 100. A pause moves due times by its length: paused
// at 100 and resumed at 5100, the delays 1000 and 1500 become due at 6000 and 6500. Were the
// second pause at 2000 counted, the shift would be only 3100 and A would already run at 5999.
const Case kCases[] = {
    {"due time is strict", "at 0; add t A 100; at 100; update; mark; at 101; update", "| A"},
    {"same ms same delay runs newest first", "at 0; add t A 50; add t B 50; add t C 40; at 51; update", "C B A"},
    {"owners run in name order whatever their due times",
     "at 0; add player P 1; add intro I 30; add golem G 20; at 100; update", "G I P"},
    {"only due commands run", "at 0; add t A 10; add t B 500; at 100; update; mark; at 501; update", "A | B"},
    {"pause and resume shift every command, a second pause is ignored",
     "at 0; add t A 1000; add t B 1500; at 100; pause t; at 2000; pause t; at 5100; resume t;"
     " at 5999; update; mark; at 6001; update; mark; at 6501; update",
     "| A | B"},
    {"resume of a running track changes nothing", "at 0; add t A 100; at 50; resume t; at 101; update", "A"},
    {"a paused track runs only by executeTrack and stays paused",
     "at 0; add t A 10; pause t; at 100; update; mark; exec t; at 200; add t B 0; at 300; update; mark;"
     " resume t; at 1000; update",
     "| A | B"},
    {"executeTrack runs due and later commands, next due first", "at 0; add t A 9000; add t B 10; exec t", "B A"},
    {"a delay-0 command queued during update waits for the next update",
     "at 0; code t 10 record('A') & lm:delayCommand('t', \"record('B')\", 0, nil); at 20; update; mark; at 21; update",
     "A | B"},
    {"a command clearing its own track ends that track, the next owner runs",
     "at 0; code t 10 record('A') & lm:clearTrack('t'); add t B 20; add u C 10; at 30; update", "A C"},
    {"a command pausing its own track does not stop its due commands",
     "at 0; code t 10 record('A') & lm:pauseTrack('t'); add t B 20; add t C 500; at 30; update; at 600; update", "A B"},
    {"clear then pause does nothing, a new command makes a running track",
     "at 0; add t A 10; clear t; pause t; add t B 10; at 20; update", "B"},
    {"a destroyed caller's commands never run",
     "at 0; obj golem A 0; add golem B 0; obj golem C 5; kill; at 10; update", "B"},
    {"negative delays are due before the moment they were queued", "at 1000; add t A -500; add t B 1; at 1001; update",
     "A"},
};

// Adds a small interpreter for the step language and keeps the fake callers alive between steps,
// since destroying a caller is itself one of the steps.
class SequencerCaseTest : public SequencerTest {
protected:
    // Splits the text at ';', reads the first word as the operation and lets each branch read its
    // own operands. Commands are queued through the C++ delayCommand, so delays reach it as floats
    // without passing through Lua.
    void play(const std::string& steps)
    {
        std::stringstream all(steps);
        std::string step;
        while (std::getline(all, step, ';')) {
            std::stringstream words(step);
            std::string op, owner, name;
            words >> op;
            if (op == "at") {
                long long ms = 0;
                words >> ms;
                clock_.set(static_cast<uint32_t>(ms));
            } else if (op == "add" || op == "obj") {
                float delay = 0;
                words >> owner >> name >> delay;
                InterfaceWorldObject* caller = nullptr;
                if (op == "obj") {
                    // The objects are held by pointer, so they stay at their addresses when the
                    // vector grows and earlier callers remain valid until a kill step or the end
                    // of the case.
                    objects_.push_back(std::make_unique<FakeObject>("golem", EntityRegistry::kKindWorldObject));
                    caller = objects_.back().get();
                }
                LogicManager::getInstance().delayCommand(owner, "record('" + name + "')", delay, caller);
            } else if (op == "code") {
                float delay = 0;
                words >> owner >> delay;
                std::string code;
                // Takes everything left in the step, so the Lua code may contain blanks; the
                // leading one does no harm.
                std::getline(words, code);
                // A ';' in the code would have been taken for the end of the step, so the table
                // writes '&' instead.
                std::replace(code.begin(), code.end(), '&', ';');
                LogicManager::getInstance().delayCommand(owner, code, delay, nullptr);
            } else if (op == "kill") {
                objects_.clear();
            } else if (op == "update") {
                LogicManager::getInstance().update();
            } else if (op == "mark") {
                run("record('|')");
            } else {
                // The remaining operations take just an owner. An unknown word also lands here and
                // is reported below.
                words >> owner;
                LogicManager& lm = LogicManager::getInstance();
                if (op == "pause") {
                    lm.pauseTrack(owner);
                } else if (op == "resume") {
                    lm.resumeTrack(owner);
                } else if (op == "exec") {
                    lm.executeTrack(owner);
                } else if (op == "clear") {
                    lm.clearTrack(owner);
                } else {
                    // FAIL() returns from play() only; the loop in the test goes on with its check
                    // and the next case.
                    FAIL() << "unknown step " << op;
                }
            }
        }
    }

    std::vector<std::unique_ptr<FakeObject>> objects_;
};

TEST_F(SequencerCaseTest, CommandsRunInTheExpectedOrder)
{
    for (const Case& c : kCases) {
        // Repeats the fixture's setup for each case, because the expected texts count on an empty
        // record and no commands left from the case before.
        SetUp();
        play(c.steps);
        EXPECT_EQ(global("ran"), c.ran) << c.name;
        // Callers left from this case are destroyed before the next one starts.
        objects_.clear();
    }
}

// Running a paused track empties its command list but keeps the track and its pause, so an empty
// track is not the same as a missing one. Only clearTrack makes hasTrack() false.
TEST_F(SequencerTest, PausedStateSurvivesExecuteTrackAndClearRemovesTheTrack)
{
    LogicManager& lm = LogicManager::getInstance();
    lm.delayCommand("t", "record('A')", 10, nullptr);
    lm.pauseTrack("t");
    lm.executeTrack("t");
    const SequencerTrack* track = lm.getSequencer()->track("t");
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->isPaused());
    EXPECT_TRUE(track->commands.empty());
    lm.clearTrack("t");
    EXPECT_FALSE(lm.getSequencer()->hasTrack("t"));
}

// executeTrack also runs commands that are not due yet, so a command that queues itself again
// could feed it forever. It must run just what was queued when it began: one tick, with the new
// command left waiting.
TEST_F(SequencerTest, SelfQueuingCommandDoesNotHangExecuteTrack)
{
    run("ticks = 0\n"
        "function tick() ticks = ticks + 1; lm:delayCommand('amb', 'tick()', 5000, nil) end");
    LogicManager::getInstance().delayCommand("amb", "tick()", 5000, nullptr);
    run("lm:executeTrack('amb')");
    EXPECT_EQ(global("ticks"), "1");
    EXPECT_EQ(LogicManager::getInstance().getSequencer()->track("amb")->commands.size(), 1u);
}

// With a delay of -100 the new command is already overdue when it is queued. It still has to wait
// for the next update, so two updates give two runs.
TEST_F(SequencerTest, SelfQueuingNegativeDelayDoesNotHangUpdate)
{
    run("spins = 0\n"
        "function spin() spins = spins + 1; lm:delayCommand('loop', 'spin()', -100, nil) end");
    LogicManager::getInstance().delayCommand("loop", "spin()", -100, nullptr);
    clock_.advance(1);
    LogicManager::getInstance().update();
    EXPECT_EQ(global("spins"), "1");
    clock_.advance(1);
    LogicManager::getInstance().update();
    EXPECT_EQ(global("spins"), "2");
}

// The function x() need not exist, since no update follows and only the queued values are read.
TEST_F(SequencerTest, ScriptDelaysTruncateTowardZero)
{
    clock_.set(1000);
    run("lm:delayCommand('a', 'x()', 2.9, nil); lm:delayCommand('b', 'x()', -2.9, nil)");
    const Sequencer* sequencer = LogicManager::getInstance().getSequencer();
    EXPECT_EQ(sequencer->track("a")->commands.back().delay, 2u);
    // The delay is an unsigned 32-bit number, so -2 is stored as 4294967294. Adding it to the
    // queue time 1000 wraps around to 998, which is how a negative delay yields a due time in the
    // past.
    EXPECT_EQ(sequencer->track("b")->commands.back().delay, static_cast<uint32_t>(-2));
    EXPECT_EQ(sequencer->track("b")->commands.back().due(), 998u);
}

// After shutdown() there is no sequencer, and both update() and delayCommand() must accept that.
// The record stays empty although A would have been due well before the clock reached 100.
TEST_F(SequencerTest, ShutdownDropsPendingCommandsUnrun)
{
    LogicManager& lm = LogicManager::getInstance();
    lm.delayCommand("t", "record('A')", 0, nullptr);
    lm.shutdown();
    EXPECT_EQ(lm.getSequencer(), nullptr);
    clock_.advance(100);
    lm.update();
    lm.delayCommand("t", "record('B')", 0, nullptr);
    FakeObject late("WorldObject", EntityRegistry::kKindWorldObject); // still registers and unregisters
    EXPECT_EQ(global("ran"), "");
}

} // namespace
