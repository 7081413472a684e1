// bench_gpu: the cost of the device layer on the GL backend.
//  1. Full-screen quad passes per second through ContextRender::drawScreenQuad
//     into a 1280x720 target, against the same quad drawn with bare GL calls
//     (goal: ratio below 1.1).
//  2. Whole post passes (begin target, clear, quad, end target) per second.
//  3. Instanced quads per second from an instance stream.
// Run headless with SDL_VIDEODRIVER=offscreen. Usage: bench_gpu [passes]

#include "platform/gpu/GLDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/RenderToTexture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace gpu;

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr uint32_t kDefaultPasses = 400;
// Drawn before the clock starts in each round, on both sides, so that first-use costs stay out of
// the comparison.
constexpr uint32_t kWarmupPasses = 20;
constexpr uint32_t kRounds = 5;
constexpr uint32_t kInstances = 20000; // per instanced draw
constexpr uint32_t kInstancedDraws = 20;

// Positions go through unchanged as clip coordinates, so a quad from -1 to 1 fills the target. The
// input names must match those in the attribute list given to createProgram.
const char* kVS = "#version 450 core\nin vec3 position; in vec2 texcoord; out vec2 uv;\n"
                  "void main() { gl_Position = vec4(position, 1.0); uv = texcoord; }\n";
const char* kFS = "#version 450 core\nuniform sampler2D source; in vec2 uv; out vec4 color;\n"
                  "void main() { color = texture(source, uv); }\n";
// The quad is 2 units wide and is scaled to 0.02, which is 12.8 by 7.2 pixels on this target.
// Offsets are 0.01 apart, so neighbours overlap.
const char* kInstVS = "#version 450 core\nin vec3 position; in vec2 offset;\n"
                      "void main() { gl_Position = vec4(position.xy * 0.01 + offset, 0.5, 1.0); }\n";
