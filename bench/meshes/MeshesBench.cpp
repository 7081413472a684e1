// Loads 200 generated meshes of 50,176 vertices each through the loader
// thread (file check, in-place streams, triangle list) and uploads them on
// the null device, against reading the same files raw and copying their
// vertex and index bytes once into null-device buffers. Both sides work in
// batches of 20 meshes, freed after each batch. Prints the time ratio
// (goal: below 1.3), and for comparison the same files loaded as collision
// meshes, which also build their triangle lists.
//
// Usage: bench_meshes [folder]   (default: a scratch folder in /tmp)

#include "engine/loading/FileBuffer.h"
#include "engine/loading/FileDataSaver.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadsManager.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/Mesh.h"
#include "render/device/MeshWriter.h"
#include "tools/MeshShapes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 20;      // distinct files, one batch
constexpr int kBatches = 10;    // 200 meshes in all
constexpr int kGridCells = 223; // 224 x 224 = 50,176 vertices
constexpr int kRounds = 3;      // best of

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> makeFiles(const std::filesystem::path& folder, uint64_t& fileBytes)
{
    std::filesystem::create_directories(folder);
    const MeshFileContent content = meshgen::toFileContent(meshgen::plane(100.0f, kGridCells));
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = (folder / ("grid" + std::to_string(i) + ".mesh")).string();
        FileDataSaver saver(path);
        if (!writeMeshFile(content, saver) || !saver.close())
            std::fprintf(stderr, "bench_meshes: can not write %s\n", path.c_str());
        paths.push_back(path);
    }
    fileBytes = std::filesystem::file_size(paths[0]);
    return paths;
}

// Raw bytes, the sizes taken from the header, one copy into each buffer.
double rawCopies(const std::vector<std::string>& paths, ContextRender& context, uint64_t& uploaded)
{
    gpu::Device& device = *context.getDevice();
    uploaded = 0;
    const auto start = Clock::now();
    for (int batch = 0; batch < kBatches; ++batch) {
        std::vector<std::unique_ptr<FileBuffer>> files;
        std::vector<gpu::BufferHandle> buffers;
        for (const std::string& path : paths) {
            files.push_back(std::make_unique<FileBuffer>(path));
            FileBuffer& file = *files.back();
            if (!file.load())
                continue;
            MeshHeader h;
            std::memcpy(&h, file.getData(), sizeof h);
            const size_t verticesAt = sizeof h + size_t(h.subsetCount) * sizeof(MeshSubset);
            const uint32_t vertexBytes = h.vertexCount * h.stride, indexBytes = h.indexCount * h.indexSize;
            const gpu::BufferHandle vb = device.createVertexBuffer(vertexBytes);
            const gpu::BufferHandle ib = device.createIndexBuffer(indexBytes, gpu::Format::Index16);
            std::memcpy(device.lock(vb, 0, vertexBytes), file.getData() + verticesAt, vertexBytes);
            device.unlock(vb);
            std::memcpy(device.lock(ib, 0, indexBytes), file.getData() + verticesAt + vertexBytes, indexBytes);
            device.unlock(ib);
            buffers.push_back(vb);
            buffers.push_back(ib);
            uploaded += vertexBytes + indexBytes;
        }
        for (gpu::BufferHandle b : buffers)
            device.releaseBuffer(b);
    }
    return msSince(start);
}

// Each batch from a fresh cache: the loader thread reads and checks the
// files, the main thread completes the tasks and uploads each mesh as soon
// as it has loaded.
double throughLoader(const std::vector<std::string>& paths, ContextRender& context, uint64_t& uploaded,
                     bool collisionOnly = false)
{
    TaskQueue pending, finished;
    ThreadsManager loader(pending, finished);
    loader.createThreads();
    loader.startThreads();
    uploaded = 0;
    const auto start = Clock::now();
    for (int batch = 0; batch < kBatches; ++batch) {
        LoadManager cache(pending, finished);
        LoaderCounter owner;
        std::vector<Mesh*> meshes;
        for (const std::string& path : paths)
            meshes.push_back(cache.getMesh(path, &owner, collisionOnly));
        size_t next = 0;
        while (next < meshes.size()) {
            cache.processFinishedTasks();
            bool progressed = false;
            while (next < meshes.size() && meshes[next]->isLoaded()) {
                meshes[next]->upload(&context);
                uploaded += meshes[next]->getVertexStream(Mesh::kVertexStream)->byteSize() +
                            meshes[next]->getIndexStream()->byteSize();
                ++next;
                progressed = true;
            }
            if (!progressed)
                std::this_thread::yield();
        }
    }
    const double ms = msSince(start);
    loader.deleteThreads();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "nimbrels_bench_meshes";
    uint64_t fileBytes = 0;
    const std::vector<std::string> paths = makeFiles(folder, fileBytes);
    std::printf("bench_meshes: %d meshes of %d vertices (%.1f MB each) in batches of %d, best of %d\n",
                kFiles * kBatches, (kGridCells + 1) * (kGridCells + 1), double(fileBytes) / (1024.0 * 1024.0), kFiles,
                kRounds);
    ContextRender context;
    if (!context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null)) {
        std::fprintf(stderr, "bench_meshes: no null device\n");
        return 1;
    }
    uint64_t rawBytes = 0, loaderBytes = 0;
    rawCopies(paths, context, rawBytes); // warm the page cache and the allocator
    throughLoader(paths, context, loaderBytes);
    double bestRaw = 1e30, bestLoader = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        bestRaw = std::min(bestRaw, rawCopies(paths, context, rawBytes));
        bestLoader = std::min(bestLoader, throughLoader(paths, context, loaderBytes));
    }
    std::printf("raw read + one copy %9.2f ms   loader + upload %9.2f ms   ratio %.3f (goal < 1.3)%s\n", bestRaw,
                bestLoader, bestLoader / bestRaw, rawBytes == loaderBytes ? "" : "  (BYTE COUNTS DIFFER)");
    double bestCollision = 1e30;
    for (int r = 0; r < kRounds; ++r)
        bestCollision = std::min(bestCollision, throughLoader(paths, context, loaderBytes, true));
    std::printf("as collision meshes, with triangle lists: %9.2f ms   ratio %.3f\n", bestCollision,
                bestCollision / bestRaw);
    std::filesystem::remove_all(folder);
    return 0;
}
