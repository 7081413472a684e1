#pragma once
// The particle draw batches: one per particle type in the normal list (drawn
// in the renderer's transparent pass) and one more in the glow list for the
// types that glow. A type cannot get its batch when it is read, since its
// mesh, effect and material load later: it waits in the pending list, and
// the renderer's upload step asks here each time to build what has become
// ready. After each call that built a batch both lists are sorted, so that
// batches of one priority, technique, material and mesh follow each other.
// The renderer reaches it through ParticleBatches. Created on first use and
// destroyed at exit; main thread only.

#include "particles/AtomParticleRender.h"
#include "render/device/ShaderParameter.h"
#include "render/frame/ParticleBatches.h"

#include <set>
#include <string>
#include <vector>

class ContextRender;
class InterfaceParticleType;
class LoadManager;

class ParticleRenderManager : public ParticleBatches {
public:
    // The prefix of a glowing type's second effect and technique.
    static constexpr const char* kGlowPrefix = "Glow";

    static ParticleRenderManager* getInstance();

    // Queues a type (registered under `name`) for its batch.
    void addPendingType(InterfaceParticleType* type, const std::string& name);
    // Builds the batches of the pending types that are ready; the rest wait.
    // Particles never hold the load back: the answer is always 0.
    int buildPendingTypes(ContextRender* context) override;
    // The type's normal batch, once its mesh, material and effect are ready.
    bool buildAtom(ContextRender* context, InterfaceParticleType* type);
    // The glow batch of a type that has its normal one: the effect `prefix`
    // + the base name of the type's effect file, technique `prefix` + the
    // type's technique.
    bool buildGlowAtom(InterfaceParticleType* type, ContextRender* context, const std::string& prefix);

    // Draws a list: consecutive batches of one technique form a run, and
    // every pass of the run's technique draws every batch of the run that
    // has records in use.
    void render(const ParticleView& camera, ContextRender* context, const std::vector<AtomParticleRender>& list);
    void renderGlow(const ParticleView& camera, ContextRender* context) override { render(camera, context, glow_); }
    void renderNormal(const ParticleView& camera, ContextRender* context) override { render(camera, context, normal_); }

    // Parameters the renderer sets on every particle technique; the list is
    // the renderer's and must outlive the drawing.
    void setSharedParameters(const std::vector<ShaderParameter>* parameters) override
    {
        sharedParameters_ = parameters;
    }

    // Higher priority first; then technique, material and mesh by identity.
    static bool compareAtomParticleRender(const AtomParticleRender& a, const AtomParticleRender& b);

    // The process-wide one is reached through getInstance().
    ParticleRenderManager();
    ~ParticleRenderManager() override;

    // Drops every pending type and every batch (the types are going away).
    void forgetTypes();
    // Where the glow effects are looked up (the process-wide cache unless set).
    void setLoadManager(LoadManager* loadManager) { loadManager_ = loadManager; }

    const std::vector<AtomParticleRender>& getNormal() const { return normal_; }
    const std::vector<AtomParticleRender>& getGlow() const { return glow_; }
    size_t pendingCount() const { return pending_.size(); }

private:
    struct PendingType {
        InterfaceParticleType* type;
        std::string name;
    };

    // Builds the type's instance mesh over its pool; false, traced once, for
    // a mesh that has no indexed geometry.
    bool buildInstanceMesh(ContextRender* context, InterfaceParticleType& type);
    // Writes the line once per type.
    void traceOnce(const InterfaceParticleType* type, const char* why);
    const std::string& nameOf(const InterfaceParticleType* type) const;
    LoadManager& loads() const;

    std::vector<AtomParticleRender> normal_;
    std::vector<AtomParticleRender> glow_;
    std::vector<PendingType> pending_;
    const std::vector<ShaderParameter>* sharedParameters_ = nullptr;
    std::set<const InterfaceParticleType*> traced_;
    LoadManager* loadManager_ = nullptr;
};
