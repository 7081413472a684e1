/*
 * Stores an owner's parts as script handles and turns them back into pointers on request, dropping
 * those that no longer resolve.
 */
#include "gameplay/objects/PartOwner.h"

#include "gameplay/objects/WorldObject.h"

void PartOwner::setParts(const std::vector<WorldObject*>& parts)
{
    parts_.clear();
    for (WorldObject* part : parts)
        if (part)
            parts_.push_back(part->scriptHandle());
}

std::vector<WorldObject*> PartOwner::getParts() const
{
    std::vector<WorldObject*> live;
    live.reserve(parts_.size());
    size_t kept = 0;
    for (ScriptHandle handle : parts_) {
        // The downcast holds because setParts() takes handles from WorldObject pointers only.
        auto* part = static_cast<WorldObject*>(ScriptHandled<InterfaceWorldObject>::resolve(handle));
        if (!part)
            continue;
        live.push_back(part);
        parts_[kept++] = handle;
    }
    parts_.resize(kept);
    return live;
}
