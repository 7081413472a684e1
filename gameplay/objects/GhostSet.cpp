/*
 * Builds hidden copies of the parts' render records once, then swaps visibility between parts and
 * copies. make must run before show has any ghosts to display, and show and hide should get the
 * same parts that make got.
 */
#include "gameplay/objects/GhostSet.h"

#include "gameplay/objects/WorldObject.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderObject.h"

GhostSet::GhostSet() = default;

GhostSet::~GhostSet()
{
    // The node was given plain pointers, so the ghosts leave it before their owners free them; the
    // node must still be alive here.
    if (node_)
        for (auto& ghost : ghosts_)
            node_->removeRenderObject(ghost.get());
}

void GhostSet::make(const std::vector<WorldObject*>& parts, NodeSceneRender* node)
{
    if (!node)
        return;
    node_ = node;
    for (WorldObject* part : parts) {
        const RenderObject* record = part->getRenderInstance();
        if (!record)
            continue;
        std::unique_ptr<RenderObject> ghost = record->clone();
        ghost->setWorldMatrix(record->getWorldMatrix());
        ghost->setAlpha(1.0f);
        ghost->setVisible(false);
        ghost->setPassesBuilt(false);
        node->addRenderObject(ghost.get(), false);
        // Moving the owner does not move the record, so the pointer the node just received stays
        // valid.
        ghosts_.push_back(std::move(ghost));
    }
}

void GhostSet::show(const std::vector<WorldObject*>& parts)
{
    if (shown_)
        return;
    for (WorldObject* part : parts)
        part->setVisible(false);
    for (auto& ghost : ghosts_)
        ghost->setVisible(true);
    shown_ = true;
}

void GhostSet::hide(const std::vector<WorldObject*>& parts)
{
    // Without a preceding show this does nothing, so parts hidden for another reason are not
    // revealed.
    if (!shown_)
        return;
    for (WorldObject* part : parts)
        part->setVisible(true);
    for (auto& ghost : ghosts_)
        ghost->setVisible(false);
    shown_ = false;
}

void GhostSet::setAlpha(float alpha)
{
    for (auto& ghost : ghosts_)
        ghost->setAlpha(alpha);
}
