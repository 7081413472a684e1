#pragma once
// The base of every particle type: one kind of particle with its pool of
// records, the mesh drawn once per particle, the effect, technique and
// material it is drawn with, the atlas cut and its draw batch. Built by the
// type file reader, owned by ParticleManager (registered by name) and shared
// by every emitter of the type; the mesh, shader and material belong to
// LoadManager. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ArrayBuffer;
class ArrayBufferGeneric;
class Material;
class Mesh;
class MeshDoubleBufferInstance;
class ParticleRenderManager;
class Shader;

// Where a type's pool comes from and how it is drawn (the type file's
// attributes; priority is 255 for vegetation, 0 for the other kinds).
struct ParticleTypeSettings {
    int divTexH = 1; // atlas rows
    int divTexW = 1; // atlas columns
    Mesh* mesh = nullptr;
    Shader* shader = nullptr; // null when the file named no effect that exists
    std::string technique;
    Material* material = nullptr;
    int numParticles = 1000; // pool capacity in records
    bool glow = false;       // also drawn in the glow pass
    uint8_t priority = 0;    // draw order key, higher first
    int typeOfImage = 0;     // 0 image 0; 1 animated from a random image; 2 a random fixed image
    float frameDelay = 0;    // seconds per atlas image for typeOfImage 1
    std::string kind;        // the type file's kind keyword ("basic", "helical", ...)
};

class InterfaceParticleType {
public:
    // An integer effect parameter set on every batch of the type, with the
    // field it reads.
    using ShaderInt = std::pair<const char*, const int*>;

    explicit InterfaceParticleType(const ParticleTypeSettings& settings);
    virtual ~InterfaceParticleType();
    InterfaceParticleType(const InterfaceParticleType&) = delete;
    InterfaceParticleType& operator=(const InterfaceParticleType&) = delete;

    // "BASIC", "HELICAL", "FFLY", "CLOUDS", or null for the kinds the effects
    // do not tell apart by name.
    virtual const char* getName() const { return nullptr; }
    // The first record of the pool and the record size in bytes.
    virtual void getParticleArray(void*& data, int& stride) = 0;
    // Appends the vertex elements of the per-instance stream.
    virtual void declareInstanceStream(ArrayBuffer& stream) const = 0;

    int getDivTexH() const { return divTexH_; }
    int getDivTexW() const { return divTexW_; }
    float getFrameDelay() const { return frameDelay_; }
    int getTypeOfImage() const { return typeOfImage_; }

    int getNumParticles() const { return numParticles_; }
    int getUsedParticles() const { return usedParticles_; }
    int getStride() const { return stride_; }
    Mesh* getMesh() const { return mesh_; }
    Shader* getShader() const { return shader_; }
    Material* getMaterial() const { return material_; }
    const std::string& getTechnique() const { return technique_; }
    uint8_t getPriority() const { return priority_; }
    // The kind keyword the type file gave; empty for a type made in code.
    const std::string& getKind() const { return kind_; }
    bool isGlow() const { return glow_; }
    const std::vector<ShaderInt>& getShaderInts() const { return shaderInts_; }
    const std::vector<uint32_t>& getBlockSizes() const { return blockSizes_; }

    // The mesh the batch draws (the type mesh's streams plus the instance
    // stream over the pool) and that stream; null before the batch build.
    MeshDoubleBufferInstance* getInstanceMesh() const { return instanceMesh_.get(); }
    ArrayBufferGeneric* getInstanceStream() const { return instanceStream_; }
    bool isInstanceBuilt() const { return instanceBuilt_; }
    bool isBatchBuilt() const { return batchBuilt_; }

protected:
    int numParticles_;      // pool capacity, never changed after construction
    int usedParticles_ = 0; // records in use, always at the front of the pool
    int stride_ = 0;        // record size in bytes, set by the batch build
    int divTexH_;
    int divTexW_;
    int typeOfImage_;
    float frameDelay_;
    Mesh* mesh_;
    Shader* shader_;
    Material* material_;
    std::string technique_;
    std::vector<uint32_t> blockSizes_; // one per block slot; 0 for a free slot
    std::vector<ShaderInt> shaderInts_;
    uint8_t priority_;
    bool glow_;
    std::string kind_;

private:
    friend class ParticleRenderManager; // the batch build

    std::unique_ptr<MeshDoubleBufferInstance> instanceMesh_;
    ArrayBufferGeneric* instanceStream_ = nullptr; // belongs to the instance mesh
    bool instanceBuilt_ = false;
    bool batchBuilt_ = false;
};
