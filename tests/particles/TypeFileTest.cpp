// The particle type files, the value/error readers and the instance stream
// of each type.

#include "ParticleTestSupport.h"

#include "engine/loading/LoaderCounter.h"
#include "engine/loading/TaskQueue.h"
#include "engine/xml/XMLAttributes.h"
#include "particles/ValueErrorReaders.h"
#include "particles/XMLImporterParticlesType.h"
#include "platform/core/Log.h"
#include "render/device/ArrayBuffer.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace particletest;

namespace {

// Type files are given as XML text, parsed by the real reader, and judged by what then stands in
// the particle registry, the resource cache and the loader's counter. All three keep their state
// between reads within one test, which is how duplicate names and counts of pending meshes are
// checked. Nothing here runs a task from the two queues, so a requested mesh stays pending. The
// remaining tests need none of this: they call the value/error readers on bare attributes and
// compare the byte layout each type declares for its records.
class TypeFiles : public CleanRegistry {
protected:
    bool read(const std::string& body)
    {
        // A new reader for each call means that whatever a second read knows of the first comes
        // from the cache and the registry.
        XMLImporterParticlesType reader(cache, particles);
        reader.setLoaderCounter(&world);
        // The body is wrapped in the root element, so tests write only the particleType elements.
        // The second argument stands in for a file name and turns up in log messages.
        return reader.parseBuffer("<particleTypes version=\"3\">" + body + "</particleTypes>", "types.xml");
    }

    // The queues are declared before the cache because members are built in this order and the
    // cache is built from them.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter world;
};

} // namespace

TEST_F(TypeFiles, AnElementWithOnlyKindAndNameTakesTheDefaults)
{
    ASSERT_TRUE(read(R"(<particleType type="basic" name="plain"/>)"));
    InterfaceParticleType* type = particles.findType("plain");
    // The assertion stops the test here, as every line below goes through this pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getNumParticles(), 1000);
    EXPECT_EQ(type->getDivTexW(), 1);
    EXPECT_EQ(type->getDivTexH(), 1);
    EXPECT_EQ(type->getTypeOfImage(), 0);
    EXPECT_FALSE(type->isGlow());
    EXPECT_EQ(type->getFrameDelay(), 0.0f);
    EXPECT_EQ(type->getTechnique(), "");
    // An attribute that is not given leaves the shader and material null. The mesh differs: it is
    // requested even without a name.
    EXPECT_EQ(type->getShader(), nullptr);
    EXPECT_EQ(type->getMaterial(), nullptr);
    ASSERT_NE(type->getMesh(), nullptr);
    // The path is the mesh folder followed by the attribute, and with no attribute only the folder
    // remains.
    EXPECT_EQ(type->getMesh()->getPath(), ".\\data\\meshes\\") << "the bare folder is asked for";
    EXPECT_EQ(world.getPending(), 1) << "the mesh counts against the reader's counter";
    EXPECT_EQ(type->getUsedParticles(), 0);
    EXPECT_EQ(type->getShaderInts().size(), 2u);
    // The order is part of what is checked: divTexH comes before divTexW, and the next test relies
    // on these positions.
    EXPECT_STREQ(type->getShaderInts()[0].first, "divTexH");
    EXPECT_STREQ(type->getShaderInts()[1].first, "divTexW");
}

TEST_F(TypeFiles, EveryAttributeIsRead)
{
    // The shader and material are put into the cache first, so the reader finds them by name and
    // the test can compare pointers.
    Shader* shader = cache.getShader(nullptr, "particles", ".\\data\\shaders\\particles.fx");
    // The material is found by the name it is added under, humo, and not by the shader or
    // technique it was built with.
    Material* material = cache.addMaterial("humo", std::make_unique<Material>("particles", "basicParticleTech"));
    ASSERT_TRUE(read(R"(<particleType type="helical" name="h" material="humo" shader="particles"
        technique="helicalParticleTech" mesh="particula.mesh" numParticles="300" divTexW="4" divTexH="2"
        typeOfImage="1" glow="1" frameDelay="0.08"/>)"));
    InterfaceParticleType* type = particles.findType("h");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getShader(), shader);
    EXPECT_EQ(type->getMaterial(), material);
    EXPECT_EQ(type->getTechnique(), "helicalParticleTech");
    EXPECT_EQ(type->getMesh()->getPath(), ".\\data\\meshes\\particula.mesh");
    EXPECT_EQ(type->getNumParticles(), 300);
    EXPECT_EQ(type->getDivTexW(), 4);
    EXPECT_EQ(type->getDivTexH(), 2);
    EXPECT_EQ(type->getTypeOfImage(), 1);
    EXPECT_TRUE(type->isGlow());
    EXPECT_FLOAT_EQ(type->getFrameDelay(), 0.08f);
    // The settings the batches read each frame point at the type's own fields.
    EXPECT_EQ(*type->getShaderInts()[0].second, 2);
    EXPECT_EQ(*type->getShaderInts()[1].second, 4);
}

