/*
 * Orders draw entries and applies clearing, sorting and removal to a queue's six lists alike. A
 * queue is emptied, filled through its list getters or getListOfPass, then sorted, with one
 * scratch buffer passed from list to list. The comparison reads the entries' records, so these
 * must be alive and keep their distance unchanged until the sort ends.
 */
#include "render/frame/RenderQueue.h"

#include "render/frame/RenderObject.h"

#include <algorithm>
#include <functional>

bool compareRenderEntries(const RenderEntry& a, const RenderEntry& b)
{
    // std::less gives a consistent order even for pointers to unrelated objects, which the
    // built-in < does not promise.
    const std::less<const void*> before;
    if (a.variant != b.variant)
        return before(a.variant, b.variant);
    if (a.material != b.material)
        return before(a.material, b.material);
    if (a.mesh != b.mesh)
        return before(a.mesh, b.mesh);
    return a.renderObject->getDistance() < b.renderObject->getDistance();
}

void sortRenderEntries(RenderEntryList& list)
{
    RenderEntryList scratch;
    sortRenderEntries(list, scratch);
}

void sortRenderEntries(RenderEntryList& list, RenderEntryList& scratch)
{
    // A bottom-up merge sort: stable runs of kRun by insertion, then merges
    // of doubling width between the list and the scratch. Stable, so it
    // orders exactly as any stable sort by the same order does.
    constexpr size_t kRun = 16;
    const size_t n = list.size();
    if (n < 2)
        return;
    RenderEntry* a = list.data();
    for (size_t start = 0; start < n; start += kRun) {
        const size_t end = std::min(n, start + kRun);
        for (size_t i = start + 1; i < end; ++i) {
            // An entry moves only when strictly less than its neighbour, so equal entries keep
            // their order within the run.
            if (!compareRenderEntries(a[i], a[i - 1]))
                continue;
            const RenderEntry moving = a[i];
            size_t j = i;
            do {
                a[j] = a[j - 1];
                --j;
            } while (j > start && compareRenderEntries(moving, a[j - 1]));
            a[j] = moving;
        }
    }
    if (n <= kRun)
        return;
    scratch.resize(n);
    RenderEntry* from = a;
    RenderEntry* to = scratch.data();
    // With 40 entries the runs are 16, 16 and 8; widths 16 and 32 make two passes, so the result
    // ends in the list itself. With 20 entries a single pass leaves it in the scratch, and the
    // copy at the end brings it back.
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t mid = std::min(n, left + width);
            const size_t right = std::min(n, left + 2 * width);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right)
                to[k++] = compareRenderEntries(from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < right)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    if (from != a)
        std::copy(from, from + n, a);
}

void removeRenderEntries(RenderEntryList& list, const RenderObject* record)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [record](const RenderEntry& e) { return e.renderObject == record; }),
        list.end());
}

void RenderQueue::clear()
{
    for (RenderEntryList* list : lists()) {
        // Clearing a vector keeps its capacity, so the reserve allocates only while a list is
        // still below its figure.
        list->clear();
        list->reserve(list == &opaque_ ? kOpaqueReserve : kListReserve);
    }
}

void RenderQueue::sort()
{
    for (RenderEntryList* list : lists())
        sortRenderEntries(*list, scratch_);
}

void RenderQueue::removeRenderObject(const RenderObject* record)
{
    for (RenderEntryList* list : lists())
        removeRenderEntries(*list, record);
}

RenderEntryList* RenderQueue::getListOfPass(int pass)
{
    switch (pass) {
    case kPassOpaque: return &opaque_;
    case kPassSpecular: return &specular_;
    case kPassAlphaColor: return &alphaColor_;
    case kPassAlphaNormals: return &alphaNormals_;
    case kPassAlphaDepth: return &alphaDepth_;
    case kPassAlphaLight: return &alphaLight_;
    default: return nullptr;
    }
}
