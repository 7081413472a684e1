#pragma once
// ArrayBuffer: a typed view of vertex, instance or index data in memory that
// a Mesh turns into a device buffer. ArrayBufferGeneric never owns or copies
// its bytes: they live in a loaded file or in memory its creator keeps.
// Filled on the loader thread or the main thread; read on the main thread.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// ArrayBuffer::kind values.
constexpr uint32_t kArrayKindVertex = 0; // vertex and instance data
constexpr uint32_t kArrayKindIndex = 3;

class ArrayBuffer {
public:
    virtual ~ArrayBuffer() = default;

    virtual uint32_t count() const = 0;
    virtual uint32_t kind() const = 0;
    virtual uint32_t elementSize() const = 0;
    virtual uint32_t byteSize() const = 0;
    virtual uint32_t primitiveCount() const = 0;
    virtual void* data() const = 0;
    virtual const char* name() const = 0;
    virtual std::unique_ptr<ArrayBuffer> clone() const = 0;

    // The vertex elements of this stream (empty for index data); the owning
    // mesh rewrites their stream numbers when it builds its declaration.
    std::vector<gpu::VertexElement> elements;
    // Stream-source frequency of this stream, 0 for none (see gpu::kStream...).
    uint32_t frequency = 0;
};

class ArrayBufferGeneric : public ArrayBuffer {
public:
    ArrayBufferGeneric(void* data, uint32_t elementSize, uint32_t count, uint32_t kind, uint32_t primitiveCount)
        : data_(data), elementSize_(elementSize), count_(count), kind_(kind), primitiveCount_(primitiveCount)
    {
    }

    uint32_t count() const override { return count_; }
    uint32_t kind() const override { return kind_; }
    uint32_t elementSize() const override { return elementSize_; }
    uint32_t byteSize() const override { return elementSize_ * count_; }
    uint32_t primitiveCount() const override { return primitiveCount_; }
    void* data() const override { return data_; }
    const char* name() const override { return "TODO"; }
    // Shares the bytes; copies the five values, the frequency and the elements.
    std::unique_ptr<ArrayBuffer> clone() const override;

private:
    void* data_;           // not owned
    uint32_t elementSize_; // bytes per element
    uint32_t count_;
    uint32_t kind_;
    uint32_t primitiveCount_; // triangles of the owning mesh; 0 for instance data
};
