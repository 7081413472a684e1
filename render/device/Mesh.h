#pragma once
// Drawable geometry: named vertex streams and an index stream (views into
// the ".mesh" file bytes, which the mesh owns), the subset table and the
// triangle positions the collision shapes are built from.
// An event sender: "eventLoaded" goes out, latched, when the load task
// finishes on the main thread, also after a failed read (then without data,
// so it draws nothing and gives no triangles). Owned by `LoadManager`. The
// loader thread fills it before it is marked loaded; main thread afterwards.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/SenderEvents.h"
#include "platform/math/Math3D.h"
#include "render/device/ArrayBuffer.h"
#include "render/device/MeshHeader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ContextRender;

class Mesh : public SenderEvents {
public:
    // The event a mesh sends once its data have arrived.
    static constexpr const char* kEventLoaded = "eventLoaded";
    // The vertex stream of a mesh file.
    static constexpr const char* kVertexStream = "Vertices";

    Mesh() = default;
    explicit Mesh(std::string path) : path(std::move(path)) {}
    ~Mesh() override = default;

    const std::string& getName() const { return name; }
    void setName(std::string n) { name = std::move(n); }
    const std::string& getPath() const { return path; }

    bool isLoaded() const { return loaded; }
    // Marks the data complete and sends "eventLoaded" (main thread).
    void setLoaded();

    // Makes the device objects once the data are in; false before that.
    virtual bool upload(ContextRender* context);
    bool isUploaded() const { return uploaded; }

    // Takes the bytes of a ".mesh" file and points the mesh into them; false
    // (and the mesh left empty) for a header or sizes that do not fit the
    // file. Loader thread, before `setLoaded`.
    bool readFile(std::unique_ptr<FileBuffer> file);

    // Adds a stream under the name; the first stream of a name stays.
    void addVertexStream(const std::string& streamName, std::unique_ptr<ArrayBuffer> stream);
    // Null until the mesh is loaded, or when it has no such stream.
    ArrayBuffer* getVertexStream(const std::string& streamName) const;
    ArrayBuffer* getIndexStream() const { return loaded ? indexStream.get() : nullptr; }
    const std::map<std::string, std::unique_ptr<ArrayBuffer>>& getStreams() const { return streams; }

    bool hasData() const { return fileBuffer != nullptr; }
    const MeshHeader& getHeader() const { return header; }
    uint32_t getSubsetCount() const { return subsetCount; }
    MeshSubset getSubset(uint32_t i) const;
    const char* getVertexData() const { return vertices; }
    const char* getIndexData() const { return indices; }
    uint32_t getIndex(uint32_t i) const;

    // Fills the triangle positions once (three per triangle, in index order)
    // when the list is still empty and the mesh has indices. Triangles with an
    // index beyond the vertex count are left out (and traced).
    void buildTriangleList();
    const std::vector<Vector3>& getTrianglePositions() const { return trianglePositions; }

protected:
    std::string name;
    std::string path;
    std::map<std::string, std::unique_ptr<ArrayBuffer>> streams; // by name, byte order
    std::unique_ptr<ArrayBuffer> indexStream;                    // null when unindexed
    std::unique_ptr<FileBuffer> fileBuffer;                      // the streams point into it
    MeshHeader header;
    const char* subsets = nullptr;
    uint32_t subsetCount = 0;
    const char* vertices = nullptr;
    const char* indices = nullptr;
    std::vector<Vector3> trianglePositions;
    bool loaded = false;
    bool uploaded = false;
};
