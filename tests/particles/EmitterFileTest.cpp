// The emitter template reader: the kind each particleType chooses, the
// attributes it reads with their defaults, the gradients and where they
// land, and the demo's thirteen files with every template the game names.

#include "ParticleTestSupport.h"

#include "particles/BasicParticleEmitter.h"
#include "particles/BirdsParticleEmitter.h"
#include "particles/ButterFlyParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/FFlyParticleEmitter.h"
#include "particles/BreezeParticleEmitter.h"
#include "particles/HelicalParticleEmitter.h"
#include "particles/HelixParticleEmitter.h"
#include "particles/ThreadParticleEmitter.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "platform/core/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

using namespace particletest;

namespace {

// Each test feeds short XML texts to one reader and looks at the templates that land in the
// registry. The types are registered first, because a template finds its type while it is read.
// Their names matter as much as their classes: the start of a name such as basicA or helicalWind,
// or the whole of clouds, chooses the emitter kind.
class EmitterFile : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        for (const char* name : {"basicA", "basicB"})
            particles.addType(basicType(100), name);
        particles.addType(std::make_unique<HelicalParticleType>(settingsWithCapacity(10)), "helicalWind");
        particles.addType(std::make_unique<FFlyParticleType>(settingsWithCapacity(10)), "fFly");
        particles.addType(std::make_unique<ButterFlyParticleType>(settingsWithCapacity(10)), "butterFly");
        particles.addType(std::make_unique<BirdsParticleType>(settingsWithCapacity(10)), "birdsFlock");
        particles.addType(std::make_unique<CloudsParticleType>(settingsWithCapacity(10)), "clouds");
    }

    bool read(const std::string& body)
    {
        // The root element is added here so a test can pass several sibling templates. The second
        // argument is the source name that the reader puts in its log messages.
        return reader.parseBuffer("<particleEmitters>" + body + "</particleEmitters>", "emitters.xml");
    }
    template <class Kind> Kind* find(const std::string& name)
    {
        // Null means either that no template has the name or that it is of another kind. A derived
        // kind passes, so tests that care about the exact class compare typeid as well.
        return dynamic_cast<Kind*>(particles.findEmitterTemplate(name));
    }

    // One reader serves all the reads of a test, and it remembers between them which template
    // takes the next gradient.
    XMLImporterParticlesEmitter reader{particles};
};

} // namespace

