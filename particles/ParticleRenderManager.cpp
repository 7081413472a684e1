/*
 * Turns registered particle types into instanced draw batches and draws them. A type waits in
 * pending_ and is tried on every buildPendingTypes call until its mesh, material and effects are
 * loaded; it then gets an instance mesh over its own pool and an entry in normal_, and in glow_ if
 * it glows. Both lists are kept sorted so that render can walk them in runs of one technique. The
 * pointers held here are borrowed, so forgetTypes has to run before the types are destroyed.
 */
#include "particles/ParticleRenderManager.h"

#include "engine/util/ProcessService.h"

#include "particles/InterfaceParticleType.h"
#include "platform/core/Log.h"
#include "platform/gpu/GpuTypes.h"
#include "render/device/ArrayBuffer.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The define that makes the effects cut the texture into an atlas.
constexpr const char* kMultiFrameDefine = "USE_MULTI_FRAME";
// The geometry stream and the instance stream go back to plain data after
// the batches.
constexpr uint32_t kStreamsUsed = 2;

// std::less gives a total order even for pointers into unrelated objects, which the built-in
// comparison does not promise and a sort needs.
template <class T> bool before(const T* a, const T* b) { return std::less<const T*>()(a, b); }

} // namespace

ParticleRenderManager* ParticleRenderManager::getInstance() { return &ProcessService<ParticleRenderManager>::get(); }

ParticleRenderManager::ParticleRenderManager() { ParticleBatches::set(this); }

ParticleRenderManager::~ParticleRenderManager()
{
    // Unregisters only itself, so another instance registered later keeps its place.
    if (ParticleBatches::get() == this)
        ParticleBatches::set(nullptr);
}

void ParticleRenderManager::addPendingType(InterfaceParticleType* type, const std::string& name)
{
    if (type)
        pending_.push_back({type, name});
}

int ParticleRenderManager::buildPendingTypes(ContextRender* context)
{
    bool built = false;
    for (PendingType& entry : pending_) {
        // True means the type is finished with, either batched or given up because its technique
        // was refused; false keeps it queued for the next call.
        if (!buildAtom(context, entry.type))
            continue;
        if (entry.type->isGlow())
            buildGlowAtom(entry.type, context, kGlowPrefix);
        // Cleared only after the glow build, because nameOf looks names up in pending_ and its
        // traces would otherwise print "?". The entry is marked rather than erased so that the
        // loop's iterators stay valid.
        entry.type = nullptr;
        built = true;
    }
    if (!built)
        return 0;
    std::erase_if(pending_, [](const PendingType& entry) { return entry.type == nullptr; });
    // Sorted after every build, so that a type that never becomes ready
    // does not keep the others out of their order.
    std::stable_sort(normal_.begin(), normal_.end(), compareAtomParticleRender);
    std::stable_sort(glow_.begin(), glow_.end(), compareAtomParticleRender);
    return 0;
}

bool ParticleRenderManager::buildAtom(ContextRender* context, InterfaceParticleType* type)
{
    if (!type || type->batchBuilt_)
        return false;
    Mesh* mesh = type->mesh_;
    // The type's own mesh is needed only until the instance mesh has been made from its streams.
    if (!type->instanceMesh_) {
        if (!mesh || !mesh->isLoaded())
            return false;
        if (!mesh->isUploaded())
            mesh->upload(context);
    }
    Material* material = type->material_;
    Shader* shader = type->shader_;
    if (!material || !shader) {
        // The type stays queued and is tried again on each call, but the trace appears once.
        traceOnce(type, !material ? "has no material" : "has no effect");
        return false;
    }
    if (!material->isLoaded(context) || !shader->isLoaded())
        return false;
    if (type->glow_) {
        // A glow effect still on its way is waited for, so that the order
        // of the loads never costs a type its glow.
        Shader* glow = loads().findShader(kGlowPrefix + shader->getName());
        // Only an effect that exists is waited for; when none is found the type goes on, and
        // buildGlowAtom traces the lack.
        if (glow && !glow->isLoaded())
            return false;
    }
    if (type->instanceBuilt_)
        return true; // its technique was refused before: it leaves without a batch
    if (!buildInstanceMesh(context, *type))
        return false;

    ShaderDefineList defines;
    material->appendDefines(defines);
    if (type->divTexH_ != 1 && type->divTexW_ != 1)
        defines.push_back({kMultiFrameDefine, "1"});
    InstanceShader* technique = nullptr;
    shader->getInstanceShaderWithDefines(context, defines, technique, type->technique_);
    // A refused type stays queued for one more call. That call finds instanceBuilt_ set and
    // returns true, so the entry is dropped and the technique is not requested again.
    if (!technique) {
        traceOnce(type, "can not make its technique; it draws nothing");
        return false;
    }
    normal_.push_back({technique, material, type->instanceMesh_.get(), type});
    type->batchBuilt_ = true;
    return true;
}