const char* kInstFS = "#version 450 core\nout vec4 color; void main() { color = vec4(1.0); }\n";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t passes = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : kDefaultPasses;
    ContextRender context;
    std::string error;
    if (!context.createDevice(DeviceWindow{nullptr, kWidth, kHeight, false}, Backend::GL, &error)) {
        std::fprintf(stderr, "bench_gpu: no GL device: %s\n", error.c_str());
        return 1;
    }
    // drawScreenQuad is static and takes no context, so the current one must be set before the
    // first quad.
    ContextRender::setCurrentContext(&context);
    Device& device = *context.getDevice();

    // Source and target have the same size, so a full-screen quad reads about one texel per pixel.
    RenderToTexture source, target;
    source.create(&context, kWidth, kHeight, Format::A8R8G8B8, Format::Unknown, false);
    target.create(&context, kWidth, kHeight, Format::A8R8G8B8, Format::Unknown, false);
    source.fill(&context, 0xFF405060u);
    std::string log;
    const ProgramHandle copy =
        device.createProgram({kVS, kFS, {{"position", usage::kPosition, 0}, {"texcoord", usage::kTexCoord, 0}}}, &log);
    if (!copy) {
        std::fprintf(stderr, "bench_gpu: %s\n", log.c_str());
        return 1;
    }
    RenderState state;
    // With culling and the depth test off, no quad is dropped for its winding or its depth, and
    // every pass shades all the pixels.
    state.cull = CullMode::None;
    state.depthTest = false;
    device.setRenderState(state);
    device.setProgram(copy);
    SamplerState linear; // the same sampling as the bare loop: bilinear, no mips
    linear.mipFilter = Filter::None;
    device.setTexture(0, source.getTexture(), linear);

    // 1. Quads through the layer, into a bound target, against bare GL; the
    // best of several alternating rounds, as the machine is shared.
    double layerSeconds = 1e30, rawSeconds = 1e30;
    for (uint32_t round = 0; round < kRounds; ++round) {
        // Bound anew in each round, since the bare GL loop that ended the previous round draws
        // outside the layer.
        device.setTexture(0, source.getTexture(), linear);
        target.begin(&context);
        for (uint32_t i = 0; i < kWarmupPasses; ++i)
            ContextRender::drawScreenQuad(-1, -1, 1, 1, kWidth, kHeight);
        // Waits until the warm-up quads are done, so they do not run into the timed span. The
        // finish after the loop makes the time cover the drawing itself and not just its
        // submission.
        device.finish();
        auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < passes; ++i)
            ContextRender::drawScreenQuad(-1, -1, 1, 1, kWidth, kHeight);
        device.finish();
        // Each side keeps its own best, so the final ratio may compare times from different
        // rounds.
        layerSeconds = std::min(layerSeconds, secondsSince(start));
        target.end(&context);
        rawSeconds = std::min(rawSeconds, rawFullScreenQuadSeconds(kWidth, kHeight, passes, kWarmupPasses));
    }

    // 2. Whole passes as the post chain runs them.
    device.finish();
    auto start = std::chrono::steady_clock::now();
    // Unlike the first part, begin and end are inside the timed loop, so the cost of switching
    // targets is included.
    for (uint32_t i = 0; i < passes; ++i) {
        target.begin(&context);
        context.clear(0, 1.0f, 0, true, false, false);
        ContextRender::drawScreenQuad(-1, -1, 1, 1, kWidth, kHeight);
        target.end(&context);
    }
    device.finish();
    const double passSeconds = secondsSince(start);

    // 3. Instanced quads.
    const float quad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    // Two triangles that share the edge between corners 1 and 2, both wound the same way.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    std::vector<float> offsets(kInstances * 2);
    for (uint32_t i = 0; i < kInstances; ++i) {
        // A grid of 200 columns by 100 rows, filling the lower half of the target. Instance 450 is
        // column 50, row 2, at (-0.5, -0.98); the row relies on integer division.
        offsets[i * 2] = float(i % 200) / 100.0f - 1.0f;
        offsets[i * 2 + 1] = float(i / 200) / 100.0f - 1.0f;
    }
    BufferHandle vb, ib, inst;
    context.createVertexBuffer(sizeof quad, vb);
    context.createIndexBuffer(sizeof indices, Format::Index16, ib);
    context.createVertexBuffer(uint32_t(offsets.size() * sizeof(float)), inst);
    std::memcpy(device.lock(vb, 0, 0), quad, sizeof quad);
    device.unlock(vb);
    std::memcpy(device.lock(ib, 0, 0), indices, sizeof indices);
    device.unlock(ib);
    std::memcpy(device.lock(inst, 0, 0), offsets.data(), offsets.size() * sizeof(float));
    device.unlock(inst);
    // Stream 0 holds three floats per corner and stream 1 two floats per instance, hence the
    // strides of 12 and 8 below. The offset travels as texture coordinate 1, which must agree with
    // the program's attribute list.
    const VertexElement elements[] = {{0, 0, decltype_::kFloat3, 0, usage::kPosition, 0},
                                      {1, 0, decltype_::kFloat2, 0, usage::kTexCoord, 1},
                                      kDeclEnd};
    const ProgramHandle instProgram = device.createProgram(
        {kInstVS, kInstFS, {{"position", usage::kPosition, 0}, {"offset", usage::kTexCoord, 1}}}, &log);
    target.begin(&context);
    device.setProgram(instProgram);
    context.setVertexDeclaration(context.createVertexDeclaration(elements));
    // The instance count shares a word with the flag on the indexed stream; the 1 on the other
    // stream moves to the next offset after each instance.
    context.setStreamSource(0, vb, 12, kStreamIndexedData | kInstances);
    context.setStreamSource(1, inst, 8, kStreamInstanceData | 1);
    context.setIndices(ib);
    // One untimed draw first, so that the setup done on first use is over before the clock starts.
    context.drawIndexedTriangles(4, 0, 2);
    device.finish();
    start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kInstancedDraws; ++i)
        context.drawIndexedTriangles(4, 0, 2);
    device.finish();
    const double instSeconds = secondsSince(start);
    // Both streams go back to ordinary stepping, or later draws on this context would still be
    // instanced.
    context.resetStreamFrequencies(2);
    target.end(&context);

    std::printf("device: %s, native S3TC %s\n", device.caps().name, device.caps().nativeS3TC ? "yes" : "no");
    // The rates divide passes by seconds, but the ratio divides seconds by seconds: 1.1 means the
    // layer takes 10% longer than bare GL.
    std::printf("full-screen quads %ux%u: layer %.1f/s, bare GL %.1f/s, ratio %.3f (goal < 1.1)\n", kWidth, kHeight,
                passes / layerSeconds, passes / rawSeconds, layerSeconds / rawSeconds);
    std::printf("whole post passes (begin, clear, quad, end): %.1f/s\n", passes / passSeconds);
    // Counts quads and not triangles: 20 draws of 20000 make 400000 quads.
    std::printf("instanced quads: %.0f/s (%u draws of %u)\n", double(kInstancedDraws) * kInstances / instSeconds,
                kInstancedDraws, kInstances);
    return 0;
}
