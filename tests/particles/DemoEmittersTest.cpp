// The demo's emitter template files over its type files: every template the
// game names is there, of the kind its creator expects and with a particle
// type of that kind, and every gradient its kind reads has two points.

#include "ParticleTestSupport.h"

#include "engine/loading/TaskQueue.h"
#include "particles/BasicParticleEmitter.h"
#include "particles/BirdsParticleEmitter.h"
#include "particles/ButterFlyParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/FFlyParticleEmitter.h"
#include "particles/HelicalParticleEmitter.h"
#include "particles/HelixParticleEmitter.h"
#include "particles/ThreadParticleEmitter.h"
#include "particles/VegetationParticleEmitter.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "particles/XMLImporterParticlesType.h"
#include "resources/LoadManager.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <typeinfo>

using namespace particletest;

namespace {

// Each test starts with a registry filled from the demo files: they are copied into a temporary
// folder, the type files are read first and the emitter files after them. The order matters
// because a template looks up its particle type by name while it is read, and a type not yet
// registered leaves it with none. The tests then only query the registry.
class DemoEmitters : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        namespace fs = std::filesystem;
        fs::create_directories(folder.path() / "data");
        // Without the recursive option this copies the files directly in the folder and does not
        // go down into subfolders.
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "particles", folder.path() / "data" / "particles");
        // The types need no loaded resources to be found by name.
        XMLImporterParticlesType types(cache, particles);
        // A failed ASSERT here returns from SetUp only, but gtest then skips the test body, so no
        // test runs on a half-filled registry.
        for (const char* file : XMLImporterParticlesType::kTypeFiles)
            ASSERT_TRUE(types.parseFile(file)) << file;
        XMLImporterParticlesEmitter emitters(particles);
        for (const char* file : XMLImporterParticlesEmitter::kEmitterFiles)
            ASSERT_TRUE(emitters.parseFile(file)) << file;
    }

    // The particleEmitter elements of every file.
    static size_t elementCount()
    {
        size_t n = 0;
        // The space at the end keeps the root tag, particleEmitters, out of the count. Only the
        // text is searched, so an element must have a space right after its name to be counted.
        const std::regex element("<particleEmitter ");
        for (const char* file : XMLImporterParticlesEmitter::kEmitterFiles) {
            std::string path(file);
            // The listed paths use backslashes and start with a dot and a separator. Turned round
            // and cut by two characters, they open on any platform, relative to the working
            // directory.
            for (char& c : path)
                if (c == '\\')
                    c = '/';
            std::ifstream in(path.substr(2));
            std::stringstream text;
            text << in.rdbuf();
            // The regex iterators point into this string, so it has to be a named object that
            // outlives them. A file that did not open gives an empty string and adds nothing to
            // the count.
            const std::string s = text.str();
            n += size_t(std::distance(std::sregex_iterator(s.begin(), s.end(), element), std::sregex_iterator()));
        }
        return n;
    }

    testsupport::TempFolder folder{"demo_emitters", true};
    // The cache is built from these two queues, so they are declared before it and destroyed after
    // it.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
};

// A point template of the kind: its type, the gradients its kind reads,
// and a count its pool holds.
template <class Kind> void checkPoint(InterfaceParticleEmitter* e, bool readsSize, bool alwaysInit)
{
    // A null e also casts to null, and the ASSERT then leaves this helper only: the caller's loop
    // goes on to the next name.
    auto* k = dynamic_cast<Kind*>(e);
    ASSERT_NE(k, nullptr);
    // The cast also accepts derived kinds, such as BasicParticleEmitterInfinity for
    // BasicParticleEmitter. Comparing the typeid demands exactly Kind.
    EXPECT_EQ(typeid(*e), typeid(Kind));
    ASSERT_NE(k->getParticleType(), nullptr);
    EXPECT_GE(k->gradient(GradientKind::Color).size(), 2u);
    if (readsSize) {
        EXPECT_GE(k->gradient(GradientKind::Size).size(), 2u);
    }
    // Some kinds read the initial colour whatever the settings say; the others need it only when
    // variatonColor is on.
    if (alwaysInit || k->getSettings().variatonColor) {
        EXPECT_GE(k->gradient(GradientKind::InitColor).size(), 2u);
    }
    // This replaces the count read from the file with the one worked out from the settings, and
    // that one must be above zero and at most the capacity of the type's pool. A template that
    // fills the pool exactly passes.
    k->computeNumParticles();
    EXPECT_GT(k->getNumParticles(), 0u);
    EXPECT_LE(int(k->getNumParticles()), k->getParticleType()->getNumParticles());
}

struct Named {
    std::string name;
    // A plain function pointer is enough because the lambdas stored here capture nothing; each one
    // fixes the kind and the two gradient flags.
    void (*check)(InterfaceParticleEmitter*);
};

