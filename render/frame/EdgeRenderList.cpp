/*
 * Moves records from a pending list into the edge entries once they are ready and their outline
 * pass builds. A record that fails either test stays pending, so processPending can be called
 * again until it returns 0.
 */
#include "render/frame/EdgeRenderList.h"

#include "resources/LoadManager.h"
#include "render/frame/PassEffects.h"
#include "render/frame/RenderObject.h"
#include "render/frame/RenderQueue.h"

#include <algorithm>

void EdgeRenderList::addRenderObject(RenderObject* record) { pending_.push_back(record); }

void EdgeRenderList::removeRenderObject(RenderObject* record)
{
    // Both lists hold raw pointers, so a record has to leave both before it is destroyed.
    removeRenderEntries(edges_, record);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), record), pending_.end());
}

int EdgeRenderList::processPending(ContextRender* context)
{
    if (pending_.empty())
        return 0;
    // Without the effect the records are placed with no outline (said once).
    Shader* edge = LoadManager::getInstance().findShader(passeffects::kEdgeEffect);
    // Compacts in place and keeps the order: with A, B, C pending and only B placed, the list
    // becomes A, C and kept is 2.
    size_t kept = 0;
    bool placedAny = false;
    for (size_t i = 0; i < pending_.size(); ++i) {
        RenderObject* record = pending_[i];
        if (record->isReady(context)) {
            if (!edge) {
                reportMissingEffect(passeffects::kEdgeEffect);
                placedAny = true;
                continue;
            }
            if (record->buildShaderPass(passeffects::kEdgeTechnique, context, edge, kPassModeAll, kPassEdge, true)) {
                record->appendPassList(kPassEdge, edges_); // its pass lists stay as built
                placedAny = true;
                continue;
            }
        }
        pending_[kept++] = record;
    }
    pending_.resize(kept);
    // Entries placed by earlier calls stay unsorted while even one record still waits.
    if (placedAny && pending_.empty())
        sortRenderEntries(edges_);
    return static_cast<int>(pending_.size());
}
