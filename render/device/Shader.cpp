/*
 * Turns an effect source and a technique into a ready variant, keeping each under its 32-bit key.
 * A request goes through lookup, which filters the defines into a key, then tries the stored
 * blobs, the variants already made and at last the compiler. Each successful compile rewrites the
 * cache file. Source, cache records and use maps must be in place before the first request,
 * because the key depends on the use maps and a stored blob is accepted only if its hash matches
 * the source.
 */
#include "render/device/Shader.h"

#include "platform/core/Hash.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "platform/gpu/effect/EffectBlob.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "render/device/EffectBuilder.h"
#include "render/device/InstanceShader.h"

#include <algorithm>

namespace {

constexpr const char* kCompileErrorCaption = "Error compiling effects";

} // namespace

Shader::Shader(std::string path) : path_(std::move(path)) { }

Shader::~Shader() = default;

void Shader::setSource(std::unique_ptr<FileBuffer> buffer)
{
    source = std::move(buffer);
    if (!source)
        return;
    // A path already set wins over the buffer's, so the cache file name stays the same across
    // reloads.
    if (path_.empty())
        path_ = source->getPath();
    // fromCache compares this with the hash inside each blob, so an edited effect file invalidates
    // its old records.
    sourceHash_ = murmurHash3(source->getData(), source->getSize());
}

bool Shader::readPrecompiled()
{
    // The entries are only pointers into the cache file's bytes, so old ones are dropped before
    // the file is read again.
    cachedBlobs.clear();
    if (!cacheFile || !cacheFile->hasData())
        return true;
    if (readPrecompiled(reinterpret_cast<const uint8_t*>(cacheFile->getData()), cacheFile->getSize(), cachedBlobs))
        return true;
    // The records before the damage are good and stay; what follows is lost.
    debugLog("WARNING Shader::readPrecompiled -> %s is damaged after its first %zu records: those are kept, the "
             "rest is dropped\n",
             cacheFile->getPath().c_str(), cachedBlobs.size());
    return false;
}