std::vector<Named> namedTemplates()
{
    auto basic = [](InterfaceParticleEmitter* e) { checkPoint<BasicParticleEmitter>(e, true, false); };
    std::vector<Named> out;
    // These strings reach findEmitterTemplate unchanged, so mixed spellings such as thisway1 and
    // thisWay2 must stay as they are.
    for (const char* n : {"superSalto",
                          "impactoChica",
                          "impactoChicaCemento",
                          "superSaltoOndaSuelo",
                          "superSaltoLineas",
                          "chicaVolteretaAro",
                          "saltoLineas",
                          "vientoEnCaraLineas",
                          "vientoEnCaraNubes",
                          "chicaVoltereta",
                          "golpeVarka",
                          "thisway1",
                          "thisWay2",
                          "aros",
                          "corrientePuente",
                          "nubarrones",
                          "nubarrones2",
                          "nubarrones3",
                          "polvoGolem",
                          "humoTorre",
                          "humoHeliceTorre",
                          "platMovilNube",
                          "canonExplosion",
                          "canonDisparoExplosion",
                          "canonDisparoFogonazo",
                          "canonDisparoHumoGravedad",
                          "canonDisparoOnda",
                          "canonDisparoTrazadoras",
                          "canonBalaRastroHumo1",
                          "canonBalaRastroHumo2"})
        out.push_back({n, basic});
    // Two prefixes by four suffixes give eight names, from luz1_anillos to luz5_glow.
    for (const char* light : {"luz1", "luz5"})
        for (const char* part : {"_anillos", "_flare1", "_flare2", "_glow"})
            out.push_back({std::string(light) + part, basic});
    for (const char* n : {"liniasCorriente", "polvo"})
        out.push_back({n, [](InterfaceParticleEmitter* e) { checkPoint<HelicalParticleEmitter>(e, true, false); }});
    out.push_back(
        {"nubesCercanas", [](InterfaceParticleEmitter* e) { checkPoint<CloudsParticleEmitter>(e, true, true); }});
    out.push_back({"pajaros", [](InterfaceParticleEmitter* e) { checkPoint<BirdsParticleEmitter>(e, true, false); }});
    out.push_back(
        {"butterFly", [](InterfaceParticleEmitter* e) { checkPoint<ButterFlyParticleEmitter>(e, true, false); }});
    // Fireflies are the one kind here checked without a size gradient, since the reader drops it
    // for them; their initial colour is required.
    out.push_back({"fFly", [](InterfaceParticleEmitter* e) { checkPoint<FFlyParticleEmitter>(e, false, true); }});
    return out;
}

} // namespace

TEST_F(DemoEmitters, EveryNamedTemplateIsThereWithItsTypeAndGradients)
{
    for (const Named& n : namedTemplates()) {
        SCOPED_TRACE(n.name);
        InterfaceParticleEmitter* e = particles.findEmitterTemplate(n.name);
        // A missing name ends the whole test here, while a failure inside check lets the remaining
        // names be tried.
        ASSERT_NE(e, nullptr);
        n.check(e);
    }
}

TEST_F(DemoEmitters, TheRibbonsAndTrailsHaveTheirTypesAndCounts)
{
    // Ribbon and trail templates take the type that bears their own name, so the same string is
    // used for both lookups.
    auto* helix = dynamic_cast<HelixParticleEmitter*>(particles.findEmitterTemplate("helixparticulaBrisa"));
    ASSERT_NE(helix, nullptr);
    EXPECT_EQ(helix->getParticleType(), particles.findType("helixparticulaBrisa"));
    EXPECT_EQ(helix->getNumParticles(), 1280u);
    auto* trail =
        dynamic_cast<ThreadParticleEmitter*>(particles.findEmitterTemplate("threadParticlesparticulaEstelaPlaneo"));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->getParticleType(), particles.findType("threadParticlesparticulaEstelaPlaneo"));
    // Two trails of 200 particles each make the 400 that the pool must hold at least.
    EXPECT_EQ(trail->getNumParticles(), 200u);
    // The girl's two trails fit their pool.
    EXPECT_GE(trail->getParticleType()->getNumParticles(), 400);
}

TEST_F(DemoEmitters, TheVegetationTemplateIsNamedLikeItsType)
{
    auto* plants = dynamic_cast<VegetationParticleEmitter*>(particles.findEmitterTemplate("vegHierba"));
    ASSERT_NE(plants, nullptr);
    EXPECT_EQ(plants->getParticleType(), particles.findType("vegHierba"));
    // The default image range needs eight images in the atlas.
    EXPECT_GE(plants->getParticleType()->getDivTexW() * plants->getParticleType()->getDivTexH(), 8);
}

// The two counts differ if an element chose no kind or repeated a name, since the first template
// of a name stays and the second adds none. The equality also needs a registry that held no
// templates before SetUp.
TEST_F(DemoEmitters, EveryElementBuildsATemplateOfItsOwnName) { EXPECT_EQ(particles.templateCount(), elementCount()); }
