// libFuzzer target: the ".precompiled" variant cache reader and the effect
// blob reader over every record it finds. Nothing may be read past the input.

#include "platform/gpu/effect/EffectBlob.h"
#include "render/device/ShaderCacheFile.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so ASan sees any read past the end.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    CachedBlobMap blobs;
    readPrecompiledRecords(bytes.get(), size, blobs);
    for (const auto& [key, blob] : blobs) {
        if (blob.length && (blob.data < bytes.get() || blob.data + blob.length > bytes.get() + size))
            std::abort();
        gpu::EffectDesc desc;
        gpu::readEffectBlob(blob.data, blob.length, desc);
        uint32_t hash = 0;
        gpu::effectBlobSourceHash(blob.data, blob.length, hash);
    }
    return 0;
}
