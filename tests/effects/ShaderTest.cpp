// Shader variants without a GPU: the key table, the cache file table and
// lookup sequences with a counting builder over the null effect backend.

#include "platform/core/Hash.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "platform/gpu/effect/Effect.h"
#include "engine/loading/FileBuffer.h"
#include "resources/TaskLoadShader.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/EffectBuilder.h"
#include "render/device/InstanceShader.h"
#include "render/device/Shader.h"
#include "render/device/ShaderCacheFile.h"
#include "render/device/ShaderParameter.h"
#include "render/device/ShaderVariantKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>

namespace {

// ---- key building ----------------------------------------------------------

TEST(ShaderVariantKey, KeyTable)
{
    // The useMaps are listed in sorted order because makeVariantKey takes the first entry that
    // matches a define. Both kinds are present: an entry with kNoForcedValue lets the define's own
    // value through, and SKIN replaces it with 1.
    const std::vector<ShaderUseMap> gbufferMaps = {
        {"DIFFUSE_MAP", kNoForcedValue}, {"SKIN", 1}, {"USE_GBUFFER", kNoForcedValue}};
    struct Case {
        const char* name;
        std::vector<ShaderUseMap> useMaps; // sorted
        const char* technique;
        ShaderDefineList defines;
        bool made;
        const char* keyText;
    };
    // In the first case DIFFUSE_MAP keeps its 1, SPECULAR_MAP matches no entry and is dropped,
    // SKIN goes from 0 to the forced 1, and the technique adds USE_GBUFFER with 1. A match may sit
    // anywhere in the name: NORMALMAP_0_MAP contains MAP and gets 5, while DIFFUSEMAP_0_CHANNEL
    // meets DIFFUSEMAP first and gets 2. The define made from the technique obeys the same rule,
    // so USE_ALPHA also forces 7 on USE_ALPHACOLORDEFAULTSHADER.
    const Case cases[] = {
        {"the example: forced, unmatched dropped",
         gbufferMaps,
         "gbuffer",
         {{"DIFFUSE_MAP", "1"}, {"SPECULAR_MAP", "1"}, {"SKIN", "0"}},
         true,
         "DIFFUSE_MAP1SKIN1USE_GBUFFER1"},
        {"no USE_ entry, no variant", {{"DIFFUSE_MAP", kNoForcedValue}}, "gbuffer", {{"DIFFUSE_MAP", "1"}}, false, ""},
        {"technique case folds", gbufferMaps, "GBuffer", {}, true, "USE_GBUFFER1"},
        {"first sorted useMap rules a define",
         {{"DIFFUSEMAP", 2}, {"MAP", 5}, {"USE_T", kNoForcedValue}},
         "t",
         {{"DIFFUSEMAP_0_CHANNEL", "0"}, {"NORMALMAP_0_MAP", "1"}},
         true,
         "DIFFUSEMAP_0_CHANNEL2NORMALMAP_0_MAP5USE_T1"},
        {"USE_ALPHA rules the technique define",
         {{"USE_ALPHA", 7}, {"USE_ALPHACOLORDEFAULTSHADER", kNoForcedValue}},
         "AlphaColordefaultShader",
         {{"USE_ALPHA", "1"}},
         true,
         "USE_ALPHA7USE_ALPHACOLORDEFAULTSHADER7"},
        {"negative forced value", {{"N", -3}, {"USE_T", kNoForcedValue}}, "t", {{"N", "1"}}, true, "N-3USE_T1"},
    };
    for (const Case& c : cases) {
        // makeVariantKey filters the list in place, so each case works on a copy and the original
        // stays available for the size check below.
        ShaderDefineList defines = c.defines;
        uint32_t key = 0;
        std::string text;
        ASSERT_EQ(makeVariantKey(c.useMaps, c.technique, defines, key, &text), c.made) << c.name;
        // Without a USE_ entry for the technique there is no key, and the define list must keep
        // its size. The key and text checks mean nothing then, hence the continue.
        if (!c.made) {
            EXPECT_EQ(defines.size(), c.defines.size()) << c.name;
            continue;
        }
        EXPECT_EQ(text, c.keyText) << c.name;
        EXPECT_EQ(key, hashString(c.keyText)) << c.name;
        // The joined names and values must equal the key text. If the two differed, variants
        // compiled from different defines could share one key.
        std::string joined;
        for (const ShaderDefine& d : defines)
            joined += d.name + d.value;
        EXPECT_EQ(joined, c.keyText) << c.name << ": the filtered list is what gets compiled";
    }
    // Literal hashes pin the function itself, because the check in the loop uses hashString on
    // both sides and would pass with any hash. Keys are stored in cache files, so a changed hash
    // would no longer find the records of existing files.
    EXPECT_EQ(hashString("DIFFUSE_MAP1SKIN1USE_GBUFFER1"), 0xF9F77B5Fu);
    EXPECT_EQ(hashString("hello"), 0x248BFA47u);
}

// ---- cache file --------------------------------------------------------------

std::string u32(uint32_t v)
{
    // Writes the low byte first: 0x0102 becomes the bytes 02 01 00 00. Building the bytes by hand
    // keeps the expected files independent of the writer under test.
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}
std::string record(uint32_t key, const std::string& bytes)
{
    // Layout of a record: key, length, bytes, closing tag. That is 12 bytes more than the blob, so
    // record(5, "abc") takes 15 bytes.
    return u32(key) + u32(uint32_t(bytes.size())) + bytes + u32(kPrecompiledRecordTag);
}

// The return value and the map are checked separately, since an incomplete file still delivers the
// whole records that stand before the damage.
TEST(ShaderCacheFile, ReadTable)
{
    struct Case {
        const char* name;
        std::string file;
        bool complete;
        std::vector<std::pair<uint32_t, std::string>> expected;
    };
    // record(3, "xy") is 14 bytes, so cutting it to 9 leaves the key, the length and a single blob
    // byte. In the length case, 0xFFFFFFF8 + 8 is 0 in 32 bits, and a bounds check on such a sum
    // would accept the record. A count of 1000 with one record present gives that record but
    // reports the file as incomplete.
    const Case cases[] = {
        {"four zero bytes: empty", u32(0), true, {}},
        {"shorter than four bytes: empty", std::string("\x01\x00", 2), true, {}},
        {"two records", u32(2) + record(5, "abc") + record(3, "xy"), true, {{3, "xy"}, {5, "abc"}}},
        {"last record cut short", u32(2) + record(5, "abc") + record(3, "xy").substr(0, 9), false, {{5, "abc"}}},
        {"header of a record cut short", u32(2) + record(5, "abc") + u32(3), false, {{5, "abc"}}},
        {"duplicate key: first wins", u32(2) + record(5, "first") + record(5, "second"), true, {{5, "first"}}},
        {"length near 2^32 does not wrap", u32(1) + u32(9) + u32(0xFFFFFFF8u) + "abcd", false, {}},
        {"count larger than the records", u32(1000) + record(1, "a"), false, {{1, "a"}}},
        {"empty blob", u32(1) + record(8, ""), true, {{8, ""}}},
    };
    for (const Case& c : cases) {
        CachedBlobMap blobs;
        EXPECT_EQ(readPrecompiledRecords(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), blobs),
                  c.complete)
            << c.name;
        // The sizes must agree before the loop, because the iterator advances once per expected
        // entry and would run past the end of a smaller map.
        ASSERT_EQ(blobs.size(), c.expected.size()) << c.name;
        // The expected pairs are listed by ascending key, the order in which the map is walked.
        // The file with keys 5 and 3 is therefore expected as 3, 5.
        auto it = blobs.begin();
        for (const auto& [key, bytes] : c.expected) {
            EXPECT_EQ(it->first, key) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(it->second.data), it->second.length), bytes) << c.name;
            // Pointing into the file, not copied.
            EXPECT_GE(reinterpret_cast<const char*>(it->second.data), c.file.data()) << c.name;
            ++it;
        }
    }
}

