/*
 * Holds a mesh's vertex and index data in memory and copies it into device buffers for drawing.
 * readFile or addVertexStream supplies the data, setLoaded opens it for use, upload creates the
 * declaration and buffers, and bind must come before drawAll or drawSubset; drawAllSubsets binds
 * for itself. Stream numbers follow the iteration order of streams_, and the declaration and the
 * buffers have to agree on them. upload also settles whether the counts and buffers allow a draw,
 * and the draw calls do nothing when they don't.
 */
#include "render/device/Mesh.h"

#include "platform/core/Log.h"
#include "render/device/ContextRender.h"

#include <cstring>

Mesh::~Mesh() { release(); }

void Mesh::setLoaded()
{
    loaded_ = true;
    sendLatchedEvent(kEventLoaded);
}

bool Mesh::readFile(std::unique_ptr<FileBuffer> file, const char** reason)
{
    MeshFileLayout layout;
    // The tests run in this order because the last one reads through file. Nothing in the mesh
    // changes until they pass, so a refused file leaves it as it was.
    const char* fault = !file       ? "no file"
                        : hasData() ? "the mesh already holds data"
                                    : checkMeshFile(file->getData(), file->getSize(), layout);
    if (fault) {
        if (reason)
            *reason = fault;
        return false;
    }
    const MeshHeader& h = layout.header;
    char* base = file->getData();
    header_ = h;
    subsets_ = base + layout.subsetsAt;
    subsetCount_ = h.subsetCount;
    auto vertices = std::make_unique<ArrayBufferGeneric>(base + layout.verticesAt, h.stride, h.vertexCount,
                                                         kArrayKindVertex, h.triangleCount);
    buildMeshDeclaration(*vertices, h);
    addVertexStream(kVertexStream, std::move(vertices));
    indexStream_ = std::make_unique<ArrayBufferGeneric>(base + layout.indicesAt, h.indexSize, h.indexCount,
                                                        kArrayKindIndex, h.triangleCount);
    // subsets_ points into these bytes, so the file is kept with the mesh. Moving the unique_ptr
    // passes on ownership without moving the buffer object, so the pointers taken from base stay
    // good.
    fileBuffer_ = std::move(file);
    return true;
}

void Mesh::addVertexStream(const std::string& streamName, std::unique_ptr<ArrayBuffer> stream)
{
    // A name already present keeps its first stream, and the second one is destroyed on return. A
    // null stream is ignored, which lets the loops over streams_ dereference each entry.
    if (stream)
        streams_.try_emplace(streamName, std::move(stream));
}

ArrayBuffer* Mesh::getVertexStream(const std::string& streamName) const
{
    if (!loaded_)
        return nullptr;
    auto it = streams_.find(streamName);
    return it == streams_.end() ? nullptr : it->second.get();
}

void Mesh::setSubsets(const MeshSubset* table, uint32_t count)
{
    // The table isn't copied, so the caller must keep it alive while the mesh uses it.
    subsets_ = reinterpret_cast<const char*>(table);
    subsetCount_ = table ? count : 0;
}

MeshSubset Mesh::getSubset(uint32_t i) const
{
    MeshSubset s;
    // Copied bytewise because the table may sit at any offset in the file, where a direct read
    // could be misaligned. An index past the end gives a default MeshSubset.
    if (subsets_ && i < subsetCount_)
        std::memcpy(&s, subsets_ + size_t(i) * sizeof(MeshSubset), sizeof s);
    return s;
}

void Mesh::buildTriangleList()
{
    if (!trianglePositions_.empty() || !indexStream_)
        return;
    auto vertices = streams_.find(kVertexStream);
    if (vertices == streams_.end())
        return;
    const uint32_t skipped = appendTrianglePositions(*vertices->second, *indexStream_, trianglePositions_);
    if (skipped)
        debugLog("ERROR Mesh::buildTriangleList -> %s: %u triangles name vertices past the last, left out",
                 path_.c_str(), skipped);
}

// --- device half ---------------------------------------------------------------

gpu::BufferHandle Mesh::createFilledBuffer(ContextRender& context, const ArrayBuffer& stream)
{
    gpu::BufferHandle buffer;
    const uint32_t bytes = stream.byteSize();
    if (bytes == 0 || !stream.data() || !context.createVertexBuffer(bytes, buffer))
        return {};
    // A refused lock leaves the buffer unfilled rather than writing through null.
    if (void* at = context.getDevice()->lock(buffer, 0, bytes)) {
        std::memcpy(at, stream.data(), bytes);
        context.getDevice()->unlock(buffer);
    }
    return buffer;
}

void Mesh::createDeclaration(ContextRender& context)
{
    std::vector<gpu::VertexElement> elements;
    uint32_t number = 0;
    for (const auto& [streamName, stream] : streams_) {
        for (gpu::VertexElement e : stream->elements) {
            e.stream = static_cast<uint16_t>(number);
            elements.push_back(e);
        }
        ++number;
    }
    // The extra stream takes the number after the named ones: with two of those at 0 and 1, it
    // gets 2.
    if (const ArrayBuffer* extra = getExtraStream())
        for (gpu::VertexElement e : extra->elements) {
            e.stream = static_cast<uint16_t>(number);
            elements.push_back(e);
        }
    elements.push_back(gpu::kDeclEnd);
    declaration_ = context.createVertexDeclaration(elements);
}