// Builds a mesh with two vertex streams: the type mesh's geometry, repeated per particle, and the
// pool, read one record per instance.
bool ParticleRenderManager::buildInstanceMesh(ContextRender* context, InterfaceParticleType& type)
{
    Mesh* mesh = type.mesh_;
    ArrayBuffer* vertices = mesh->getVertexStream(Mesh::kVertexStream);
    ArrayBuffer* indices = mesh->getIndexStream();
    if (!vertices || !indices) {
        traceOnce(&type, "has a mesh without indexed geometry");
        return false;
    }
    // Set only once both streams are known to exist, since buildAtom takes this flag without a
    // batch to mean a refused technique.
    type.instanceBuilt_ = true;
    type.instanceMesh_ = std::make_unique<MeshDoubleBufferInstance>();
    MeshDoubleBufferInstance& instanced = *type.instanceMesh_;

    std::unique_ptr<ArrayBuffer> geometry = vertices->clone(); // shares the mesh's bytes
    // The low bits hold the instance count: a pool of 1000 records gives the flag combined with
    // 1000. It is set on the clone, so the shared mesh's own stream keeps its frequency.
    geometry->frequency = gpu::kStreamIndexedData | uint32_t(type.numParticles_);
    instanced.addVertexStream(Mesh::kVertexStream, std::move(geometry));
    instanced.setIndexStream(indices->clone());

    void* records = nullptr;
    // Also sets stride_, which render later passes to fillInstances.
    type.getParticleArray(records, type.stride_);
    auto stream = std::make_unique<ArrayBufferGeneric>(records, uint32_t(type.stride_), uint32_t(type.numParticles_),
                                                       kArrayKindVertex, 0);
    type.declareInstanceStream(*stream);
    stream->frequency = gpu::kStreamInstanceData | 1;
    // Taken before the move; the instance mesh owns the stream from then on.
    type.instanceStream_ = stream.get();
    instanced.setInstanceBuffer(std::move(stream));

    instanced.setLoaded();
    instanced.upload(context);
    return true;
}

// Adds a second batch over the same instance mesh, with the prefix put before both the effect name
// and the technique name. A failure costs the type only its glow, as its normal batch is already
// listed.
bool ParticleRenderManager::buildGlowAtom(InterfaceParticleType* type, ContextRender* context,
                                          const std::string& prefix)
{
    if (!type || !type->batchBuilt_ || !type->shader_)
        return false;
    const std::string effect = prefix + type->shader_->getName();
    Shader* glow = loads().findShader(effect);
    if (!glow) {
        debugLog("Particle type \"%s\" glows but there is no effect \"%s\"", nameOf(type).c_str(), effect.c_str());
        return false;
    }
    if (!glow->isLoaded())
        return false;
    ShaderDefineList defines;
    type->material_->appendDefines(defines);
    InstanceShader* technique = nullptr;
    glow->getInstanceShaderWithDefines(context, defines, technique, prefix + type->technique_);
    if (!technique) {
        debugLog("Particle type \"%s\" glows but \"%s\" can not make the technique \"%s\"", nameOf(type).c_str(),
                 effect.c_str(), (prefix + type->technique_).c_str());
        return false;
    }
    glow_.push_back({technique, type->material_, type->instanceMesh_.get(), type});
    return true;
}

// Higher priority comes first, so vegetation at 255 is drawn before a kind at 0. Within one
// priority, equal techniques, then materials, then meshes end up side by side, which saves state
// changes in render. Those are ordered by address, so their order can differ from one run of the
// program to the next.
bool ParticleRenderManager::compareAtomParticleRender(const AtomParticleRender& a, const AtomParticleRender& b)
{
    const uint8_t pa = a.type->getPriority();
    const uint8_t pb = b.type->getPriority();
    if (pa != pb)
        return pa > pb;
    if (a.technique != b.technique)
        return before(a.technique, b.technique);
    if (a.material != b.material)
        return before(a.material, b.material);
    return before(a.mesh, b.mesh);
}