std::string Shader::getName() const
{
    if (path_.empty())
        return "NULL";
    std::string_view name = path_;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Only the last extension goes: "fx/glow.v2.fx" gives "glow.v2". The folder is cut first, so a
    // dot in a folder name does no harm.
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

void Shader::addUseMap(const std::string& name, int32_t forceValue)
{
    useMaps.push_back({name, forceValue});
    // makeVariantKey applies the first entry that matches a define, so this order decides which
    // forced value wins. Entries of equal name stay in the order they were added.
    std::stable_sort(useMaps.begin(), useMaps.end(),
                     [](const ShaderUseMap& a, const ShaderUseMap& b) { return a.name < b.name; });
}

bool Shader::getInstanceShader(ContextRender* context, InstanceShader*& out, std::string_view technique)
{
    return lookup(context, {}, out, technique);
}

bool Shader::getInstanceShaderWithDefines(ContextRender* context, const ShaderDefineList& defines, InstanceShader*& out,
                                          std::string_view technique)
{
    return lookup(context, defines, out, technique);
}

const InstanceShader* Shader::findVariant(uint32_t key) const
{
    auto it = variants.find(key);
    return it == variants.end() ? nullptr : it->second.get();
}

// Takes the defines by value because makeVariantKey appends the technique's define and removes the
// unlisted ones. The filtered list is then what the variant is built with. When no variant
// results, out keeps the value the caller gave it.
bool Shader::lookup(ContextRender* context, ShaderDefineList defines, InstanceShader*& out, std::string_view technique)
{
    uint32_t key = 0;
    if (!makeVariantKey(useMaps, technique, defines, key)) {
        // Nothing is made of a technique the list does not name: say which,
        // once, since whatever asked for it waits for ever.
        if (unlistedTechniques_.find(technique) == unlistedTechniques_.end()) {
            unlistedTechniques_.emplace(technique);
            debugLog("Effect %s: technique %s has no useMap \"%s\"; no variant of it is made\n", path_.c_str(),
                     std::string(technique).c_str(), techniqueUseName(technique).c_str());
        }
        return true;
    }
    // A failed key is not tried again in this run; otherwise each request for it would compile and
    // show the message boxes anew.
    if (failedKeys_.count(key))
        return true;

    auto cached = cachedBlobs.find(key);
    if (cached != cachedBlobs.end()) {
        std::string why;
        std::unique_ptr<InstanceShader> variant = fromCache(context, cached->second, defines, technique, why);
        // Erased whether or not it worked. On success the variant now supplies the record, so
        // writePrecompiled does not write the key twice; on failure the bad record is not tried
        // again. The bytes themselves belong to cacheFile and stay.
        cachedBlobs.erase(cached);
        if (variant) {
            out = variant.get();
            variants[key] = std::move(variant);
            return true;
        }
        // A stale or damaged record, or one this device cannot use: make the
        // variant afresh; the rewrite below replaces the record.
        debugLog("WARNING Shader::getInstanceShader -> cached variant of %s technique %s dropped: %s\n",
                 getName().c_str(), std::string(technique).c_str(), why.c_str());
    } else {
        auto known = variants.find(key);
        if (known != variants.end()) {
            out = known->second.get();
            return true;
        }
    }

    std::string why;
    std::unique_ptr<InstanceShader> variant = compileVariant(context, defines, technique, why);
    if (!variant) {
        failedKeys_.insert(key);
        debugLog("ERROR Shader::getInstanceShader -> no variant of %s technique %s: %s\n", getName().c_str(),
                 std::string(technique).c_str(), why.c_str());
        return true;
    }
    debugLog("Shader: compiled %s technique %s\n", getName().c_str(), std::string(technique).c_str());
    out = variant.get();
    variants[key] = std::move(variant);
    // A failed write is logged there and does not affect this request: the variant is in memory
    // and only the stored copy is missing.
    writePrecompiled();
    return true;
}

// Builds a variant from a stored blob without compiling. The hash is checked before any device
// object is made, and each refusal leaves its reason in why for lookup to log.
std::unique_ptr<InstanceShader> Shader::fromCache(ContextRender* context, const CachedBlob& blob,
                                                  const ShaderDefineList& defines, std::string_view technique,
                                                  std::string& why)
{
    uint32_t blobHash = 0;
    if (!gpu::effectBlobSourceHash(blob.data, blob.length, blobHash)) {
        why = "not a compiled effect of this version";
        return nullptr;
    }
    if (blobHash != sourceHash_) {
        why = "the effect file has changed";
        return nullptr;
    }
    auto variant = std::make_unique<InstanceShader>(this, defines, std::string(technique), blob.data, blob.length);
    if (!variant->createEffect(context, &why))
        return nullptr;
    if (!variant->isTechniqueValid(&why))
        return nullptr;
    return variant;
}

void Shader::reloadSource()
{
    if (path_.empty())
        return;
    auto buffer = std::make_unique<FileBuffer>(path_, true);
    buffer->load(); // a file that is gone leaves no source: the next compile says so
    setSource(std::move(buffer));
}

// Compiles the source, retrying after a reload, then creates the effect and checks the technique.
// Only the compile step is repeated. A null result makes lookup mark the key as failed.
std::unique_ptr<InstanceShader> Shader::compileVariant(ContextRender* context, const ShaderDefineList& defines,
                                                       std::string_view technique, std::string& why)
{
    EffectBuilder& builder = effectBuilder();
    std::vector<uint8_t> blob;
    bool compiled = false;
    std::string fileName(platform::fileNameOf(path_));
    // The box lets the author fix the file on disk; the next attempt reads it
    // again. Bounded, so a missing or broken file never spins.
    for (int attempt = 0; attempt < kCompileAttempts && !compiled; ++attempt) {
        uint32_t code = 0;
        std::string errors;
        // The view points into source, which reloadSource replaces, so it is taken anew in each
        // pass. Without source data the compiler gets an empty text.
        std::string_view text;
        if (source && source->hasData())
            text = std::string_view(source->getData(), source->getSize());
        compiled = builder.compile(text, defines, fileName, blob, code, errors);
        if (!compiled) {
            // Some failures carry no text; the result code's name then stands in, so the box is
            // not blank.
            why = errors.empty() ? gpu::effectResultName(code) : errors;
            platform::showMessage(why, kCompileErrorCaption);
            reloadSource();
        }
    }
    if (!compiled)
        return nullptr;
    // The variant takes over the compiled bytes, and writePrecompiled later reads them back
    // through getBlob.
    auto variant = std::make_unique<InstanceShader>(this, defines, std::string(technique), std::move(blob));
    std::string error;
    if (!variant->createEffect(context, &error)) {
        // The same bytes would fail again: one box, then the variant is absent.
        platform::showMessage(error, kCompileErrorCaption);
        why = error;
        return nullptr;
    }
    if (!variant->isTechniqueValid(&why))
        return nullptr;
    return variant;
}

bool Shader::readPrecompiled(const uint8_t* bytes, size_t length, CachedBlobMap& blobs)
{
    return readPrecompiledRecords(bytes, length, blobs);
}

bool Shader::writePrecompiled() const
{
    // The records hold pointers, not copies, so the variants and cacheFile must stay untouched
    // until buildPrecompiledFile has joined the bytes.
    std::vector<std::pair<uint32_t, CachedBlob>> records;
    records.reserve(variants.size() + cachedBlobs.size());
    for (const auto& [key, variant] : variants)
        records.emplace_back(key, CachedBlob{variant->getBlob(), variant->getBlobLength()});
    // Blobs not asked for in this run are carried over; otherwise one new compile would throw away
    // the other techniques' records.
    for (const auto& [key, blob] : cachedBlobs)
        records.emplace_back(key, blob);
    std::string error;
    std::string path = getCachePath();
    if (!platform::writeFileAtomic(path, buildPrecompiledFile(records), &error)) {
        debugLog("ERROR Shader::writePrecompiled -> can not save %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