TEST_F(EmitterFile, BasicTemplatesReadTheirParameters)
{
    // The first template sets nearly every attribute, with values unlike the defaults; the second
    // gives only lifeInfinity, so that its other settings show what the reader fills in.
    ASSERT_TRUE(read(R"(<particleEmitter name="smoke" particleType="basicA" numParticules="12" nparticles="3"
        emissionRate="0.25" live="-1" liveParticleValue="1.5" liveParticleError="0.5" speedValue="2" speedError="1"
        sizeValue="0.5" radiusConeValue="30" radiusConeError="5" typeEmitter="2" radiusCircleEmitterValue="0.6"
        forceValue="0 -1 0" forceError="0.1 0.2 0.3" direction="1 0 0" inicialSpinValue="10" velSpinError="4"
        followEmitter="1" ortientationDirection="yes" variatonColor="0" billBoard="true"/>
      <particleEmitter name="forever" particleType="basicB" lifeInfinity="1"/>)"));
    auto* smoke = find<BasicParticleEmitter>("smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(typeid(*smoke), typeid(BasicParticleEmitter));
    EXPECT_EQ(smoke->getParticleType(), particles.findType("basicA"));
    // The count is numParticules as written; nparticles is a separate setting and does not change
    // it.
    EXPECT_EQ(smoke->getNumParticles(), 12u);
    const PointEmitterSettings& s = smoke->getSettings();
    EXPECT_EQ(s.nparticles, 3);
    EXPECT_FLOAT_EQ(s.emissionRate, 0.25f);
    // A negative live is kept as it is, neither clamped nor replaced by the default of 999.
    EXPECT_FLOAT_EQ(s.live, -1.0f);
    EXPECT_FLOAT_EQ(s.liveParticle.value, 1.5f);
    EXPECT_FLOAT_EQ(s.liveParticle.error, 0.5f);
    EXPECT_FLOAT_EQ(s.speed.value, 2.0f);
    EXPECT_FLOAT_EQ(s.radiusCone.error, 5.0f);
    EXPECT_EQ(s.typeEmitter, 2);
    EXPECT_FLOAT_EQ(s.radiusCircleEmitter.value, 0.6f);
    EXPECT_EQ(s.force.value, Vector3(0, -1, 0));
    EXPECT_EQ(s.force.error, Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(s.direction, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(s.inicialSpin.value, 10.0f);
    EXPECT_FLOAT_EQ(s.velSpin.error, 4.0f);
    EXPECT_TRUE(s.followEmitter);
    // This flag was written as yes and followEmitter as 1, and both turn on; billBoard is stricter
    // and has a test of its own.
    EXPECT_TRUE(s.ortientationDirection);
    EXPECT_FALSE(s.variatonColor);
    EXPECT_TRUE(s.billBoard);
    // The template gives no position, so it stays at the origin.
    EXPECT_EQ(smoke->getPosition(), Vector3());
    // The 12 from the file lasts only until this call, which works the count out again from the
    // settings and gives 25.
    smoke->computeNumParticles();
    EXPECT_EQ(smoke->getNumParticles(), 25u);

    auto* forever = find<BasicParticleEmitter>("forever");
    ASSERT_NE(forever, nullptr);
    // lifeInfinity picks a derived class, which is why find could return it as a
    // BasicParticleEmitter.
    EXPECT_EQ(typeid(*forever), typeid(BasicParticleEmitterInfinity));
    EXPECT_EQ(forever->getParticleType(), particles.findType("basicB"));
    // The file's defaults, not those of an emitter built in code.
    const PointEmitterSettings& d = forever->getSettings();
    EXPECT_EQ(d.direction, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(d.emissionRate, 0.1f);
    EXPECT_EQ(d.nparticles, 1);
    EXPECT_FLOAT_EQ(d.live, 999.0f);
    EXPECT_FLOAT_EQ(d.speed.value, 0.0f);
    EXPECT_FLOAT_EQ(d.speed.error, 0.0f);
    EXPECT_FLOAT_EQ(d.radiusCone.value, 0.0f);
    // Without numParticules a basic template starts at zero, unlike a helical one, which starts at
    // 100.
    EXPECT_EQ(forever->getNumParticles(), 0u);
}

TEST_F(EmitterFile, OnlyTrueTurnsBillboardsOn)
{
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"1", false}, {"TRUE", false}, {"", false}};
    int i = 0;
    for (const auto& [text, on] : cases) {
        // Each case needs a fresh name, e0 to e3, because a repeated name would return the first
        // template again.
        const std::string name = "e" + std::to_string(i++);
        ASSERT_TRUE(
            read("<particleEmitter name=\"" + name + "\" particleType=\"basicA\" billBoard=\"" + text + "\"/>"));
        ASSERT_NE(find<BasicParticleEmitter>(name), nullptr);
        EXPECT_EQ(find<BasicParticleEmitter>(name)->getSettings().billBoard, on) << text;
    }
}

TEST_F(EmitterFile, KindsAreChosenByExactNames)
{
    // The kind is matched with case and needs the whole word: Basic and bas choose nothing, while
    // basicMissing starts with basic and is built although no such type exists. An element that
    // chooses no kind is skipped and does not make the read fail.
    ASSERT_TRUE(read(R"(<particleEmitter name="a" particleType="Basic"/>
      <particleEmitter name="b" particleType="bas"/>
      <particleEmitter name="c" particleType="basicMissing"/>)"));
    EXPECT_EQ(particles.findEmitterTemplate("a"), nullptr);
    EXPECT_EQ(particles.findEmitterTemplate("b"), nullptr);
    auto* c = find<BasicParticleEmitter>("c");
    ASSERT_NE(c, nullptr); // built, with no type: it shows nothing
    EXPECT_EQ(c->getParticleType(), nullptr);
    // With a null type, start and update must both do nothing harmful, and the emitter offers no
    // particles to draw.
    c->start();
    c->update(0.1f);
    EXPECT_EQ(c->blockSize(), 0u);
}

TEST_F(EmitterFile, GradientsLandInTheLastTemplate)
{
    // Colours are decimal and may be signed or unsigned. As 32 bits, -1 is 0xFFFFFFFF, and
    // 4278190080 is 0xFF000000, the same as -16777216. The unsigned form is above the largest
    // signed int, so a reader that took only signed values would lose it.
    ASSERT_TRUE(read(R"(<particleEmitter name="one" particleType="basicA">
        <color><point color="-1" percent="0"/><point color="16777215" percent="0.5"/><point color="4278190080" percent="1"/></color>
        <size><point color="-16777216" percent="0"/><point color="0" percent="1" aplha="0.5"/></size>
      </particleEmitter>
      <particleEmitter name="two" particleType="basicA">
        <color><point color="1" percent="0"/><point color="2" percent="1"/></color>
        <color><point color="3" percent="0"/><point color="4" percent="1"/></color>
      </particleEmitter>)"));
    auto* one = find<BasicParticleEmitter>("one");
    ASSERT_NE(one, nullptr);
    const auto& colour = one->gradient(GradientKind::Color);
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_EQ(colour[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(colour[1].colour, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(colour[1].percent, 0.5f);
    EXPECT_EQ(colour[2].colour, 0xFF000000u); // the unsigned spelling of the same colour
    ASSERT_EQ(one->gradient(GradientKind::Size).size(), 2u);
    // The attribute and the field share the spelling aplha; it has to match the files.
    EXPECT_FLOAT_EQ(one->gradient(GradientKind::Size)[1].aplha, 0.5f);
    auto* two = find<BasicParticleEmitter>("two");
    ASSERT_EQ(two->gradient(GradientKind::Color).size(), 2u);
    EXPECT_EQ(two->gradient(GradientKind::Color)[0].colour, 3u); // the second replaced the first
    // A gradient that the file does not give stays an empty list, not a default one.
    EXPECT_TRUE(one->gradient(GradientKind::InitColor).empty());
}

TEST_F(EmitterFile, TheFirstTemplateOfANameStaysAndKeepsItsGradients)
{
    // The second dup is refused, and its colour points must go with it. If they went to the
    // template already registered under that name, the first colour would be 7 and not 1.
    ASSERT_TRUE(read(R"(<particleEmitter name="dup" particleType="basicA" nparticles="5">
        <color><point color="1" percent="0"/><point color="2" percent="1"/></color>
      </particleEmitter>
      <particleEmitter name="dup" particleType="basicB" nparticles="9">
        <color><point color="7" percent="0"/><point color="8" percent="1"/></color>
      </particleEmitter>)"));
    auto* dup = find<BasicParticleEmitter>("dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->getSettings().nparticles, 5);
    EXPECT_EQ(dup->gradient(GradientKind::Color)[0].colour, 1u);
}

TEST_F(EmitterFile, PointKindsTakeTheirTypeFromParticleType)
{
    // The last three elements are near misses: FFly and Clouds differ in case, and cloudsBig shows
    // that clouds must match in full, where basic, helical and birds only need to begin the name.
    ASSERT_TRUE(read(R"(<particleEmitter name="h" particleType="helicalWind" speedRotationValue="3" forceRelative="1"/>
      <particleEmitter name="f" particleType="fFly" numParticules="7"/>
      <particleEmitter name="b" particleType="butterFly"/>
      <particleEmitter name="p" particleType="birdsFlock"/>
      <particleEmitter name="c" particleType="clouds"/>
      <particleEmitter name="x" particleType="FFly"/>
      <particleEmitter name="y" particleType="Clouds"/>
      <particleEmitter name="z" particleType="cloudsBig"/>)"));
    struct Case {
        const char* name;
        const std::type_info& kind;
        const char* type;
        unsigned count;
    } cases[] = {
        {"h", typeid(HelicalParticleEmitter), "helicalWind", 100}, // its own count default
        {"f", typeid(FFlyParticleEmitter), "fFly", 7},
        {"b", typeid(ButterFlyParticleEmitter), "butterFly", 0},
        {"p", typeid(BirdsParticleEmitter), "birdsFlock", 0},
        {"c", typeid(CloudsParticleEmitter), "clouds", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceParticleEmitter* e = particles.findEmitterTemplate(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(typeid(*e), c.kind);
    }
    EXPECT_EQ(find<HelicalParticleEmitter>("h")->getParticleType(), particles.findType("helicalWind"));
    // The default of 100 is above the 10 particles of the type's pool: reading does not cut the
    // count down to the capacity.
    EXPECT_EQ(find<HelicalParticleEmitter>("h")->getNumParticles(), 100u);
    EXPECT_FLOAT_EQ(find<HelicalParticleEmitter>("h")->getSettings().speedRotation.value, 3.0f);
    EXPECT_TRUE(find<HelicalParticleEmitter>("h")->getSettings().forceRelative);
    EXPECT_EQ(find<FFlyParticleEmitter>("f")->getNumParticles(), 7u);
    EXPECT_EQ(find<FFlyParticleEmitter>("f")->getParticleType(), particles.findType("fFly"));
    EXPECT_EQ(find<BirdsParticleEmitter>("p")->getParticleType(), particles.findType("birdsFlock"));
    for (const char* none : {"x", "y", "z"})
        EXPECT_EQ(particles.findEmitterTemplate(none), nullptr) << none;
}

TEST_F(EmitterFile, ACloudOfNothingButItsNameTakesTheFileDefaults)
{
    // Clouds get the same file defaults as basic templates do, so this guards against the kind
    // keeping values of its own from its constructor.
    ASSERT_TRUE(read(R"(<particleEmitter name="c" particleType="clouds"/>)"));
    auto* c = find<CloudsParticleEmitter>("c");
    ASSERT_NE(c, nullptr);
    const PointEmitterSettings& s = c->getSettings();
    EXPECT_EQ(s.direction, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(s.emissionRate, 0.1f);
    EXPECT_EQ(s.nparticles, 1);
    EXPECT_EQ(s.typeEmitter, 0);
    EXPECT_EQ(c->getNumParticles(), 0u);
    // Pointers let one loop cover the seven pairs without copying them.
    for (const ValueError* pair :
         {&s.inicialSpin, &s.liveParticle, &s.speed, &s.size, &s.velSpin, &s.radiusCircleEmitter, &s.radiusCone}) {
        EXPECT_FLOAT_EQ(pair->value, 0.0f);
        EXPECT_FLOAT_EQ(pair->error, 0.0f);
    }
}

TEST_F(EmitterFile, FirefliesHaveNoSizeGradient)
{
    // The size element stands between the two colour ones on purpose. Its points must vanish
    // without ending up in the colour list before it or the initial colours after it.
    ASSERT_TRUE(read(R"(<particleEmitter name="f" particleType="fFly">
        <color><point color="1" percent="0"/><point color="2" percent="1"/></color>
        <size><point color="1" percent="0"/><point color="2" percent="1"/></size>
        <initColor><point color="5" percent="0"/><point color="6" percent="1"/></initColor>
      </particleEmitter>)"));
    auto* f = find<FFlyParticleEmitter>("f");
    EXPECT_EQ(f->gradient(GradientKind::Color).size(), 2u);
    EXPECT_TRUE(f->gradient(GradientKind::Size).empty());
    EXPECT_EQ(f->gradient(GradientKind::InitColor)[1].colour, 6u);
}

TEST_F(EmitterFile, LineKindsTakeTheTypeNamedLikeTheTemplate)
{
    // These types are named after the templates, not after a kind, and must be registered before
    // the read.
    particles.addType(std::make_unique<HelixParticleType>(settingsWithCapacity(10)), "brisa");
    particles.addType(std::make_unique<ThreadParticleType>(settingsWithCapacity(10)), "estela");
    particles.addType(std::make_unique<BreezeParticleType>(settingsWithCapacity(10)), "soplo");
    // Here particleType only chooses the class, and the type is looked up by the template's own
    // name. The nparticles of 9 on brisa does not touch its count, and sinTipo has no type of its
    // name, so it is built with a null one.
    ASSERT_TRUE(read(R"(<particleEmitter name="brisa" particleType="helix" numParticules="1280" nparticles="9"/>
      <particleEmitter name="estela" particleType="threadParticles" numParticules="200"/>
      <particleEmitter name="soplo" particleType="breeze"/>
      <particleEmitter name="sinTipo" particleType="helix"/>)"));
    auto* helix = find<HelixParticleEmitter>("brisa");
    ASSERT_NE(helix, nullptr);
    EXPECT_EQ(helix->getParticleType(), particles.findType("brisa"));
    EXPECT_EQ(helix->getNumParticles(), 1280u);
    auto* thread = find<ThreadParticleEmitter>("estela");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->getParticleType(), particles.findType("estela"));
    EXPECT_EQ(thread->getNumParticles(), 200u);
    ASSERT_NE(find<BreezeParticleEmitter>("soplo"), nullptr);
    EXPECT_EQ(find<BreezeParticleEmitter>("soplo")->getParticleType(), particles.findType("soplo"));
    ASSERT_NE(find<HelixParticleEmitter>("sinTipo"), nullptr);
    EXPECT_EQ(find<HelixParticleEmitter>("sinTipo")->getParticleType(), nullptr);
}

TEST_F(EmitterFile, AGradientAfterALineTemplateLandsInThePointTemplateBeforeIt)
{
    // The reader sends gradients to the last point template it built. A helix does not take that
    // place, so the three points given inside brisa go to smoke, even though they arrive in a
    // later parse.
    ASSERT_TRUE(read(R"(<particleEmitter name="smoke" particleType="basicA">
        <color><point color="1" percent="0"/><point color="2" percent="1"/></color>
      </particleEmitter>)"));
    // Another file, read by the same reader.
    ASSERT_TRUE(read(R"(<particleEmitter name="brisa" particleType="helix">
        <color><point color="7" percent="0"/><point color="8" percent="0.5"/><point color="9" percent="1"/></color>
      </particleEmitter>)"));
    const auto& colour = find<BasicParticleEmitter>("smoke")->gradient(GradientKind::Color);
    // Three points and not five: the new list replaces the two points that smoke had.
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_EQ(colour[0].colour, 7u);
}

TEST_F(EmitterFile, ATypeOfAnotherKindThanTheTemplatesIsReported)
{
    // Types as the type reader makes them: each knows its kind.
    ParticleTypeSettings helical = settingsWithCapacity(10);
    // The reader compares this text with the kind that the name chooses. basicSpiral chooses basic
    // but is helical, so it is reported.
    helical.kind = "helical";
    particles.addType(std::make_unique<HelicalParticleType>(helical), "basicSpiral");
    ParticleTypeSettings basic = settingsWithCapacity(10);
    // humo is a proper basic type whose name begins with no known kind. No template can be built
    // from it, and the log says why.
    basic.kind = "basic";
    particles.addType(std::make_unique<BasicParticleType>(basic), "humo");

    // The capture has to exist before the read, or the messages would be gone by the time they are
    // looked for.
    platform::LogCapture trace;
    ASSERT_TRUE(read(R"(<particleEmitter name="espiral" particleType="basicSpiral"/>
      <particleEmitter name="humareda" particleType="humo"/>
      <particleEmitter name="bien" particleType="basicA"/>)"));
    EXPECT_TRUE(trace.contains("Emitter template \"espiral\" (emitters.xml): particle type \"basicSpiral\" is a "
                               "helical type, not of the basic kind its name chooses"));
    EXPECT_TRUE(trace.contains("Emitter template \"humareda\" (emitters.xml): particle type \"humo\" is a basic "
                               "type, yet its name chooses no kind"));
    // The well-matched template must leave no message, so the check does not simply report
    // everything.
    EXPECT_FALSE(trace.contains("\"bien\""));
    EXPECT_EQ(particles.findEmitterTemplate("humareda"), nullptr);
}