TEST_F(TypeFiles, TheKeywordChoosesTheKind)
{
    // The class is compared as well as the name because getName() cannot tell the kinds apart:
    // butterFly and birds answer BASIC too, and four kinds answer null. A null name in the table
    // means getName() must return null.
    struct Case {
        const char* keyword;
        const std::type_info& kind;
        const char* name; // getName
        int priority;
    } cases[] = {
        {"basic", typeid(BasicParticleType), "BASIC", 0},
        {"threadParticles", typeid(ThreadParticleType), nullptr, 0},
        {"vegetation", typeid(VegetationParticleType), nullptr, 255},
        {"breeze", typeid(BreezeParticleType), nullptr, 0},
        {"helix", typeid(HelixParticleType), nullptr, 0},
        {"helical", typeid(HelicalParticleType), "HELICAL", 0},
        {"fFly", typeid(FFlyParticleType), "FFLY", 0},
        {"butterFly", typeid(ButterFlyParticleType), "BASIC", 0},
        {"birds", typeid(BirdsParticleType), "BASIC", 0},
        {"clouds", typeid(CloudsParticleType), "CLOUDS", 0},
    };
    for (const Case& c : cases) {
        // The keyword is part of the name, so each read registers a new type and does not meet one
        // from an earlier row.
        const std::string name = std::string("t_") + c.keyword;
        ASSERT_TRUE(read("<particleType type=\"" + std::string(c.keyword) + "\" name=\"" + name + "\"/>"));
        InterfaceParticleType* type = particles.findType(name);
        ASSERT_NE(type, nullptr) << c.keyword;
        // typeid on the dereferenced pointer gives the class of the actual object. It would throw
        // on a null pointer, hence the assertion above it.
        EXPECT_EQ(typeid(*type), c.kind) << c.keyword;
        if (c.name)
            EXPECT_STREQ(type->getName(), c.name) << c.keyword;
        else
            EXPECT_EQ(type->getName(), nullptr) << c.keyword;
        // Vegetation is the one kind with a priority other than 0.
        EXPECT_EQ(type->getPriority(), c.priority) << c.keyword;
    }
}

TEST_F(TypeFiles, AnUnknownKeywordRegistersNothingButTheMeshIsStillAskedFor)
{
    // The capture has to exist before the read to catch the messages it writes.
    platform::LogCapture trace;
    // Keywords are case-sensitive, so Basic is as unknown as a missing type attribute. The read
    // still succeeds, as an unknown kind is not a parse error.
    ASSERT_TRUE(read(R"(<particleType type="Basic" name="capital" mesh="q.mesh"/><particleType name="none"/>)"));
    EXPECT_EQ(particles.typeCount(), 0u);
    EXPECT_TRUE(trace.contains("capital"));
    // The two elements ask for different paths, q.mesh and the bare folder, so the cache holds two
    // meshes and both count as pending.
    EXPECT_EQ(cache.getMeshCount(false), 2u);
    EXPECT_EQ(world.getPending(), 2);
}

TEST_F(TypeFiles, TheFirstFileOfANameWins)
{
    ASSERT_TRUE(read(R"(<particleType type="basic" name="dup" numParticles="10"/>)"));
    ASSERT_TRUE(read(R"(<particleType type="clouds" name="dup" numParticles="20"/>)"));
    // The second read succeeds but changes nothing: the capacity stays 10 and does not become 20.
    EXPECT_EQ(particles.findType("dup")->getNumParticles(), 10);
}

TEST(ValueErrorReaders, EachHalfDefaultsToZero)
{
    // A null means the attribute is left out altogether, not set to an empty string. With only the
    // error 0.5 given, the speed must read {0, 0.5}.
    struct Case {
        const char* value;
        const char* error;
        float wantValue, wantError;
    } cases[] = {{"2.5", nullptr, 2.5f, 0}, {nullptr, "0.5", 0, 0.5f}, {nullptr, nullptr, 0, 0}, {"1", "2", 1, 2}};
    for (const Case& c : cases) {
        XMLAttributes attributes;
        if (c.value) {
            attributes.set("speedValue", c.value);
            // Value and error fill different components, 2.5 0 2.5 against 0 0.5 0, so swapped
            // halves or mixed-up axes would show.
            attributes.set("forceValue", std::string(c.value) + " 0 " + c.value);
        }
        if (c.error) {
            attributes.set("speedError", c.error);
            attributes.set("forceError", std::string("0 ") + c.error + " 0");
        }
        // Starting from 9 proves that a missing attribute writes a zero and does not leave the old
        // content alone.
        ValueError speed{9, 9};
        readValueErrorFloat("speed", speed, attributes);
        EXPECT_EQ(speed.value, c.wantValue);
        EXPECT_EQ(speed.error, c.wantError);
        ValueErrorVec3 force;
        force.value = force.error = Vector3(9, 9, 9);
        readValueErrorVec3("force", force, attributes);
        EXPECT_EQ(force.value, Vector3(c.wantValue, 0, c.wantValue));
        EXPECT_EQ(force.error, Vector3(0, c.wantError, 0));
    }
}

