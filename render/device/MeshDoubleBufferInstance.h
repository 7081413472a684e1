#pragma once
// A mesh drawn with hardware instancing. Its per-instance data (one element
// per instance, an `ArrayBuffer` it owns) goes to two vertex buffers filled
// in turn, one per frame, so the buffer being written is never the one the
// previous frame's draw still reads. The instance stream is bound after the
// mesh's own streams, under the next stream number. Made and drawn by the
// particle batches; main thread only.

#include "render/device/Mesh.h"

class MeshDoubleBufferInstance : public Mesh {
public:
    using Mesh::Mesh;
    ~MeshDoubleBufferInstance() override;

    // Replaces the instance data (the old stream is deleted) and makes and
    // fills both instance buffers from it at once; an uploaded mesh also
    // gets a declaration that holds the new stream's elements.
    void setInstanceStream(ContextRender* context, std::unique_ptr<ArrayBuffer> stream);
    // Only keeps the stream, for a mesh uploaded afterwards.
    void setInstanceBuffer(std::unique_ptr<ArrayBuffer> stream);
    ArrayBuffer* getInstanceStream() const { return instanceStream_.get(); }

    // Fills the other buffer with the first `count` instances (at most the
    // stream's count; `bytesPerInstance` bytes each, never past an element)
    // and makes it the one drawn; the geometry stream draws `count` copies.
    void fillInstances(uint32_t count, uint32_t bytesPerInstance);

    void release() override;

    // The buffer drawn: true for the first.
    bool isUsingFirst() const { return useFirst_; }
    const DeviceStream& getInstanceBuffer(int which) const { return instanceBuffers_[which ? 1 : 0]; }

protected:
    const ArrayBuffer* getExtraStream() const override { return instanceStream_.get(); }
    void uploadExtraStream(ContextRender& context) override;
    void bindExtraStream(ContextRender& context) override;

private:
    void releaseInstanceBuffers();

    std::unique_ptr<ArrayBuffer> instanceStream_;
    DeviceStream instanceBuffers_[2];
    bool useFirst_ = false; // flipped before each fill, so the first fill writes the first
};
