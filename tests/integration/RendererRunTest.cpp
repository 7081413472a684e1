// The real game headless with its deferred renderer: a light colour that is
// no vector stops the start with the line naming the key, and the effect
// variants compiled by a first run in a fresh game folder are reused by the
// second, which compiles nothing and leaves every cache file as it was.

#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::GameFolder;
using testsupport::GameOptions;
using testsupport::GameProcess;
using testsupport::readText;

constexpr const char* kRendering = "RenderNimbrel: state render";
constexpr const char* kCompiled = "Shader: compiled ";

std::map<std::string, std::string> cacheFiles(const GameFolder& game)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(game.data()))
        if (entry.path().string().ends_with(".precompiled"))
            out[fs::relative(entry.path(), game.data()).string()] = readText(entry.path());
    return out;
}

TEST(RendererRun, ALightColourThatIsNoVectorStopsWithStatusOneAndItsKey)
{
    for (const char* key : {"lightColorSun", "lightColorMoon"}) {
        GameFolder game;
        std::string text = readText(game.config());
        const std::string prefix = std::string("<att type=\"vec3\" key=\"") + key + "\"";
        const size_t at = text.find(prefix);
        ASSERT_NE(at, std::string::npos) << key;
        text.replace(at, prefix.size(), std::string("<att type=\"string\" key=\"") + key + "\"");
        testsupport::writeText(game.config().string(), text);

        GameProcess run(game);
        EXPECT_EQ(run.waitFor(60s), 1) << key;
        const std::string said = run.stderrText();
        EXPECT_NE(said.find(std::string("section \"render\" has no vec3 key \"") + key + "\""), std::string::npos)
            << said;
        size_t lines = 0;
        for (char c : said)
            lines += c == '\n';
        EXPECT_EQ(lines, 1u) << said;
    }
}

TEST(RendererRun, TheSecondRunReusesTheVariantsTheFirstCompiled)
{
    GameFolder game;
    for (const auto& [name, bytes] : cacheFiles(game))
        fs::remove(game.data() / name);
    GameOptions options;
    options.trace = true;

    std::map<std::string, std::string> first;
    {
        GameProcess run(game, options);
        ASSERT_TRUE(run.waitForText(kRendering, 120s)) << run.stderrText();
        EXPECT_EQ(run.quit(), 0);
        EXPECT_NE(run.stderrText().find(kCompiled), std::string::npos) << "a fresh folder compiles its variants";
        first = cacheFiles(game);
    }
    for (const char* effect :
         {"shaders/lastPass.fx.precompiled", "shaders/finalMix.fx.precompiled", "shaders/accLight.fx.precompiled"})
        EXPECT_EQ(first.count(effect), 1u) << effect;

    fs::remove(game.path() / "stderr.txt"); // never read the first run's lines as the second's
    GameProcess again(game, options);
    ASSERT_TRUE(again.waitForText(kRendering, 120s)) << again.stderrText();
    EXPECT_EQ(again.quit(), 0);
    const std::string said = again.stderrText();
    EXPECT_EQ(said.find(kCompiled), std::string::npos) << said;
    EXPECT_TRUE(cacheFiles(game) == first) << "every cache file byte for byte";
}

} // namespace
