// The script host: folder runs, error reports, text mode, release, and the
// engine generator behind math.random.
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test, emptied first: a script left by an earlier run would otherwise be
        // executed along with the new ones.
        folder_ = fs::path(NIMBRELS_BINARY_DIR) / "scripting_fixtures" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    void write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps line ends and zero bytes exactly as the test wrote them on every
        // platform.
        std::ofstream out(folder_ / name, std::ios::binary);
        out << bytes;
    }

    std::string folder() const { return folder_.string() + "/"; }

    // A global of the host's state as a string ("nil" when unset).
    static std::string global(ScriptingManager& host, const char* name)
    {
        lua_State* L = host.luaState();
        // The host makes its state only when code first runs, so a test may ask for a global
        // before there is one.
        if (L == nullptr) {
            return "<no state>";
        }
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return text;
    }

    fs::path folder_;
};

TEST_F(ScriptHostTest, FolderRunsEveryFileInOrderAndAnErrorStopsOnlyItsFile)
{
    write("a.lua", "early = 1\n"
                   "second = 2\n"
                   "notDefinedAnywhere()\n"
                   "late = 3\n");
    // pcall on an undefined global returns false instead of raising, so callsC records whether
    // c.LUA had already run without stopping b.lua.
    write("b.lua", "callsC = pcall(definedInC)\nfunction definedInB() return 'b' end\n");
    // The upper-case extension must be picked up as well.
    write("c.LUA", "function definedInC() return 'c' end\n");
    write("notes.txt", "this = is not lua\n");

    platform::LogCapture log;
    ScriptingManager host;
    EXPECT_TRUE(host.init(folder()));

    EXPECT_EQ(global(host, "early"), "1");
    EXPECT_EQ(global(host, "late"), "nil");
    EXPECT_EQ(global(host, "callsC"), "false"); // c.LUA runs after b.lua
    host.doString("laterCall = definedInC()");
    EXPECT_EQ(global(host, "laterCall"), "c");
    EXPECT_EQ(global(host, "this"), "nil");

    ASSERT_TRUE(log.contains("[SLB]"));
    EXPECT_TRUE(log.contains("\"]:4: attempt to call global 'notDefinedAnywhere'"));
}

// An error in a script file reaches stderr also without the trace: the file
// (the one whose function failed), its own line, then Lua's message.
TEST_F(ScriptHostTest, FileErrorsAreSaidWithTheFileAndItsOwnLine)
{
    write("a.lua", "local x = 1\nlocal y = 2\nnotDefinedAnywhere()\n");
    write("b.lua", "ok = 1\nthis is not lua\n");
    write("c.lua", "function fails()\n  error('broken in c')\nend\n");
    // The error is raised inside a function defined in c.lua, so the report must name that file
    // and line, not the caller here.
    write("d.lua", "-- calls into c\nfails()\n");
    // Level 0 tells Lua to add no position to the message, so the report can name the file but no
    // line.
    write("e.lua", "error('no place', 0)\n");
    // An error value need not be a string; the report then gives its type.
    write("f.lua", "error({})\n");
    platform::LogCapture log;
    ScriptingManager host;
    host.init(folder());
    const std::string dir = folder();
    const char* said[] = {
        "a.lua:3: attempt to call global 'notDefinedAnywhere' (a nil value)",
        "b.lua:2: syntax error near 'is'",
        "c.lua:2: broken in c",
        "e.lua: no place",
        "f.lua: (error object is a table value)",
    };
    for (const char* line : said) {
        // An exact count also catches an error that is reported twice.
        EXPECT_EQ(log.count("Script error in " + dir + line), 1u) << line;
    }
    EXPECT_FALSE(log.contains("d.lua:")); // the error was c's
    // The trace keeps the report with the chunk as the host makes it.
    EXPECT_TRUE(log.contains("[string \"--[SLB]...\"]:4: attempt to call global 'notDefinedAnywhere'"));

    // Code the game raises during play stays in the trace.
    log.clear();
    host.doString("onEnterNothing()");
    EXPECT_FALSE(log.contains("Script error in"));
    EXPECT_TRUE(log.contains("onEnterNothing"));
}

TEST_F(ScriptHostTest, MissingScriptsFolderIsSaid)
{
    platform::LogCapture log;
    ScriptingManager host;
    EXPECT_FALSE(host.init(folder() + "absent/"));
    EXPECT_EQ(log.count("The scripts folder " + folder() + "absent/ can not be read: No such file or directory"), 1u);
}