TEST(ShaderCacheFile, WriteThenReadGivesTheRecords)
{
    const std::string a = "blob-a", b = "blob-bb", c;
    // The keys are out of order on purpose: the writer must keep the order it is given. The last
    // record has a null pointer with length 0, which must still produce a full record with an
    // empty blob.
    std::vector<std::pair<uint32_t, CachedBlob>> records = {
        {7, {reinterpret_cast<const uint8_t*>(a.data()), uint32_t(a.size())}},
        {2, {reinterpret_cast<const uint8_t*>(b.data()), uint32_t(b.size())}},
        {9, {nullptr, 0}},
    };
    // The blobs only point at the strings above, so those must live until the file has been built.
    std::string file = buildPrecompiledFile(records);
    EXPECT_EQ(file, u32(3) + record(7, a) + record(2, b) + record(9, c));
    CachedBlobMap back;
    ASSERT_TRUE(readPrecompiledRecords(reinterpret_cast<const uint8_t*>(file.data()), file.size(), back));
    // Checked before the lookups below, because operator[] on a map inserts a missing key and
    // would hide a lost record behind an empty one.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back[7].data), back[7].length), a);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back[2].data), back[2].length), b);
    EXPECT_EQ(back[9].length, 0u);
}

// A damaged cache file read by the load task: one message, naming the file
// and how many records before the damage are kept.
TEST(ShaderCacheFile, DamagedFileIsReportedOnceWithTheRecordsKept)
{
    // The folder has a fixed name, so a run that stopped early may have left it behind.
    // create_directories accepts that, and both files are written anew.
    const std::filesystem::path dir = std::filesystem::path(NIMBRELS_BINARY_DIR) / "shader_damaged_cache";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "fx.fx").string();
    ASSERT_TRUE(platform::writeFileAtomic(path, "technique t {}"));
    // The count says 3, but the third record stops after 9 of its 14 bytes. Two records are whole,
    // which is the number the message has to name.
    ASSERT_TRUE(platform::writeFileAtomic(path + ".precompiled",
                                          u32(3) + record(5, "abc") + record(6, "de") + record(3, "xy").substr(0, 9)));
    Shader shader;
    // The capture has to exist before the task runs, otherwise the warning would be missed.
    platform::LogCapture log;
    TaskLoadShader task(nullptr, path, &shader);
    task.run();
    EXPECT_EQ(shader.cachedBlobCount(), 2u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "WARNING Shader::readPrecompiled -> " + path +
                                  ".precompiled is damaged after its first 2 records: those are kept, the rest is "
                                  "dropped");
    std::filesystem::remove_all(dir);
}

