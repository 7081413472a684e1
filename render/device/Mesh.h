#pragma once
// Drawable geometry: named vertex streams and an optional index stream (for
// a ".mesh" file, views into the file bytes, which the mesh owns), the
// subset table, the device buffers made from them, and the triangle
// positions the collision shapes are built from.
// An event sender: "eventLoaded" goes out, latched, when the load task
// finishes on the main thread, also after a failed read; such a mesh has no
// data, uploads to nothing and draws nothing. Owned by `LoadManager` (file
// meshes) or by its creator (meshes built in memory). The loader thread
// fills a file mesh before it is marked loaded; everything else, every
// device call included, runs on the main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/SenderEvents.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/math/Math3D.h"
#include "render/device/ArrayBuffer.h"
#include "render/device/MeshHeader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ContextRender;
namespace gpu {
class Device;
}

class Mesh : public SenderEvents {
public:
    // The event a mesh sends once its data have arrived.
    static constexpr const char* kEventLoaded = "eventLoaded";
    // The vertex stream of a mesh file; it gives the draw counts.
    static constexpr const char* kVertexStream = "Vertices";

    // One vertex buffer on the device and how it is bound.
    struct DeviceStream {
        gpu::BufferHandle buffer;
        uint32_t number = 0;    // stream-source slot
        uint32_t frequency = 0; // stream-source frequency, 0 for none (gpu::kStream...)
        uint32_t stride = 0;    // bytes per element
    };

    Mesh() = default;
    explicit Mesh(std::string path) : path_(std::move(path)) { }
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The file a cached mesh was read from (empty for meshes built in memory).
    const std::string& getPath() const { return path_; }

    bool isLoaded() const { return loaded_; }
    // Marks the data complete and sends "eventLoaded" (main thread).
    void setLoaded();

    // Takes the bytes of a ".mesh" file and points the mesh into them (header,
    // subsets, "Vertices" and index streams). False, with the mesh left empty
    // and the reason in `reason`, for a file that `checkMeshFile` rejects.
    // Loader thread, before `setLoaded`.
    bool readFile(std::unique_ptr<FileBuffer> file, const char** reason = nullptr);

    // Adds a stream under the name; the first stream of a name stays.
    void addVertexStream(const std::string& streamName, std::unique_ptr<ArrayBuffer> stream);
    // Null until the mesh is loaded, or when it has no such stream.
    ArrayBuffer* getVertexStream(const std::string& streamName) const;
    const std::map<std::string, std::unique_ptr<ArrayBuffer>>& getStreams() const { return streams_; }
    void setIndexStream(std::unique_ptr<ArrayBuffer> stream) { indexStream_ = std::move(stream); }
    ArrayBuffer* getIndexStream() const { return loaded_ ? indexStream_.get() : nullptr; }

    // The subset table: records the caller keeps alive as long as the mesh
    // (a file mesh points into its own bytes).
    void setSubsets(const MeshSubset* table, uint32_t count);
    uint32_t getSubsetCount() const { return subsetCount_; }
    // A copy of subset i; an empty record past the table.
    MeshSubset getSubset(uint32_t i) const;

    void setHeader(const MeshHeader& header) { header_ = header; }
    const MeshHeader& getHeader() const { return header_; }
    void setFileBuffer(std::unique_ptr<FileBuffer> file) { fileBuffer_ = std::move(file); }
    // True when the mesh holds any stream (a failed load leaves none).
    bool hasData() const { return !streams_.empty(); }

    // Fills the triangle positions once (three per triangle, in index order)
    // when the list is still empty and the mesh has indices and "Vertices".
    void buildTriangleList();
    const std::vector<Vector3>& getTrianglePositions() const { return trianglePositions_; }

    // --- device half (main thread) ---
    // Not loaded: false. Already uploaded: true. Else makes the declaration
    // (streams numbered 0, 1, ... in name order), one vertex buffer per
    // stream ("Vertices" gives the counts), the index buffer (16-bit for
    // 2-byte indices), copies the bytes once, and is true. A mesh without
    // data uploads to nothing and draws nothing.
    virtual bool upload(ContextRender* context);
    // Back to the loaded state: every device object released.
    virtual void release();
    // Sets the declaration, every stream (with its frequency when set) and
    // the indices.
    virtual void bind(ContextRender* context);

    // The whole mesh as a triangle list, indexed or not. Bind first.
    void drawAll(ContextRender* context) const;
    // One subset's index range. Bind first.
    void drawSubset(uint32_t i, ContextRender* context) const;
    // Binds, then draws every subset in table order.
    void drawAllSubsets(ContextRender* context);
    // Every stream this mesh binds back to frequency 1 (after instanced draws).
    void resetStreamFrequencies(ContextRender* context) const;

    bool isUploaded() const { return uploaded_; }
    uint32_t getVertexCount() const { return vertexCount_; }
    uint32_t getTriangleCount() const { return triangleCount_; }
    const DeviceStream* getDeviceStream(const std::string& streamName) const;
    gpu::BufferHandle getIndexBuffer() const { return indexBuffer_; }
    gpu::DeclarationHandle getDeclaration() const { return declaration_; }

protected:
    // Hooks for instanced meshes: extra elements on the stream after the
    // mesh's own, buffers made between the streams and the indices, the
    // extra stream bound between them.
    virtual const ArrayBuffer* getExtraStream() const { return nullptr; }
    virtual void uploadExtraStream(ContextRender&) { }
    virtual void bindExtraStream(ContextRender&) { }

    // The number of the stream after the mesh's own.
    uint32_t nextStreamNumber() const { return uint32_t(streams_.size()); }
    DeviceStream* getVertexDeviceStream() { return vertexDeviceStream_; }
    // Makes the declaration of the streams plus the extra stream.
    void createDeclaration(ContextRender& context);
    void releaseDeclaration();
    // A vertex buffer of the stream's bytes, copied once; null when the device
    // refuses it or the stream is empty.
    static gpu::BufferHandle createFilledBuffer(ContextRender& context, const ArrayBuffer& stream);
    void releaseBuffer(gpu::BufferHandle& buffer);

    std::weak_ptr<gpu::Device> device_; // set by the upload; expires with the device

private:
    bool drawable() const;
    // Checks the counts against the buffers once after an upload.
    void settleDrawable();

    std::string name_;
    std::string path_;
    std::map<std::string, std::unique_ptr<ArrayBuffer>> streams_; // by name, byte order
    std::unique_ptr<ArrayBuffer> indexStream_;                    // null when unindexed
    std::unique_ptr<FileBuffer> fileBuffer_;                      // the streams point into it
    MeshHeader header_;
    const char* subsets_ = nullptr;
    uint32_t subsetCount_ = 0;
    std::vector<Vector3> trianglePositions_;
    bool loaded_ = false;

    uint32_t triangleCount_ = 0;
    uint32_t vertexCount_ = 0;
    gpu::BufferHandle indexBuffer_;
    gpu::DeclarationHandle declaration_;
    std::map<std::string, DeviceStream> deviceStreams_;
    DeviceStream* vertexDeviceStream_ = nullptr; // the "Vertices" record
    bool uploaded_ = false;
    bool drawable_ = false; // uploaded with every buffer and counts that fit
};