bool Mesh::upload(ContextRender* context)
{
    if (!loaded_)
        return false;
    if (uploaded_)
        return true;
    if (!context || !context->isOpen())
        return false;
    device_ = context->deviceLink();
    createDeclaration(*context);

    uint32_t number = 0;
    for (const auto& [streamName, stream] : streams_) {
        DeviceStream record;
        record.buffer = createFilledBuffer(*context, *stream);
        record.number = number++;
        record.frequency = stream->frequency;
        record.stride = stream->elementSize();
        // vertexDeviceStream_ has to point at the stored record, since the local one ends with
        // this iteration.
        DeviceStream& placed = deviceStreams_[streamName] = record;
        if (streamName == kVertexStream) {
            vertexCount_ = stream->count();
            triangleCount_ = stream->primitiveCount();
            vertexDeviceStream_ = &placed;
        }
    }
    uploadExtraStream(*context);

    if (indexStream_) {
        // With indices, their triangle count replaces the one taken from the vertex stream.
        triangleCount_ = indexStream_->primitiveCount();
        const uint32_t bytes = indexStream_->byteSize();
        const gpu::Format format = indexStream_->elementSize() == 2 ? gpu::Format::Index16 : gpu::Format::Index32;
        if (bytes > 0 && indexStream_->data() && context->createIndexBuffer(bytes, format, indexBuffer_)) {
            if (void* at = context->getDevice()->lock(indexBuffer_, 0, bytes)) {
                std::memcpy(at, indexStream_->data(), bytes);
                context->getDevice()->unlock(indexBuffer_);
            }
        }
    }
    // Set even if a buffer could not be made, so later calls don't try again; settleDrawable then
    // keeps such a mesh from being drawn.
    uploaded_ = true;
    settleDrawable();
    return true;
}

void Mesh::settleDrawable()
{
    drawable_ = false;
    if (!declaration_ || !vertexDeviceStream_ || vertexCount_ == 0 || triangleCount_ == 0)
        return;
    for (const auto& [streamName, record] : deviceStreams_)
        if (!record.buffer)
            return;
    // Widened before multiplying: 1431655766 triangles times 3 would wrap to 2 in 32 bits and pass
    // the checks below. Twelve triangles need 36 indices, or 36 vertices without an index stream.
    const uint64_t corners = uint64_t(triangleCount_) * 3;
    if (indexStream_) {
        if (!indexBuffer_ || corners > indexStream_->count())
            return;
    } else if (corners > vertexCount_) {
        return;
    }
    drawable_ = true;
}

void Mesh::releaseBuffer(gpu::BufferHandle& buffer)
{
    if (auto device = device_.lock())
        device->releaseBuffer(buffer);
    buffer = {};
}

void Mesh::releaseDeclaration()
{
    if (auto device = device_.lock())
        device->releaseVertexDeclaration(declaration_);
    declaration_ = {};
}

// Gives back the device objects but leaves loaded_ and streams_ alone, so upload can build them
// again. vertexDeviceStream_ points into deviceStreams_ and is cleared along with it.
void Mesh::release()
{
    for (auto& [streamName, record] : deviceStreams_)
        releaseBuffer(record.buffer);
    deviceStreams_.clear();
    vertexDeviceStream_ = nullptr;
    releaseBuffer(indexBuffer_);
    releaseDeclaration();
    uploaded_ = false;
    drawable_ = false;
}

void Mesh::bind(ContextRender* context)
{
    if (!context || !uploaded_)
        return;
    context->setVertexDeclaration(declaration_);
    for (const auto& [streamName, record] : deviceStreams_)
        context->setStreamSource(record.number, record.buffer, record.stride, record.frequency);
    bindExtraStream(*context);
    if (indexStream_)
        context->setIndices(indexBuffer_);
}

const Mesh::DeviceStream* Mesh::getDeviceStream(const std::string& streamName) const
{
    auto it = deviceStreams_.find(streamName);
    return it == deviceStreams_.end() ? nullptr : &it->second;
}

bool Mesh::drawable() const
{
    // This test also guards the dereference below: settleDrawable sets drawable_ only when
    // vertexDeviceStream_ is non-null.
    if (!drawable_)
        return false;
    // An instanced draw of no instances draws nothing.
    const uint32_t frequency = vertexDeviceStream_->frequency;
    return !(frequency & gpu::kStreamIndexedData) || (frequency & gpu::kStreamCountMask) != 0;
}

void Mesh::drawAll(ContextRender* context) const
{
    if (!context || !drawable())
        return;
    if (indexStream_)
        context->drawIndexedTriangles(vertexCount_, 0, triangleCount_);
    else
        context->drawTriangles(triangleCount_);
}

void Mesh::drawSubset(uint32_t i, ContextRender* context) const
{
    if (!context || !indexStream_ || i >= subsetCount_ || !drawable())
        return;
    const MeshSubset subset = getSubset(i);
    // Summed in 64 bits so large values can't wrap. A subset of 4 triangles from index 30 needs 42
    // indices and is skipped if the stream has 36.
    if (uint64_t(subset.firstIndex) + uint64_t(subset.triangleCount) * 3 > indexStream_->count())
        return;
    context->drawIndexedTriangles(vertexCount_, subset.firstIndex, subset.triangleCount);
}

void Mesh::drawAllSubsets(ContextRender* context)
{
    bind(context);
    for (uint32_t i = 0; i < subsetCount_; ++i)
        drawSubset(i, context);
}

void Mesh::resetStreamFrequencies(ContextRender* context) const
{
    // The count covers the named streams and, if there is one, the extra stream numbered after
    // them.
    if (context)
        context->resetStreamFrequencies(uint32_t(deviceStreams_.size()) + (getExtraStream() ? 1 : 0));
}
