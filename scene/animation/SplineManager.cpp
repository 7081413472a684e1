/*
 * Keeps splines in a name-sorted map and hands out plain pointers to them, which stay valid until
 * clear or destruction. Loading adds a spline, appends its knots and then finishes it to get its
 * box. Prefix lookups rely on the sort order, where names sharing a prefix are neighbours.
 */
#include "scene/animation/SplineManager.h"

#include "engine/util/ProcessService.h"

#include "platform/core/Random.h"

#include <cstdio>
#include <vector>

SplineManager& SplineManager::getInstance() { return ProcessService<SplineManager>::get(); }

SplineManager::~SplineManager() = default;

void SplineManager::addSpline(const std::string& name, int knotCount, bool closed, bool free, bool deltaPos)
{
    if (name == kNoName || splines_.count(name))
        return;
    splines_.emplace(name, std::make_unique<Spline>(name, knotCount, closed, free, deltaPos));
}

void SplineManager::addKnot(const std::string& name, const Vector3& position, const Vector3& in, const Vector3& out)
{
    auto it = splines_.find(name);
    if (it == splines_.end())
        it = splines_.emplace(name, std::make_unique<Spline>(name, 0, false, false, false)).first;
    it->second->addKnot(position, in, out);
}

// The box is rebuilt from all knots, so call this again after appending more; an unknown name is
// ignored.
void SplineManager::finishSpline(const std::string& name)
{
    if (Spline* spline = findSpline(name))
        spline->computeBounds();
}

Spline* SplineManager::getRandomSpline(std::string_view prefix)
{
    std::vector<Spline*> candidates;
    // The map's transparent comparison lets a string_view be searched without building a string.
    // The walk stops at the first name without the prefix.
    for (auto it = splines_.lower_bound(prefix); it != splines_.end() && it->first.starts_with(prefix); ++it) {
        if (it->second->isFree())
            candidates.push_back(it->second.get());
    }
    if (candidates.empty())
        return nullptr;
    // The empty check above keeps this modulo from dividing by zero, and no random number is drawn
    // when nothing matches.
    return candidates[static_cast<size_t>(engineRand()) % candidates.size()];
}

Spline* SplineManager::getNumberedSpline(int number, std::string_view prefix)
{
    char text[kMaxNumberedName + 1];
    // The precision is needed because a string_view need not end in a zero byte. Longer results
    // are cut to kMaxNumberedName characters, and the search then uses the cut text.
    std::snprintf(text, sizeof text, "%.*s%d", static_cast<int>(prefix.size()), prefix.data(), number);
    const std::string_view wanted(text);
    // Names that begin with `wanted` sort together, from the first name not
    // below it.
    auto it = splines_.lower_bound(wanted);
    if (it == splines_.end() || !it->first.starts_with(wanted))
        return nullptr;
    return it->second.get();
}

Spline* SplineManager::findSpline(const std::string& name) const
{
    auto it = splines_.find(name);
    return it == splines_.end() ? nullptr : it->second.get();
}

void SplineManager::clear() { splines_.clear(); }
