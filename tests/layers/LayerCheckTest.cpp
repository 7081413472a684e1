// The include check (scripts/check_layers.py) over the real tree, and over
// small planted trees that use the real layer list: each planted fault
// fails the check naming its file and line, and correct includes pass.

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the shell could not be started or did not exit normally, so such a run
// matches neither the 0 nor the 1 that the tests expect.
struct Result {
    int status = -1;
    std::string output;
};

// Runs the script through the shell and gathers all it prints. The single quotes let both paths
// hold spaces, but neither may contain a single quote itself. With 2>&1 a Python traceback lands
// in the output too, and so in the failure message of the test.
Result runCheck(const fs::path& root)
{
    const std::string command = "python3 '" + std::string(NIMBRELS_SOURCE_DIR) + "/scripts/check_layers.py' --root '" +
                                root.string() + "' 2>&1";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> chunk{};
    size_t n;
    // The pipe is drained to its end before pclose, which closes the stream. The chunk has no
    // closing zero, so append must be given the count n.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status and not the exit code: on Linux an exit with 1 arrives as 256,
    // which WEXITSTATUS turns back into 1. A shell that finds no python3 exits with 127, which no
    // test takes for a pass.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A tree with the real layer list and the given files (path, text).
class PlantedTree {
public:
    // The scripts folder has to exist before the copy, since copy_file makes no parent folders.
    // The body may already call root(), because folder_ is initialised before it runs.
    explicit PlantedTree(const std::vector<std::pair<std::string, std::string>>& files)
    {
        fs::create_directories(root() / "scripts");
        fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "scripts" / "layers.txt", root() / "scripts" / "layers.txt");
        for (const auto& [path, text] : files) {
            // Several files may share a folder: create_directories accepts one that is already
            // there.
            fs::create_directories((root() / path).parent_path());
            testsupport::writeText(root() / path, text);
        }
    }
    const fs::path& root() const { return folder_.path(); }

private:
    testsupport::TempFolder folder_{"nimbrels_layers"};
};

} // namespace

TEST(LayerCheck, TheTreePasses)
{
    const Result result = runCheck(NIMBRELS_SOURCE_DIR);
    EXPECT_EQ(result.status, 0) << result.output;
}

// One planted tree holds every case (their files apart), so that the check
// runs once: each fault is reported, and the correct files are not named.
TEST(LayerCheck, PlantedFaultsFailAndCorrectIncludesPass)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* fault; // the expected line of the report; null: none of its files is named
    } cases[] = {
        {"an upward include",
         {{"render/frame/Render.h", "#pragma once\n"},
          {"render/device/Texture.cpp", "#include \"platform/core/Log.h\"\n#include \"render/frame/Render.h\"\n"}},
         "render/device/Texture.cpp:2: \"render/frame/Render.h\" is on floor render/frame, above render/device"},
        {"gameplay reaching into logic",
         {{"logic/facade/LogicManager.h", "#pragma once\n"},
          {"gameplay/objects/Player.h", "#pragma once\n#include \"logic/facade/LogicManager.h\"\n"}},
         "gameplay/objects/Player.h:2: \"logic/facade/LogicManager.h\" is on floor logic, above gameplay"},
        {"the split floor: scene/animation under the cache, scene/world above it",
         {{"resources/LoadManager.h", "#pragma once\n"},
          {"scene/animation/Spline.cpp", "#include \"resources/LoadManager.h\"\n"}},
         "scene/animation/Spline.cpp:1: \"resources/LoadManager.h\" is on floor resources, above scene/animation"},
        {"an include relative to the file's own folder",
         {{"engine/sound/SoundManager.h", "#pragma once\n#include \"../../app/Game.h\"\n"}, {"app/Game.h", ""}},
         "engine/sound/SoundManager.h:2: \"app/Game.h\" is on floor app, above engine"},
        {"a third-party header outside its folder",
         {{"engine/input/Keyboard.cpp", "#include <SDL.h>\n"}},
         "engine/input/Keyboard.cpp:1: <SDL.h> (SDL2) belongs to platform"},
        {"Bullet outside engine/physics",
         {{"engine/xml/Reader.cpp", "#include <btBulletDynamicsCommon.h>\n"}},
         "engine/xml/Reader.cpp:1: <btBulletDynamicsCommon.h> (BULLET) belongs to engine/physics"},
        {"Bullet leaking through a public header",
         {{"engine/physics/PhysicsManager.h", "#pragma once\n#include <LinearMath/btAlignedObjectArray.h>\n"},
          {"gameplay/objects/WorldObject.cpp", "#include \"engine/physics/PhysicsManager.h\"\n"}},
         "gameplay/objects/WorldObject.cpp:1: \"engine/physics/PhysicsManager.h\" brings BULLET headers from floor "
         "engine into gameplay"},
        {"a folder that is on no floor",
         {{"widgets/Button.cpp", "#include \"platform/core/Log.h\"\n"}},
         "widgets/Button.cpp: its folder is on no floor of scripts/layers.txt"},
        {"downward and same-floor includes, Lua inside logic, anything in tests",
         {{"logic/scripting/ScriptTypes.h", "#pragma once\n#include <lua.hpp>\n"},
          {"logic/facade/ScriptBindings.cpp",
           "#include \"logic/scripting/ScriptTypes.h\"\n#include \"gameplay/objects/Entity.h\"\n"
           "#include \"scene/world/MultiScene.h\"\n#include \"platform/core/Log.h\"\n#include <vector>\n"},
          {"scene/world/MultiScene.h", "#pragma once\n#include \"scene/animation/Spline.h\"\n"},
          {"tests/app/GameTest.cpp",
           "#include \"app/Game.h\"\n#include <SDL.h>\n#include <btBulletDynamicsCommon.h>\n"}},
         nullptr},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.insert(files.end(), c.files.begin(), c.files.end());
    PlantedTree tree(files);
    const Result result = runCheck(tree.root());
    // An uncaught Python exception also exits with 1, so this alone does not show that the faults
    // were found; the texts looked for below do.
    EXPECT_EQ(result.status, 1) << result.output;
    for (const Case& c : cases) {
        if (c.fault) {
            EXPECT_NE(result.output.find(c.fault), std::string::npos) << c.name << "\n" << result.output;
            continue;
        }
        // The colon matters: a report begins with the path of the including file and a colon,
        // while an included file stands in quotes. A correct file may therefore be named as a
        // target without failing here.
        for (const auto& [path, text] : c.files)
            EXPECT_EQ(result.output.find(path + ":"), std::string::npos) << c.name << ": " << path << "\n"
                                                                         << result.output;
    }

    // The same correct files alone pass.
    PlantedTree correct(cases[std::size(cases) - 1].files);
    // The mixed tree exits with 1 whatever its correct files do, so only a run of their own can
    // show that they give status 0.
    const Result alone = runCheck(correct.root());
    EXPECT_EQ(alone.status, 0) << alone.output;
}

