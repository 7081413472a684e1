#pragma once
// The draw entries of many render records, one list per pass, sorted so
// that the frame changes effect variant, material and mesh as seldom as
// possible and draws near objects first. A RenderQueue holds the six
// geometry-buffer, specular and transparent lists; the renderer keeps one
// per visible set, which it empties, refills and sorts every frame. Entries
// are held by value; the records are never owned. Main thread only.

#include "render/frame/RenderEntry.h"

#include <array>
#include <cstddef>

class RenderObject;

// The draw order: by variant, then material, then mesh (by identity), then
// nearer records first. A strict weak order; every sort here is stable, so
// full ties keep their order.
bool compareRenderEntries(const RenderEntry& a, const RenderEntry& b);

// Stable-sorts the list with compareRenderEntries.
void sortRenderEntries(RenderEntryList& list);
// The same with room kept by the caller (its contents do not matter), for
// lists sorted every frame.
void sortRenderEntries(RenderEntryList& list, RenderEntryList& scratch);

// Removes every entry of the record, keeping the order of the rest.
void removeRenderEntries(RenderEntryList& list, const RenderObject* record);

class RenderQueue {
public:
    // Capacity `clear` keeps, in entries.
    static constexpr size_t kOpaqueReserve = 500;
    static constexpr size_t kListReserve = 100;

    RenderQueue() = default;

    // Empties the lists, keeping room for 500 opaque entries and 100 in
    // each other list.
    void clear();
    void sort();
    void removeRenderObject(const RenderObject* record);

    RenderEntryList& getOpaque() { return opaque_; }             // pass 0
    RenderEntryList& getSpecular() { return specular_; }         // pass 5
    RenderEntryList& getAlphaColor() { return alphaColor_; }     // pass 1
    RenderEntryList& getAlphaNormals() { return alphaNormals_; } // pass 4
    RenderEntryList& getAlphaDepth() { return alphaDepth_; }     // pass 3
    RenderEntryList& getAlphaLight() { return alphaLight_; }     // pass 2
    const RenderEntryList& getOpaque() const { return opaque_; }
    const RenderEntryList& getSpecular() const { return specular_; }
    const RenderEntryList& getAlphaColor() const { return alphaColor_; }
    const RenderEntryList& getAlphaNormals() const { return alphaNormals_; }
    const RenderEntryList& getAlphaDepth() const { return alphaDepth_; }
    const RenderEntryList& getAlphaLight() const { return alphaLight_; }

    // The list that holds the pass, or null for a pass this queue has no list of.
    RenderEntryList* getListOfPass(int pass);

private:
    // The six lists in their order, for walking them together.
    std::array<RenderEntryList*, 6> lists()
    {
        return {&opaque_, &specular_, &alphaColor_, &alphaNormals_, &alphaDepth_, &alphaLight_};
    }

    RenderEntryList opaque_;
    RenderEntryList specular_;
    RenderEntryList alphaColor_;
    RenderEntryList alphaNormals_;
    RenderEntryList alphaDepth_;
    RenderEntryList alphaLight_;
    RenderEntryList scratch_; // the sort's room, kept between frames
};
