#pragma once
// The screen effects over the recording null device: the game's own effect
// files (data/shaders) read through shaders.xml and the real load tasks, a
// renderer whose upload step serves the effects' requests, and the two
// screen targets the post chain draws between. Each test runs in a fresh
// folder holding a copy of the data it needs.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/RenderToTexture.h"
#include "render/frame/Render.h"
#include "render/frame/NodeSceneRender.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace screentest {

class ScreenRender : public Render {
public:
    ScreenRender(uint32_t w, uint32_t h) : Render(w, h) { }
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection&) override { return nullptr; }
    void addRenderObject(RenderObject*) override { }
    void removeRenderObject(RenderObject*) override { }
};

// A picture that is uploaded (with a device texture of its own) or not yet.
class Picture : public InterfaceTexture {
public:
    explicit Picture(gpu::TextureHandle texture = {}, bool ready = true) : texture_(texture)
    {
        loaded = ready;
        uploaded = ready;
    }
    bool upload(ContextRender*) override
    {
        if (loaded)
            uploaded = true;
        return uploaded;
    }
    gpu::TextureHandle getTexture() const override { return texture_; }
    void arrive() { loaded = true; }

private:
    gpu::TextureHandle texture_;
};

class ScreenTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 320;
    static constexpr uint32_t kHeight = 180;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        folder_ = std::make_unique<testsupport::TempFolder>("nimbrels_screen", true);
        fs::create_directories("data");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        FileBuffer::setSleepFunction([](uint32_t) {});
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kWidth, kHeight, false}, gpu::Backend::Null));
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        runTasks();
        render = std::make_unique<ScreenRender>(kWidth, kHeight);
        render->init(&context);
        source.create(&context, kWidth, kHeight, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false);
    }
    void TearDown() override
    {
        render.reset();
        LoadManager::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
        folder_.reset();
    }

    static void runTasks()
    {
        LoadManager& cache = LoadManager::getInstance();
        while (auto task = cache.getPendingQueue().pop()) {
            task->run();
            task->finish();
        }
    }

    gpu::NullDevice& device() { return *static_cast<gpu::NullDevice*>(context.getDevice()); }

    // The unit square onto the screen, y down (the renderer's matrix for the chain).
    static Matrix chainMatrix() { return matrixOrthoOffCenterRH(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f); }

    // Runs the effect's drawing for one frame on a clean record.
    void drawOnce(Effect& effect, float alpha)
    {
        device().clearCalls();
        effect.render(&context, alpha, chainMatrix(), &source, float(kWidth), float(kHeight));
    }
    std::vector<gpu::NullCall> draws() const
    {
        auto* d = static_cast<gpu::NullDevice*>(context.getDevice());
        std::vector<gpu::NullCall> all = d->callsOf(gpu::NullOp::DrawUP);
        return all;
    }
    // The last value of a float parameter (or the first of a vector) of the
    // program that drew.
    std::vector<float> floats(uint32_t program, const std::string& name)
    {
        const std::vector<uint8_t> bytes = device().uniformValue(gpu::ProgramHandle{program}, name);
        std::vector<float> out(bytes.size() / sizeof(float));
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }
    int intValue(uint32_t program, const std::string& name)
    {
        const std::vector<uint8_t> bytes = device().uniformValue(gpu::ProgramHandle{program}, name);
        int v = -12345;
        if (bytes.size() >= sizeof(int))
            std::memcpy(&v, bytes.data(), sizeof(int));
        return v;
    }
    // Serves the queued requests.
    void serve() { render->uploadPending(); }

    std::unique_ptr<testsupport::TempFolder> folder_;
    ContextRender context;
    std::unique_ptr<ScreenRender> render;
    RenderToTexture source;
};

} // namespace screentest