// ---- lookup sequences ----------------------------------------------------------

const char* const kEffectSource = R"FX(
float delta = 1.0;
float3 color;
float4x4 model;
texture2D diffuseTexture;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = model * vec4(p, delta); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(color, 1); } }
technique basicTechnique { pass { vertex = vs; fragment = fs; } }
technique otherTechnique { pass { vertex = vs; fragment = fs; } }
)FX";

// Counts the calls and keeps the defines, but leaves compiling to the real EffectBuilder, so the
// blobs in the cache files are real ones. Effects are created on its own null device and the
// context is ignored, which is why the tests can pass nullptr as the context.
class CountingBuilder : public EffectBuilder {
public:
    bool compile(std::string_view source, const ShaderDefineList& defines, std::string_view fileName,
                 std::vector<uint8_t>& blob, uint32_t& code, std::string& errors) override
    {
        // Counted before the call, so failed attempts count as well. The tests on the retry limit
        // depend on this.
        ++compiles;
        lastDefines = defines;
        return EffectBuilder::compile(source, defines, fileName, blob, code, errors);
    }
    std::unique_ptr<gpu::Effect> create(ContextRender*, const uint8_t* blob, size_t length, std::string& error) override
    {
        ++creates;
        // Each pending failure is used up by one create. With invalidEffects at 1, the effect from
        // the cached blob fails to validate and the one made from the fresh compile passes.
        if (invalidEffects > 0) {
            --invalidEffects;
            device.failNext(gpu::NullFailure::Validate);
        }
        return gpu::Effect::create(&device, blob, length, &error);
    }
    int compiles = 0;
    int creates = 0;
    int invalidEffects = 0; // the next N effects validate no program
    ShaderDefineList lastDefines;
    gpu::NullDevice device{64, 64};
};