void ParticleRenderManager::render(const ParticleView& camera, ContextRender* context,
                                   const std::vector<AtomParticleRender>& list)
{
    InstanceShader* technique = nullptr; // of the current run
    unsigned passes = 0;                 // 0 when the technique did not begin
    unsigned pass = 0;
    size_t runStart = 0;
    const Material* material = nullptr;
    MeshDoubleBufferInstance* mesh = nullptr;

    // At the end of a run: its next pass, drawn again from the run's start.
    auto nextPass = [&](size_t& i) {
        // Passes of 0 fails this test too (1 >= 0), so a technique that did not begin is never
        // replayed.
        if (!technique || pass + 1 >= passes)
            return false;
        technique->endPass();
        technique->beginPass(++pass);
        i = runStart;
        return true;
    };
    auto endTechnique = [&] {
        if (technique && passes > 0) {
            technique->endPass();
            technique->end();
        }
    };

    // Each run is drawn whole once per pass. With batches 3 to 5 sharing a two-pass technique,
    // reaching 6 ends pass 0, begins pass 1 and goes back to 3; reaching 6 again finds no pass
    // left and moves on.
    size_t i = 0;
    while (true) {
        if (i == list.size()) {
            if (nextPass(i))
                continue;
            break;
        }
        const AtomParticleRender& batch = list[i];
        InterfaceParticleType& type = *batch.type;
        // Skipped before the technique is compared, so an empty type neither begins a technique
        // nor splits a run.
        if (type.getUsedParticles() <= 0) {
            ++i;
            continue;
        }
        batch.mesh->fillInstances(uint32_t(type.getUsedParticles()), uint32_t(type.getStride()));

        if (batch.technique != technique) {
            if (nextPass(i))
                continue;
            endTechnique();
            // Material values are set on the technique, so a new one needs them again even for the
            // same material. The mesh is bound to the context and stays bound.
            material = nullptr;
            technique = batch.technique;
            runStart = i;
            pass = 0;
            passes = 0;
            if (!technique->begin(&passes) || passes == 0 || !technique->beginPass(0)) {
                passes = 0;
            } else {
                // The view values are set once per run and not repeated for its later passes.
                technique->setMatrix("viewProjection", camera.viewProjection);
                technique->setVector3("cameraLeft", camera.right);
                technique->setVector3("cameraUp", camera.viewUp);
                technique->setVector3("cameraFront", camera.front);
                technique->setVector3("camPos", camera.eye);
                technique->setFloat("zfar", camera.farPlane);
                technique->setMatrix("view", camera.view);
                if (sharedParameters_)
                    applyShaderParameters(*sharedParameters_, technique);
            }
        }
        ++i;
        if (passes == 0)
            continue; // a technique that does not begin draws nothing

        // The values are read through pointers into the type at each draw; effects without such a
        // parameter are passed over.
        for (const InterfaceParticleType::ShaderInt& value : type.getShaderInts())
            if (technique->hasParameter(value.first))
                technique->setInt(value.first, *value.second);
        if (batch.material != material) {
            batch.material->apply(technique);
            material = batch.material;
        }
        if (batch.mesh != mesh) {
            batch.mesh->bind(context);
            mesh = batch.mesh;
        }
        // The parameters above are set inside an open pass, so they are committed just before the
        // draw.
        technique->commitChanges();
        batch.mesh->drawAll(context);
    }
    // Closes the last run. Stream frequencies outlast a draw, so they are reset afterwards or
    // later plain meshes would be drawn as instances.
    endTechnique();
    if (context)
        context->resetStreamFrequencies(kStreamsUsed);
}

void ParticleRenderManager::forgetTypes()
{
    normal_.clear();
    glow_.clear();
    pending_.clear();
    // The set is keyed by address, and a later type could be allocated at an old one and lose its
    // trace.
    traced_.clear();
}

void ParticleRenderManager::traceOnce(const InterfaceParticleType* type, const char* why)
{
    if (traced_.insert(type).second)
        debugLog("Particle type \"%s\" %s", nameOf(type).c_str(), why);
}

// Knows only types still queued; others are named "?". The fallback is static because a reference
// to it is returned.
const std::string& ParticleRenderManager::nameOf(const InterfaceParticleType* type) const
{
    static const std::string unnamed = "?";
    for (const PendingType& entry : pending_)
        if (entry.type == type)
            return entry.name;
    return unnamed;
}

// A manager set in loadManager_ takes the place of the global one.
LoadManager& ParticleRenderManager::loads() const { return loadManager_ ? *loadManager_ : LoadManager::getInstance(); }
