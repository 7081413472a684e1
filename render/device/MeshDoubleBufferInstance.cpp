/*
 * Keeps one CPU stream of per-instance data and two device buffers made from it, used in turn.
 * fillInstances flips the flag, writes the buffer the flag now picks and stores the instance count
 * in the geometry stream's frequency; bindExtraStream picks by the same flag, so a fill has to
 * come before the bind that draws it.
 */
#include "render/device/MeshDoubleBufferInstance.h"

#include "render/device/ContextRender.h"

#include <algorithm>
#include <cstring>

MeshDoubleBufferInstance::~MeshDoubleBufferInstance() { releaseInstanceBuffers(); }

void MeshDoubleBufferInstance::setInstanceStream(ContextRender* context, std::unique_ptr<ArrayBuffer> stream)
{
    releaseInstanceBuffers();
    instanceStream_ = std::move(stream);
    if (!context || !context->isOpen())
        return;
    // fillInstances locks its buffer through this link, and a mesh that was never uploaded does
    // not have one yet.
    if (device_.expired())
        device_ = context->deviceLink();
    uploadExtraStream(*context);
    // The declaration includes the instance stream's elements, so one made for the former stream
    // would describe the wrong layout.
    if (isUploaded()) {
        releaseDeclaration();
        createDeclaration(*context);
    }
}

void MeshDoubleBufferInstance::setInstanceBuffer(std::unique_ptr<ArrayBuffer> stream)
{
    instanceStream_ = std::move(stream);
}

void MeshDoubleBufferInstance::uploadExtraStream(ContextRender& context)
{
    if (!instanceStream_)
        return;
    for (DeviceStream& record : instanceBuffers_) {
        releaseBuffer(record.buffer);
        record.buffer = createFilledBuffer(context, *instanceStream_);
        record.number = nextStreamNumber();
        record.frequency = instanceStream_->frequency;
        record.stride = instanceStream_->elementSize();
    }
}

void MeshDoubleBufferInstance::bindExtraStream(ContextRender& context)
{
    const DeviceStream& record = instanceBuffers_[useFirst_ ? 0 : 1];
    if (instanceStream_)
        context.setStreamSource(record.number, record.buffer, record.stride, record.frequency);
}

void MeshDoubleBufferInstance::fillInstances(uint32_t count, uint32_t bytesPerInstance)
{
    useFirst_ = !useFirst_;
    if (!instanceStream_)
        return;
    const DeviceStream& target = instanceBuffers_[useFirst_ ? 0 : 1];
    auto device = device_.lock();
    const uint32_t elementSize = instanceStream_->elementSize();
    // Never more instances than the stream holds or the buffer takes.
    count = std::min(count, instanceStream_->count());
    // Whole elements only: a 1000-byte buffer with 32-byte elements takes 31 instances.
    if (device && elementSize > 0)
        count = std::min(count, device->bufferSize(target.buffer) / elementSize);
    else
        count = 0;
    // Set ahead of the return below, so a count cut to zero also replaces the one left by the
    // previous fill.
    if (DeviceStream* vertices = getVertexDeviceStream())
        vertices->frequency = gpu::kStreamIndexedData | count;
    const uint64_t lockBytes = uint64_t(count) * elementSize;
    if (lockBytes == 0 || !instanceStream_->data())
        return;
    void* at = device->lock(target.buffer, 0, uint32_t(lockBytes));
    if (!at)
        return;
    // The smaller size wins: 10 instances of 32-byte elements copy 320 bytes even when
    // bytesPerInstance is 48.
    std::memcpy(at, instanceStream_->data(), size_t(std::min(lockBytes, uint64_t(count) * bytesPerInstance)));
    device->unlock(target.buffer);
}

void MeshDoubleBufferInstance::releaseInstanceBuffers()
{
    for (DeviceStream& record : instanceBuffers_)
        releaseBuffer(record.buffer);
}

void MeshDoubleBufferInstance::release()
{
    releaseInstanceBuffers();
    Mesh::release();
}