// Takes the floors from the real list, so that a changed list needs no edit here, and plants one
// tree per diagram with nothing else in it but the list. Only the diagram can then decide the
// result.
TEST(LayerCheck, TheDiagramMustNameTheFloorsInOrder)
{
    // The floors as the layer list gives them, bottom first.
    std::vector<std::string> floors;
    std::istringstream list(testsupport::readText(fs::path(NIMBRELS_SOURCE_DIR) / "scripts" / "layers.txt"));
    for (std::string line; std::getline(list, line);) {
        // Cuts a comment off and takes the first word as the floor. Without a '#', find gives npos
        // and substr keeps the whole line; blank lines and pure comment lines yield no word and
        // are skipped.
        std::istringstream words(line.substr(0, line.find('#')));
        if (std::string floor; words >> floor)
            floors.push_back(floor);
    }
    // Stops the test here because the swap below touches elements 0 and 1, which must exist.
    ASSERT_GE(floors.size(), 2u);
    // The list runs bottom first and the diagram top first, so it is written backwards: floors a,
    // b, c give the lines c, b, a between the fences.
    auto diagram = [](std::vector<std::string> bottomFirst) {
        std::string text = "# Architecture\n\nThe floors, top first:\n\n```\n";
        for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it)
            text += *it + "    what it holds\n";
        return text + "```\n";
    };
    // Both faults sit at the bottom of the diagram: one exchanges the two lowest floors, the other
    // leaves out the lowest.
    std::vector<std::string> swapped = floors;
    std::swap(swapped[0], swapped[1]);
    std::vector<std::string> missing(floors.begin() + 1, floors.end());
    struct Case {
        const char* name;
        std::string text;
        bool passes;
    } cases[] = {
        {"in order", diagram(floors), true},
        {"two floors swapped", diagram(swapped), false},
        {"a floor missing", diagram(missing), false},
    };
    for (const Case& c : cases) {
        PlantedTree tree({{"docs/ARCHITECTURE.md", c.text}});
        const Result result = runCheck(tree.root());
        // Any status but 0 counts as a refusal here, so the output printed on failure is what
        // tells a report from a crash.
        EXPECT_EQ(result.status == 0, c.passes) << c.name << "\n" << result.output;
    }
}
