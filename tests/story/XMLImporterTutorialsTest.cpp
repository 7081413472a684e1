// The tutorial file: settings with their defaults, sequences replaced by a
// later one of the id, anims and tracks joining the most recent owner, and
// the demo's file with the sequence the girl's glide pushes.
#include "logic/story/TutorialManager.h"
#include "logic/story/XMLImporterTutorials.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Each oddity here has a check below: an anim before any sequence, an animTrack directly in "jump"
// before its first anim, a track with only an end, and two sequences named "glide". Of the
// tutorial settings only frameDuration is given, so both fade times must come from defaults.
constexpr const char* kFile = R"XML(<tutorial frameDuration="0.2">
  <anim type="animation" img="early.dds"/>
  <sequence id="jump" keyboardText="jumpKey" gamepadText="jumpPad">
    <animTrack start="9" end="9"/>
    <anim type="animation" img="a.dds" position="0.5 0.25" scale="2" columns="4" rows="2" frameWidth="64" frameHeight="32">
      <animTrack start="2" end="5" loops="2"/>
      <animTrack end="1"/>
    </anim>
    <anim type="keyboard"/>
  </sequence>
  <sequence id="glide" keyboardText="old"/>
  <sequence id="glide" keyboardText="new"/>
</tutorial>
)XML";

// Parses the text from a temporary folder, checks what the manager then holds, and steps one
// animation by hand to see its tracks through the frames they produce, not through stored values.
TEST(XMLImporterTutorialsTest, ReadsSequencesAnimsAndTracks)
{
    testsupport::TempFolder folder("tutorials");
    testsupport::writeText(folder.path() / "tutorial.xml", kFile);
    TutorialManager tutorials;
    XMLImporterTutorials reader(&tutorials);
    ASSERT_TRUE(reader.parseFile((folder.path() / "tutorial.xml").string()));

    EXPECT_FLOAT_EQ(tutorials.getFrameDuration(), 0.2f);
    EXPECT_FLOAT_EQ(tutorials.getAlphaFadeinTime(), 1.0f) << "the file's default";
    EXPECT_FLOAT_EQ(tutorials.getAlphaFadeoutTime(), 1.0f);
    // Three sequence elements with two ids between them.
    EXPECT_EQ(tutorials.getSequenceCount(), 2u);

    const TutorialSequence* jump = tutorials.findSequence("jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->getKeyboardText(), "jumpKey");
    EXPECT_EQ(jump->getGamepadText(), "jumpPad");
    ASSERT_EQ(jump->getAnimations().size(), 2u) << "the anim before any sequence is ignored";
    const TutorialAnimation& a = *jump->getAnimations()[0];
    EXPECT_EQ(a.getType(), "animation");
    EXPECT_EQ(a.getEffectName(), "tutorialAnimationsEffect");
    EXPECT_EQ(a.getTexture(), nullptr) << "not in the cache, and not loaded here";
    // The effect follows the anim's type: "keyboard" gets the controls effect, "animation" the
    // other one.
    EXPECT_EQ(jump->getAnimations()[1]->getEffectName(), "tutorialControlsEffect");

    // The tracks: 2..5 twice, then 0..1 (loops defaults to 1), then again.
    TutorialAnimation& anim = *jump->getAnimations()[0];
    // Frame 2 is the start of the first track inside the anim, so the 9..9 track that came before
    // any anim was not kept.
    anim.start(0, 0);
    EXPECT_EQ(anim.getFrame(), 2);
    std::vector<int> frames;
    // A full round is 4 frames twice plus 2 frames, 10 in all. Having started on 2, the first nine
    // steps finish the round and the tenth is back on 2.
    for (int i = 0; i < 10; ++i) {
        anim.nextFrame();
        frames.push_back(anim.getFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 2, 3, 4, 5, 0, 1, 2}));

    const TutorialSequence* glide = tutorials.findSequence("glide");
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->getKeyboardText(), "new") << "a later sequence of the id replaces the earlier";
    EXPECT_EQ(glide->getGamepadText(), "ERROR");
}

// Reads the game's own data from the source folder, so renaming a sheet, a text key or the
// sequence there fails this test.
TEST(XMLImporterTutorialsTest, TheDemoGlideTutorialShowsOnEitherDevice)
{
    TutorialManager tutorials;
    XMLImporterTutorials reader(&tutorials);
    ASSERT_TRUE(reader.parseFile(std::string(NIMBRELS_SOURCE_DIR) + "/data/tutorials/tutorial.xml"));
    const TutorialSequence* glide = tutorials.findSequence("glide");
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->getKeyboardText(), "tutoGlideTeclado");
    EXPECT_EQ(glide->getGamepadText(), "tutoGlidePad");

    // The list is searched as plain text. If it cannot be opened the text stays empty and the
    // sheet checks below fail.
    std::ifstream list(std::string(NIMBRELS_SOURCE_DIR) + "/data/materials/additional textures/extraTextures.xml");
    std::stringstream text;
    text << list.rdbuf();
    int kinds[2] = {0, 0}; // with the keyboard, with the pad
    for (const auto& anim : glide->getAnimations()) {
        // Each condition adds 0 or 1. Anims of type "animation" are left out, so what remains is
        // the control picture, and each device must get exactly one.
        kinds[0] += anim->isFor(false) && anim->getType() != "animation";
        kinds[1] += anim->isFor(true) && anim->getType() != "animation";
    }
    EXPECT_EQ(kinds[0], 1);
    EXPECT_EQ(kinds[1], 1);
    std::ifstream tutorial(std::string(NIMBRELS_SOURCE_DIR) + "/data/tutorials/tutorial.xml");
    std::stringstream file;
    file << tutorial.rdbuf();
    for (const char* sheet : {"tutoPlaneo.dds", "tutoTeclado.dds", "tutoPad.dds"}) {
        // The quotes around the name make it match a whole attribute value, not the tail of a
        // longer file name.
        EXPECT_NE(text.str().find(std::string("\"") + sheet + "\""), std::string::npos)
            << sheet << " is listed, so the cache has it when the tutorials are read";
        // The doubled backslash is a single one in the file, so the tutorial must write this path
        // with a backslash.
        EXPECT_NE(file.str().find(std::string("additional textures\\") + sheet), std::string::npos) << sheet;
    }
}

} // namespace