// The per-instance elements of every type: stream 1, in the record.
TEST(InstanceStreams, EachTypeDeclaresItsRecordsLeadingFields)
{
    using namespace gpu;
    constexpr uint8_t F2 = decltype_::kFloat2, F3 = decltype_::kFloat3, F4 = decltype_::kFloat4, C = decltype_::kColor;
    constexpr uint8_t P = usage::kPosition, T = usage::kTexCoord, K = usage::kColor;
    struct Element {
        uint16_t offset;
        uint8_t type, usage, index;
    };
    // The unique_ptr makes a case impossible to copy, so the table is an array filled in place and
    // the loop below takes each case by reference.
    struct Case {
        const char* kind;
        std::unique_ptr<InterfaceParticleType> type;
        // The stride is the size of the whole record, which may be larger than the part the
        // elements describe.
        int stride;
        std::vector<Element> elements;
    };
    const ParticleTypeSettings s = settingsWithCapacity(1);
    // Each offset is the sum of the sizes before it: three floats end at 12, four more at 28, a
    // colour at 32, three floats at 44, and the last colour at 48. The rest of the 84-byte record
    // is not declared. Helical records begin with the same fields, so they share this list with a
    // stride of 128.
    const std::vector<Element> basic = {{0, F3, P, 1}, {12, F4, T, 5}, {28, C, K, 1}, {32, F3, T, 7}, {44, C, K, 0}};
    // These elements fill the record completely: four groups of three floats take 48 bytes and the
    // last two floats end at 56, which is the stride.
    const std::vector<Element> ribbon = {{0, F3, P, 1}, {12, F3, T, 5}, {24, F3, T, 6}, {36, F3, T, 7}, {48, F2, T, 8}};
    Case cases[] = {
        {"basic", std::make_unique<BasicParticleType>(s), 84, basic},
        {"helical", std::make_unique<HelicalParticleType>(s), 128, basic},
        {"clouds",
         std::make_unique<CloudsParticleType>(s),
         68,
         {{0, F3, P, 1}, {12, F4, T, 5}, {28, F3, T, 7}, {40, C, K, 0}}},
        {"birds",
         std::make_unique<BirdsParticleType>(s),
         64,
         {{0, F3, P, 1}, {12, F4, T, 4}, {28, F3, T, 5}, {40, C, K, 0}}},
        {"butterFly",
         std::make_unique<ButterFlyParticleType>(s),
         84,
         {{0, F3, P, 1}, {12, F3, T, 4}, {24, F3, T, 5}, {36, C, K, 0}}},
        {"fFly", std::make_unique<FFlyParticleType>(s), 60, {{0, F3, P, 1}, {12, F2, T, 4}, {20, C, K, 0}}},
        {"helix", std::make_unique<HelixParticleType>(s), 56, ribbon},
        {"breeze", std::make_unique<BreezeParticleType>(s), 56, ribbon},
        {"vegetation",
         std::make_unique<VegetationParticleType>(s),
         60,
         {{0, F3, P, 1}, {12, F4, T, 4}, {28, F4, T, 5}, {44, F4, T, 6}}},
        {"threadParticles", std::make_unique<ThreadParticleType>(s), 20, {{0, F3, P, 1}, {12, F2, T, 5}}},
    };
    for (Case& c : cases) {
        void* data = nullptr;
        int stride = 0;
        // Both arguments are filled in by the call, so the stride checked next comes from the type
        // itself.
        c.type->getParticleArray(data, stride);
        EXPECT_EQ(stride, c.stride) << c.kind;
        ArrayBufferGeneric stream(data, uint32_t(stride), 1, kArrayKindVertex, 0);
        c.type->declareInstanceStream(stream);
        // A different count has to stop the test, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(stream.elements.size(), c.elements.size()) << c.kind;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            const VertexElement& got = stream.elements[i];
            const Element& want = c.elements[i];
            EXPECT_EQ(got.stream, 1) << c.kind << " element " << i;
            EXPECT_EQ(got.method, 0) << c.kind << " element " << i;
            EXPECT_EQ(got.offset, want.offset) << c.kind << " element " << i;
            EXPECT_EQ(got.type, want.type) << c.kind << " element " << i;
            EXPECT_EQ(got.usage, want.usage) << c.kind << " element " << i;
            // The usage index tells apart elements of the same usage, such as the several texture
            // coordinates in one record.
            EXPECT_EQ(got.usageIndex, want.index) << c.kind << " element " << i;
        }
    }
}

TEST_F(TypeFiles, AMeshThatIsMissingIsReportedWithTheType)
{
    platform::LogCapture trace;
    ASSERT_TRUE(read(R"(<particleType type="basic" name="humo" mesh="nada.mesh"/>)"));
    // The message names the file, the type and the full mesh path, so a wrong entry can be found
    // from the log alone.
    EXPECT_TRUE(trace.contains("types.xml: particle type humo names .\\data\\meshes\\nada.mesh, which is missing"));
    ASSERT_NE(particles.findType("humo"), nullptr) << "the type is still made";
    // A missing mesh does not change the kind: the type is registered as basic, just as it would
    // be with the mesh present.
    EXPECT_EQ(particles.findType("humo")->getKind(), "basic");
}