// A quit signal ends running Lua: the count hook raises "interrupted" once
// the check answers true; later code runs (the game quits in order).
TEST_F(ScriptHostTest, RunawayScriptIsInterruptedOnceTheCheckSaysSo)
{
    // Static, so that the lambda below can count without a capture. It is zeroed separately
    // because a static keeps its value when the test is repeated in one process.
    static int looks = 0;
    looks = 0;
    // The prefixes fix the order: the endless loop runs first, and b_after.lua can run only if
    // that loop is broken.
    write("a_spin.lua", "spinning = true\nwhile true do end\n");
    write("b_after.lua", "after = 1\n");
    platform::LogCapture log;
    ScriptingManager host;
    // The first three looks answer false and the later ones true, so the loop must survive some
    // checks before it is stopped.
    host.setInterruptCheck([] { return ++looks > 3; });
    host.init(folder());
    EXPECT_GT(looks, 3);
    EXPECT_EQ(global(host, "spinning"), "true");
    EXPECT_EQ(global(host, "after"), "1");
    EXPECT_EQ(log.count("Script error in " + folder() + "a_spin.lua:2: interrupted"), 1u);
}

TEST_F(ScriptHostTest, ErrorReportHasTheTracebackLayout)
{
    platform::LogCapture log;
    ScriptingManager host;
    host.doString("function inner() error('boom') end\ninner()");
    std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    const std::string& report = lines.back();
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // report begins.
    EXPECT_EQ(report.rfind("SLB Exception: \n" + std::string(55, '-') + "\nLua Error:\n\t", 0), 0u) << report;
    // The functions are listed from the innermost outwards, beginning with the C functions at the
    // point of the error. The line is 2 because the host's own first line comes before the code.
    EXPECT_NE(report.find("]:2: boom\nTraceback:\n\t [ 0 (C) ] [C]\n\t [ 1 (C) ] [C] @ error(global)"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(" (Lua) ] [string \"--[SLB]...\"]:2 @ inner(global)"), std::string::npos) << report;
    EXPECT_NE(report.find(" (main) ] [string \"--[SLB]...\"]:3"), std::string::npos) << report;
}

TEST_F(ScriptHostTest, RunawayRecursionGivesAShortReportAndTheStateLivesOn)
{
    platform::LogCapture log;
    ScriptingManager host;
    // The addition after the call keeps this from being a tail call, so each level holds a stack
    // frame until the stack runs out.
    host.doString("function deeper(n) return 1 + deeper(n + 1) end\ndeeper(1)");
    host.doString("after = 1");
    ASSERT_FALSE(log.lines().empty());
    const std::string report = log.lines().front();
    EXPECT_NE(report.find("stack overflow"), std::string::npos) << report.substr(0, 300);
    size_t levelLines = 0;
    // The search resumes one character past the last match; starting at the match itself would
    // find it for ever.
    for (size_t at = report.find("\n\t ["); at != std::string::npos; at = report.find("\n\t [", at + 1)) {
        ++levelLines;
    }
    EXPECT_EQ(levelLines, 30u); // the 20 innermost and the 10 outermost levels
    // Levels count from 0, so the last of the 20 innermost is number 19.
    EXPECT_NE(report.find("\n\t [ 19 (Lua) ]"), std::string::npos);
    // A line ending in "levels)" stands for the skipped middle, directly before the outermost
    // group.
    EXPECT_NE(report.find(" levels)\n\t [ "), std::string::npos);
    EXPECT_NE(report.rfind(" (main) ] [string \"--[SLB]...\"]:3"), std::string::npos);
    EXPECT_LT(report.size(), 4096u);
    EXPECT_EQ(global(host, "after"), "1");
}

TEST_F(ScriptHostTest, SyntaxErrorGoesToTheTraceAndTheStateLivesOn)
{
    platform::LogCapture log;
    ScriptingManager host;
    host.doString("kept = 5");
    host.doString("this is not lua");
    // The sum needs the value set before the syntax error, so 6 shows that the same state is still
    // in use.
    host.doString("after = kept + 1");
    EXPECT_TRUE(log.contains("[string \"--[SLB]...\"]:2:"));
    EXPECT_EQ(global(host, "after"), "6");
}

TEST_F(ScriptHostTest, TextModeNulAndLineEnds)
{
    // The long string spans a line end, so its length of 3 shows that a CRLF counts as one
    // character.
    write("crlf.lua", "crlf = 1\r\nlocal s = [[x\r\ny]]\r\ncrlfLen = #s\r\nmissingCrlf()\r\n");
    write("lf.lua", "lf = 1\nlocal s = [[x\ny]]\nlfLen = #s\nmissingLf()\n");
    // The length is passed because a string built from the bare literal would stop at the zero
    // byte.
    write("nul.lua", std::string("beforeNul = 1\n\0afterNul = 1\n", 29));

    platform::LogCapture log;
    ScriptingManager host;
    EXPECT_TRUE(host.init(folder()));
    EXPECT_EQ(global(host, "crlfLen"), global(host, "lfLen"));
    EXPECT_EQ(global(host, "crlfLen"), "3");
    // The script ends at the zero byte: the line before it runs, the one after it does not.
    EXPECT_EQ(global(host, "beforeNul"), "1");
    EXPECT_EQ(global(host, "afterNul"), "nil");
    // Five lines of file plus the host's own line make 6, so a CRLF must not count as two lines.
    EXPECT_TRUE(log.contains("]:6: attempt to call global 'missingCrlf'"));
    EXPECT_TRUE(log.contains("]:6: attempt to call global 'missingLf'"));
}

TEST_F(ScriptHostTest, EmptyOrMissingFolderRunsNothing)
{
    ScriptingManager host;
    EXPECT_FALSE(host.init(folder()));
    EXPECT_FALSE(host.runScriptFolder(folder() + "absent/"));
    EXPECT_EQ(host.luaState(), nullptr); // made by the first code string only
    host.doString("x = 1");
    EXPECT_EQ(global(host, "x"), "1");
}

TEST_F(ScriptHostTest, DoStringAfterReleaseDoesNothingAndMakesNoState)
{
    ScriptingManager host;
    host.doString("x = 1");
    ASSERT_NE(host.luaState(), nullptr);
    host.release();
    EXPECT_EQ(host.luaState(), nullptr);
    platform::LogCapture log;
    host.doString("error('must not run')");
    EXPECT_EQ(host.luaState(), nullptr);
    EXPECT_FALSE(log.contains("must not run"));
}

TEST_F(ScriptHostTest, ScriptTextWithPercentSignsIsTracedVerbatim)
{
    platform::LogCapture log;
    ScriptingManager host;
    // Used as a format string, this text would make the log read arguments that do not exist.
    host.doString("error('100%s %d %n')");
    EXPECT_TRUE(log.contains("100%s %d %n"));
}

TEST_F(ScriptHostTest, MathRandomDrawsFromTheEngineGenerator)
{
    ScriptingManager host;
    // Seeding from a script seeds the engine generator and discards one draw, so the C++ side
    // below throws one away before comparing.
    host.doString("math.randomseed(7)");
    int fromScriptSeed = engineRand();
    engineSeed(7);
    (void)engineRand();
    EXPECT_EQ(fromScriptSeed, engineRand());

    host.doString("math.randomseed(7); first = math.random(1, 6)");
    engineSeed(7);
    (void)engineRand();
    // The remainder keeps the fraction below 1, so the result can not exceed 6: a draw of 32766
    // gives floor(5.9998) + 1 = 6, while 32767 wraps to 0 and gives 1.
    int expected = static_cast<int>(std::floor((engineRand() % 32767) / 32767.0 * 6)) + 1;
    EXPECT_EQ(global(host, "first"), std::to_string(expected));

    // Covers the three call forms: no bounds gives a fraction in [0, 1), one bound counts from 1,
    // and two bounds include both ends. With an upper bound of 0 the range is empty, so the call
    // must raise an error.
    host.doString("ok = true\n"
                  "for i = 1, 2000 do\n"
                  "  local r, d, n = math.random(), math.random(6), math.random(-3, 3)\n"
                  "  if r < 0 or r >= 1 or d < 1 or d > 6 or d % 1 ~= 0 or n < -3 or n > 3 then ok = false end\n"
                  "end\n"
                  "emptyFails = not pcall(math.random, 0)");
    EXPECT_EQ(global(host, "ok"), "true");
    EXPECT_EQ(global(host, "emptyFails"), "true");
}

} // namespace
