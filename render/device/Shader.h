#pragma once
// One effect source file and its variants. A variant (InstanceShader) is the
// file compiled with one technique and one filtered define list, found again
// by its 32-bit key; compiled variants are kept in the cache file beside the
// effect ("<path>.precompiled") so later runs create them from the stored
// blobs. Owned by LoadManager. The load task fills the source and the cache
// on the loader thread before `loaded` is set; everything else runs on the
// main thread.

#include "engine/loading/FileBuffer.h"
#include "render/device/ShaderCacheFile.h"
#include "render/device/ShaderVariantKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ContextRender;
class InstanceShader;

class Shader {
public:
    // The path comes from the source buffer; tests may give it here.
    explicit Shader(std::string path = {});
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // ---- load task (loader thread, before setLoaded) ----
    void setSource(std::unique_ptr<FileBuffer> buffer);
    // The ".precompiled" file, or null when there is none.
    void setCacheFile(std::unique_ptr<FileBuffer> buffer) { cacheFile = std::move(buffer); }
    const FileBuffer* getSource() const { return source.get(); }
    const FileBuffer* getCacheFile() const { return cacheFile.get(); }
    // Fills cachedBlobs from the cache file; false when the file is cut short
    // (the records before the damage are kept).
    bool readPrecompiled();
    void setLoaded() { loaded = true; }
    bool isLoaded() const { return loaded; }
    bool hasSource() const { return source && source->hasData(); }

    const std::string& getPath() const { return path_; }
    std::string getCachePath() const { return path_ + kPrecompiledSuffix; }
    // The file name without folder ("\" or "/") and extension; "NULL" without a path.
    std::string getName() const;

    void addUseMap(const std::string& name, int32_t forceValue = kNoForcedValue);
    const std::vector<ShaderUseMap>& getUseMaps() const { return useMaps; }

    // The variant lookup. `out` is set only when a variant is found or made;
    // the result is always true (the lookup finishes within the call).
    bool getInstanceShader(ContextRender* context, InstanceShader*& out, std::string_view technique);
    bool getInstanceShaderWithDefines(ContextRender* context, const ShaderDefineList& defines, InstanceShader*& out,
                                      std::string_view technique);

    static bool readPrecompiled(const uint8_t* bytes, size_t length, CachedBlobMap& cachedBlobs);
    // Rewrites the cache file: every variant, then the unused cached blobs,
    // each group in ascending key order; written to a temporary name and
    // renamed. False when the file could not be written.
    bool writePrecompiled() const;

    size_t variantCount() const { return variants.size(); }
    size_t cachedBlobCount() const { return cachedBlobs.size(); }
    const InstanceShader* findVariant(uint32_t key) const;
    uint32_t getSourceHash() const { return sourceHash_; }

    static constexpr int kCompileAttempts = 3;

private:
    bool lookup(ContextRender* context, ShaderDefineList defines, InstanceShader*& out, std::string_view technique);
    std::unique_ptr<InstanceShader> fromCache(ContextRender* context, const CachedBlob& blob,
                                              const ShaderDefineList& defines, std::string_view technique,
                                              std::string& why);
    std::unique_ptr<InstanceShader> compileVariant(ContextRender* context, const ShaderDefineList& defines,
                                                   std::string_view technique, std::string& why);
    void reloadSource();

    std::string path_;
    std::unique_ptr<FileBuffer> source;
    std::unique_ptr<FileBuffer> cacheFile; // cached blobs point into it; never reloaded
    uint32_t sourceHash_ = 0;
    bool loaded = false;
    std::map<uint32_t, std::unique_ptr<InstanceShader>> variants;
    CachedBlobMap cachedBlobs;
    std::vector<ShaderUseMap> useMaps; // sorted by name, byte-wise
    std::set<uint32_t> failedKeys_;    // variants that could not be made in this run, reported once
    std::set<std::string, std::less<>> unlistedTechniques_; // asked for without their "USE_" entry, reported once
};
