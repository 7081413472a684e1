#pragma once
// Render records over the recording null device: effects written to a
// scratch folder and loaded into the process-wide cache through their real
// load task, meshes with a chosen subset table, materials and textures that
// upload at once (or not yet).

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "resources/LoadManager.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/frame/RenderObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace frametest {

// A mesh with `subsets` subsets, `uvSets` texture-coordinate sets and the
// given box, without streams (it uploads to nothing); its data have arrived
// unless `arrived` is false, until `arrive`.
class TestMesh : public Mesh {
public:
    explicit TestMesh(uint32_t subsets = 1, uint32_t uvSets = 1, Box box = {{-1, -1, -1}, {1, 1, 1}},
                      bool arrived = true, const std::string& name = "prop")
        : Mesh(name + ".mesh"), table_(subsets)
    {
        setName(name);
        MeshHeader h;
        h.subsetCount = subsets;
        h.uvSetCount = uvSets;
        for (int i = 0; i < 3; ++i) {
            h.boxMin[i] = box.min[i];
            h.boxMax[i] = box.max[i];
        }
        setHeader(h);
        setSubsets(table_.data(), subsets);
        if (arrived)
            setLoaded();
    }
    void arrive() { setLoaded(); }

private:
    std::vector<MeshSubset> table_;
};

// A texture that uploads once it has "arrived"; counts its uploads.
class TestTexture : public InterfaceTexture {
public:
    explicit TestTexture(bool arrived = true) { loaded = arrived; }
    bool upload(ContextRender*) override
    {
        ++uploads;
        if (!loaded)
            return false;
        uploaded = true;
        return true;
    }
    gpu::TextureHandle getTexture() const override { return {}; }
    void arrive() { loaded = true; }
    int uploads = 0;
};

// Techniques of the test effects: each file holds the techniques given.
inline std::string effectSource(const std::vector<std::string>& techniques)
{
    std::string s = R"FX(
float4x4 viewProjection;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
)FX";
    for (const std::string& t : techniques)
        s += "technique " + t + " { pass { vertex = vs; fragment = fs; } }\n";
    return s;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("nimbrels_frame_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        FileBuffer::setSleepFunction([](uint32_t) {});
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null));
    }
    void TearDown() override
    {
        heldTasks_.clear();
        LoadManager::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // An effect cached under `name`, read from `file`.fx with the
    // techniques; every define the builders make reaches its variants.
    // Loaded unless `loaded` is false (its load task then never runs).
    Shader* addEffect(const std::string& name, const std::string& file, const std::vector<std::string>& techniques,
                      bool loaded = true)
    {
        const std::string path = (dir_ / (file + ".fx")).string();
        EXPECT_TRUE(platform::writeFileAtomic(path, effectSource(techniques)));
        LoadManager& cache = LoadManager::getInstance();
        Shader* effect = cache.getShader(nullptr, name, path);
        for (const std::string& t : techniques)
            effect->addUseMap(techniqueUseName(t));
        for (const char* map : {"USE_", "HAS_NORMALS", "NUM_TEX_COORD", "_MAP", "_CHANNEL"})
            effect->addUseMap(map);
        if (loaded)
            runTasks();
        else
            heldTasks_.push_back(cache.getPendingQueue().pop());
        return effect;
    }
    // Finishes the loading of an effect made with `loaded` false.
    void finishHeldTasks()
    {
        for (auto& task : heldTasks_) {
            task->run();
            task->finish();
        }
        heldTasks_.clear();
    }
    void runTasks()
    {
        LoadManager& cache = LoadManager::getInstance();
        while (auto task = cache.getPendingQueue().pop()) {
            task->run();
            task->finish();
        }
    }

    // The effects a scene queue asks for, as the demo names them: the
    // material effect "defaultShader" in "def.fx" with its prefixed
    // relatives, and the fixed passes' effects.
    void addDemoEffects()
    {
        addEffect("defaultShader", "def", {"defaultShader"});
        for (const char* prefix : {"AlphaColor", "AlphaLight", "AlphaDepth", "AlphaNormals", "specular_"})
            addEffect(std::string(prefix) + "def", std::string(prefix) + "def",
                      {std::string(prefix) + "defaultShader"});
        addEffect("depth", "depth", {"depthGlobalTechnique"});
        addEffect("godRaysGlow", "godRaysGlow", {"glowGodRaysTechnique"});
        addEffect("eadge", "eadge", {"eadgeTechnique"});
    }

    // A material of "defaultShader" with a diffuse map on set 0 and the
    // given extra channels.
    Material* makeMaterial(std::vector<int> channels = {})
    {
        auto m = std::make_unique<Material>("defaultShader", "defaultShader");
        m->addMapDefines("diffuseMap_0", 0);
        m->setProperty(kChannelDiffuse, MaterialProperty("diffuse", 1.0f));
        for (int c : channels)
            m->setProperty(c, MaterialProperty(materialChannelPrefix(c), 1.0f));
        materials_.push_back(std::move(m));
        return materials_.back().get();
    }

    TestMesh* makeMesh(uint32_t subsets = 1, uint32_t uvSets = 1, Box box = {{-1, -1, -1}, {1, 1, 1}})
    {
        meshes_.push_back(
            std::make_unique<TestMesh>(subsets, uvSets, box, true, "prop" + std::to_string(meshes_.size())));
        return meshes_.back().get();
    }

    // A record of `slots` slots of the material on a mesh of as many subsets.
    std::unique_ptr<RenderObject> makeProp(Material* material, uint32_t slots = 1)
    {
        auto record = std::make_unique<RenderObject>();
        record->setMesh(makeMesh(slots));
        for (uint32_t i = 0; i < slots; ++i)
            record->setMaterial(RenderObject::kDefaultShaderName, "", material, i, "");
        return record;
    }

    // The defines an entry was built with: the variant's, without the
    // technique's own "USE_" entry the lookup appends.
    static std::vector<std::string> definesOf(const RenderEntry& entry)
    {
        std::vector<std::string> out;
        if (!entry.variant)
            return out;
        const ShaderDefineList& list = entry.variant->getDefines();
        for (size_t i = 0; i + 1 < list.size(); ++i)
            out.push_back(list[i].value == "1" ? list[i].name : list[i].name + "=" + list[i].value);
        return out;
    }

    // The scratch folder of this test.
    const std::filesystem::path& folder() const { return dir_; }

    ContextRender context;
    platform::MessageCapture messages;

private:
    std::filesystem::path dir_;
    std::vector<std::unique_ptr<InterfaceTask>> heldTasks_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<TestMesh>> meshes_;
};

} // namespace frametest
