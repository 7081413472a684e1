#pragma once
// A test fixture that draws on the OpenGL device (SDL offscreen + Mesa) into
// a square colour target with depth, and reads the pixels back.

#include "platform/gpu/Device.h"
#include "render/device/ContextRender.h"
#include "render/device/RenderToTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class GLDrawTest : public ::testing::Test {
public:
    static constexpr uint32_t kClearColour = 0xFF000000u;

protected:
    explicit GLDrawTest(uint32_t size) : size_(size) { }

    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, size_, size_, false}, gpu::Backend::GL, &error))
            << error;
        device = context.getDevice();
        target.create(&context, size_, size_, gpu::Format::A8R8G8B8, gpu::Format::D24S8, false);
    }

    gpu::ProgramHandle program(const char* vs, const char* fs, std::vector<gpu::ProgramDesc::Input> inputs)
    {
        std::string log;
        gpu::ProgramHandle p = device->createProgram({vs, fs, std::move(inputs)}, &log);
        EXPECT_TRUE(p) << log;
        return p;
    }

    // Draws into the cleared target with the device's default state and
    // reads it back, row 0 at the top.
    std::vector<uint32_t> drawn(const std::function<void()>& draw)
    {
        target.begin(&context);
        context.clear(kClearColour, 1.0f, 0, true, true, true);
        device->applyDefaultState();
        draw();
        target.end(&context);
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->readSurface(target.getSurface(), pixels, w, h));
        return pixels;
    }

    ContextRender context;
    gpu::Device* device = nullptr;
    RenderToTexture target;

private:
    uint32_t size_;
};

} // namespace testsupport
