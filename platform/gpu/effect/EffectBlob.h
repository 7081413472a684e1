#pragma once
// The compiled effect blob: our own self-contained byte format for one
// variant (magic, version, source hash, parameter table, resolved GLSL of
// every stage, techniques with their state blocks). Stored in the variant
// cache file and turned into programs by gpu::Effect. Any thread.

#include "platform/gpu/effect/EffectTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

constexpr uint32_t kEffectBlobMagic = 0x5846454Eu; // "NEFX" little-endian
constexpr uint32_t kEffectBlobVersion = 1;
constexpr size_t kEffectBlobHeaderBytes = 16; // magic, version, source hash, macro hash

std::vector<uint8_t> writeEffectBlob(const EffectDesc& desc);

// Every count, length and enum is checked against the blob; false with a
// reason for anything that does not fit.
bool readEffectBlob(const void* bytes, size_t length, EffectDesc& out, std::string* error = nullptr);

// The source hash from the header; false when the header is not ours.
bool effectBlobSourceHash(const void* bytes, size_t length, uint32_t& sourceHash);

} // namespace gpu