// Gives each test its own folder with a valid effect file and installs the counting builder.
// Shaders are locals of the test bodies, so they are gone before TearDown runs and before the
// builder and its device are destroyed.
class ShaderLookup : public ::testing::Test {
public:
    void SetUp() override
    {
        // The process id separates test programs running side by side, and the counter separates
        // the tests within one process, so no test finds the cache file of another.
        static std::atomic<int> counter{0};
        dir = std::filesystem::path(::testing::TempDir()) /
              ("nimbrels_shader_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        path = (dir / "basic.fx").string();
        writeSource(kEffectSource);
        setEffectBuilder(&builder);
        // With an empty sleep function, waits inside FileBuffer cost the tests no time.
        FileBuffer::setSleepFunction([](uint32_t) {});
    }
    void TearDown() override
    {
        // The builder is a member of this fixture and is destroyed after TearDown, so the global
        // pointer to it has to be taken back here.
        setEffectBuilder(nullptr);
        FileBuffer::setSleepFunction(nullptr);
        std::filesystem::remove_all(dir);
    }
    // A failed ASSERT leaves only this function, not the test that called it; gtest also requires
    // the function to return void.
    void writeSource(const std::string& text) { ASSERT_TRUE(platform::writeFileAtomic(path, text)); }
    // What the load task does: source, then the cache file when there is one.
    std::unique_ptr<Shader> load()
    {
        auto shader = std::make_unique<Shader>();
        auto source = std::make_unique<FileBuffer>(path, true);
        if (source->load()) {
            shader->setSource(std::move(source));
            auto cache = std::make_unique<FileBuffer>(path + ".precompiled", true);
            // A cache file that does not exist is the normal first run, so existence is tested
            // before the load is tried.
            if (fileExists(cache->getPath()) && cache->load()) {
                // The file goes to the shader before it is parsed. The records point into its
                // buffer, so the shader must hold that buffer as long as a variant uses one of
                // them.
                shader->setCacheFile(std::move(cache));
                shader->readPrecompiled();
            }
        }
        // These entries decide what the tests can ask for: two techniques, and defines whose name
        // contains DIFFUSEMAP. Anything else is filtered out, or, for a technique, gives no
        // variant.
        shader->addUseMap("USE_BASICTECHNIQUE");
        shader->addUseMap("USE_OTHERTECHNIQUE");
        shader->addUseMap("DIFFUSEMAP");
        shader->setLoaded();
        return shader;
    }
    std::string cacheBytes(const Shader& s)
    {
        std::vector<char> bytes;
        platform::readWholeFile(s.getCachePath(), bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    std::filesystem::file_time_type cacheTime(const Shader& s)
    {
        return std::filesystem::last_write_time(s.getCachePath());
    }

    std::filesystem::path dir;
    std::string path;
    CountingBuilder builder;
    platform::MessageCapture messages;
};

// The two requests differ in an unmatched define and in the case of the technique, yet both lead
// to the key text DIFFUSEMAP_0_MAP1USE_BASICTECHNIQUE1 and so to the same variant.
TEST_F(ShaderLookup, SameRequestTwiceCompilesAndWritesOnce)
{
    auto shader = load();
    InstanceShader* first = nullptr;
    ASSERT_TRUE(shader->getInstanceShaderWithDefines(nullptr, {{"DIFFUSEMAP_0_MAP", "1"}, {"SPECULAR", "1"}}, first,
                                                     "basicTechnique"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(builder.compiles, 1);
    // The two are DIFFUSEMAP_0_MAP and the USE_BASICTECHNIQUE added for the technique.
    EXPECT_EQ(builder.lastDefines.size(), 2u); // SPECULAR is no useMap's
    std::string written = cacheBytes(*shader);
    ASSERT_FALSE(written.empty());
    // With the file deleted, a second write would show by its mere existence, with no need to
    // compare times.
    std::filesystem::remove(shader->getCachePath());

    InstanceShader* second = nullptr;
    ASSERT_TRUE(shader->getInstanceShaderWithDefines(nullptr, {{"DIFFUSEMAP_0_MAP", "1"}}, second, "BASICTECHNIQUE"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(builder.compiles, 1);
    EXPECT_FALSE(std::filesystem::exists(shader->getCachePath())) << "a found variant does not rewrite the file";
    EXPECT_EQ(second->getTechnique(), "basicTechnique"); // the case of the call that made it
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ShaderLookup, SecondRunTakesTheCacheWithoutCompiling)
{
    {
        // The first run lives in its own scope. Its shader is destroyed before the next load, so
        // the second run can get its blobs only from the file.
        auto shader = load();
        InstanceShader* v = nullptr;
        shader->getInstanceShader(nullptr, v, "basicTechnique");
        shader->getInstanceShader(nullptr, v, "otherTechnique");
        ASSERT_EQ(builder.compiles, 2);
    }
    auto shader = load();
    EXPECT_EQ(shader->cachedBlobCount(), 2u);
    InstanceShader* v = nullptr;
    ASSERT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(builder.compiles, 2);
    // The blob lies in the cache file's buffer, which the shader holds, so the variant must not
    // free it.
    EXPECT_FALSE(v->getOwnsBlob());
    // A blob leaves the cached set when a variant takes it: of the two records one remains, and
    // there is one variant.
    EXPECT_EQ(shader->cachedBlobCount(), 1u);
    EXPECT_EQ(shader->variantCount(), 1u);
    // Blobs stay valid after the file on disk is gone.
    std::filesystem::remove(shader->getCachePath());
    InstanceShader* o = nullptr;
    ASSERT_TRUE(shader->getInstanceShader(nullptr, o, "otherTechnique"));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->isTechniqueValid());
    EXPECT_EQ(builder.compiles, 2);
}

TEST_F(ShaderLookup, RewriteOrdersNewVariantsThenUnusedRecords)
{
    // An old file with two records nobody will use, one of them twice.
    const std::string oldA = "old-a", oldB = "old-bb", dup = "second";
    // The lengths 6, 5 and 6 are those of the strings old-bb, old-a and second. The keys are
    // stored in descending order so that the ascending order after the rewrite cannot be a
    // leftover of the input.
    std::string file = buildPrecompiledFile({{0xF0000000u, {reinterpret_cast<const uint8_t*>(oldB.data()), 6}},
                                             {0x10u, {reinterpret_cast<const uint8_t*>(oldA.data()), 5}},
                                             {0x10u, {reinterpret_cast<const uint8_t*>(dup.data()), 6}}});
    ASSERT_TRUE(platform::writeFileAtomic(path + ".precompiled", file));
    auto shader = load();
    InstanceShader* v = nullptr;
    // Neither old key belongs to this variant, so it is compiled and the file is rewritten. The
    // unused records must survive, or asking for one variant would throw away the stored ones of
    // others.
    shader->getInstanceShader(nullptr, v, "basicTechnique");
    ASSERT_NE(v, nullptr);
    std::string written = cacheBytes(*shader);
    CachedBlobMap records;
    ASSERT_TRUE(readPrecompiledRecords(reinterpret_cast<const uint8_t*>(written.data()), written.size(), records));
    // Three records: the new variant, 0x10 once, and 0xF0000000.
    EXPECT_EQ(records.size(), 3u);
    // Order on disk: the new variant first, then the old ones by ascending key.
    uint32_t key = 0;
    ShaderDefineList defines;
    // Computes the key the shader must have used. With no defines, the key text is
    // USE_BASICTECHNIQUE1.
    makeVariantKey(shader->getUseMaps(), "basicTechnique", defines, key);
    // The first record starts after the 4-byte count.
    size_t at = 4;
    auto word = [&](size_t pos) {
        uint32_t v = 0;
        // Copied with memcpy because records are not aligned: the one holding old-a is 17 bytes
        // long, so the next starts at an offset that is no multiple of 4 if this one did.
        std::memcpy(&v, written.data() + pos, 4);
        return v;
    };
    auto keyAt = [&](size_t pos) { return word(pos); };
    auto lengthAt = [&](size_t pos) { return word(pos + 4); };
    EXPECT_EQ(keyAt(at), key);
    // Steps over key, length and tag, 12 bytes together, plus the blob. The blob itself begins 8
    // bytes into the record.
    at += 12 + lengthAt(at);
    EXPECT_EQ(keyAt(at), 0x10u);
    EXPECT_EQ(written.substr(at + 8, lengthAt(at)), oldA) << "the first record of a key wins";
    at += 12 + lengthAt(at);
    EXPECT_EQ(keyAt(at), 0xF0000000u);
    // The last record must end exactly at the end of the file, so nothing trails behind it.
    EXPECT_EQ(at + 12 + lengthAt(at), written.size());
    EXPECT_EQ(word(0), 3u) << "N counts the duplicate key once";
}

// Each case first makes a good cache file, then spoils one thing. The lookup must drop the cached
// blob, compile exactly once more and write the result back.
TEST_F(ShaderLookup, StaleDamagedOrInvalidCachedBlobIsCompiledAgainOnce)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the fixture
        // comes in as an argument.
        void (*spoil)(ShaderLookup&);
    };
    const Case cases[] = {
        {"edited effect file", [](ShaderLookup& t) { t.writeSource(std::string(kEffectSource) + "\n// edited\n"); }},
        {"damaged blob",
         [](ShaderLookup& t) {
             std::vector<char> bytes;
             platform::readWholeFile(t.path + ".precompiled", bytes);
             // The blob starts at byte 12, after the count, key and length. Starting at 30 and
             // stopping 8 bytes before the end leaves those fields and the closing tag intact, so
             // the reader still accepts the record and the damage only shows when the blob is
             // used.
             for (size_t i = 30; i < bytes.size() - 8; i += 3)
                 bytes[i] = char(0xEE);
             platform::writeFileAtomic(t.path + ".precompiled", std::string_view(bytes.data(), bytes.size()));
         }},
        {"does not validate on this device", [](ShaderLookup& t) { t.builder.invalidEffects = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the cache and the source left by the previous case are
        // put back to the starting state.
        std::filesystem::remove(path + ".precompiled");
        writeSource(kEffectSource);
        {
            auto shader = load();
            InstanceShader* v = nullptr;
            shader->getInstanceShader(nullptr, v, "basicTechnique");
            ASSERT_NE(v, nullptr);
        }
        // Must come after the first variant was made: the pending invalid effect of the last case
        // would otherwise hit that one instead of the cached blob.
        c.spoil(*this);
        auto shader = load();
        // In all three cases the file still parses, so the blob is rejected at lookup and not
        // while reading.
        ASSERT_EQ(shader->cachedBlobCount(), 1u);
        // The builder is shared by the cases and its count keeps growing, so only the difference
        // is compared.
        int compilesBefore = builder.compiles;
        platform::LogCapture log;
        InstanceShader* v = nullptr;
        ASSERT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(builder.compiles, compilesBefore + 1);
        // The variant now owns its freshly compiled blob, unlike one served from the cache file.
        EXPECT_TRUE(v->getOwnsBlob());
        EXPECT_TRUE(v->isTechniqueValid());
        EXPECT_EQ(shader->cachedBlobCount(), 0u);
        EXPECT_TRUE(log.contains("dropped"));
        // The rewritten file holds the fresh variant once.
        std::string written = cacheBytes(*shader);
        CachedBlobMap records;
        ASSERT_TRUE(readPrecompiledRecords(reinterpret_cast<const uint8_t*>(written.data()), written.size(), records));
        EXPECT_EQ(records.size(), 1u);
        // The count word must be 1 as well. The length 4 is given because the literal contains
        // zero bytes, which would otherwise end the string after the first character.
        EXPECT_EQ(written.substr(0, 4), std::string("\x01\0\0\0", 4));
        EXPECT_EQ(builder.compiles, compilesBefore + 1);
    }
}

TEST_F(ShaderLookup, BrokenEffectIsRetriedBoundedAndReportedOnce)
{
    writeSource("technique broken {");
    auto shader = load();
    platform::LogCapture log;
    InstanceShader* v = nullptr;
    // The call returns true although there is no variant, so callers have to test the pointer and
    // not the result.
    ASSERT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(builder.compiles, Shader::kCompileAttempts);
    // One message per attempt. The size is asserted first because the next lines index the list.
    ASSERT_EQ(messages.messages().size(), size_t(Shader::kCompileAttempts));
    EXPECT_EQ(messages.messages()[0].caption, "Error compiling effects");
    EXPECT_NE(messages.messages()[0].text.find("basic.fx(1)"), std::string::npos) << messages.messages()[0].text;
    EXPECT_TRUE(log.contains("basic"));
    EXPECT_TRUE(log.contains("basicTechnique"));
    // Asked again: nothing more is compiled, shown or traced.
    size_t lines = log.lines().size();
    ASSERT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(builder.compiles, Shader::kCompileAttempts);
    EXPECT_EQ(log.lines().size(), lines);
    // Failed variants are not written, so a broken effect leaves no cache file.
    EXPECT_FALSE(std::filesystem::exists(shader->getCachePath()));
}

TEST_F(ShaderLookup, FixedOnDiskWhileTheBoxIsUp)
{
    writeSource("technique broken {");
    auto shader = load();
    // The shader already holds the broken text, and the test cannot act during the call, so the
    // fix is saved beforehand. The first attempt uses the text in memory and fails with one
    // message; the second sees the file from disk and succeeds.
    writeSource(kEffectSource); // the author saves a fixed file before pressing OK
    InstanceShader* v = nullptr;
    ASSERT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(builder.compiles, 2);
    EXPECT_EQ(messages.messages().size(), 1u);
}

TEST_F(ShaderLookup, MissingFileAndUnknownTechnique)
{
    std::filesystem::remove(path);
    auto shader = load();
    EXPECT_FALSE(shader->hasSource());
    InstanceShader* v = nullptr;
    // The missing USE_ entry ends the request before the source matters, so not even one compile
    // is tried.
    EXPECT_TRUE(shader->getInstanceShader(nullptr, v, "noSuchTechnique")); // no USE_ entry: nothing at all
    EXPECT_EQ(builder.compiles, 0);
    // This technique has its entry, so the request goes on to compile and uses up all attempts
    // without a file to read.
    EXPECT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(builder.compiles, Shader::kCompileAttempts); // bounded, never spins
}

TEST_F(ShaderLookup, ACacheThatCannotBeWrittenStillGivesTheVariant)
{
    // The folder has something in it, so it cannot be replaced by a file as an empty one might be.
    std::filesystem::create_directories(path + ".precompiled" + "/blocker"); // a folder where the file should go
    auto shader = load();
    platform::LogCapture log;
    InstanceShader* v = nullptr;
    // The cache only saves time: a failed write is logged, and the compiled variant is still
    // handed out.
    ASSERT_TRUE(shader->getInstanceShader(nullptr, v, "basicTechnique"));
    EXPECT_NE(v, nullptr);
    EXPECT_TRUE(log.contains("writePrecompiled"));
    EXPECT_TRUE(std::filesystem::is_directory(path + ".precompiled"));
}

TEST(ShaderName, CutsAtEitherSeparatorAndTheLastDot)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // The cut is made at the last separator of either kind, so mixed\a/b.fx gives b. Only the last
    // dot ends the name, which keeps specular.v2 whole, and an empty path gives the text NULL.
    const Case cases[] = {
        {".\\data\\shaders\\def.fx", "def"},
        {"data/shaders/specular.v2.fx", "specular.v2"},
        {"mixed\\a/b.fx", "b"},
        {"noext", "noext"},
        {"", "NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shader(c.path).getName(), c.name) << c.path;
}

// The order has meaning, since the first matching entry rules a define. Upper case sorts before
// lower case by byte value, and a name before its own extension, so a precedes a_.
TEST(ShaderUseMaps, KeptSortedByteWise)
{
    Shader s("x.fx");
    s.addUseMap("b");
    s.addUseMap("B", 3);
    s.addUseMap("a_");
    s.addUseMap("a");
    std::vector<std::string> names;
    for (const ShaderUseMap& m : s.getUseMaps())
        names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "a_", "b"}));
    // The forced value has to move along with its name when the entry is inserted before b.
    EXPECT_EQ(s.getUseMaps()[0].forceValue, 3);
}

TEST_F(ShaderLookup, ParametersByNameAndTheParameterList)
{
    auto shader = load();
    InstanceShader* v = nullptr;
    shader->getInstanceShader(nullptr, v, "basicTechnique");
    ASSERT_NE(v, nullptr);
    const float color[3] = {0.25f, 0.5f, 0.75f};
    const float delta = 0.125f;
    Matrix model = matrixTranslation(1, 2, 3);
    const float unused = 9;
    // The entries hold pointers to the values, so the variables above must live until the list is
    // applied. The last two must have no effect: one names no parameter, the other has the unknown
    // type 42 and would overwrite delta with 9.
    std::vector<ShaderParameter> list = {
        {kShaderParamVector3, color, "color"},
        {kShaderParamFloat, &delta, "delta"},
        {kShaderParamMatrix, &model, "model"},
        {kShaderParamFloat, &unused, "notInTheEffect"},
        {42, &unused, "delta"},
    };
    applyShaderParameters(list, v);
    gpu::Effect* e = v->getEffect();
    EXPECT_EQ(e->getFloats(e->findParameter("color")), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(e->getFloats(e->findParameter("delta")), (std::vector<float>{0.125f}));
    // Elements 12 to 14 of the matrix hold the translation, so element 12 is the x of 1.
    EXPECT_EQ(e->getFloats(e->findParameter("model"))[12], 1.0f);
    // Setting an unknown name must do nothing, and the valid call after it must still work.
    v->setFloat("missing", 1.0f);
    v->setVector3("color", Vector3(1, 2, 3));
    EXPECT_EQ(e->getFloats(e->findParameter("color")), (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(v->hasParameter("missing"));
    // Declaring a parameter is enough: neither program reads diffuseTexture.
    EXPECT_TRUE(v->hasParameter("diffuseTexture"));
}

} // namespace

TEST_F(ShaderLookup, ATechniqueWithoutItsUseEntryIsReportedOnceWithItsFile)
{
    writeSource("float x;");
    auto shader = load();
    platform::LogCapture trace;
    InstanceShader* v = nullptr;
    // Asked twice, because the complaint has to appear once per technique and not once per
    // request. The USE_ name in it is upper case, while the technique keeps the caller's spelling.
    EXPECT_TRUE(shader->getInstanceShader(nullptr, v, "glowTech"));
    EXPECT_TRUE(shader->getInstanceShader(nullptr, v, "glowTech"));
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(builder.compiles, 0);
    EXPECT_EQ(trace.count("Effect " + path + ": technique glowTech has no useMap \"USE_GLOWTECH\""), 1u);
}
