#pragma once
// The registry of named splines: read once at load from ".\data\spline.xml"
// and from the level files, looked up by the particle ribbons ("Helix" + a
// number, a random free "Breeze..."). A name keeps its first definition,
// but knots of a later definition are appended to it. Owns its splines until
// clear (the game's shut-down). Created on first use; main thread only.

#include "scene/animation/Spline.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class SplineManager {
public:
    static constexpr const char* kNoName = "ERROR";
    static constexpr size_t kMaxNumberedName = 39; // characters of prefix + number

    static SplineManager& getInstance();

    SplineManager() = default;
    virtual ~SplineManager();
    SplineManager(const SplineManager&) = delete;
    SplineManager& operator=(const SplineManager&) = delete;

    // Ignored for "ERROR" and for a name already present.
    void addSpline(const std::string& name, int knotCount, bool closed, bool free, bool deltaPos);
    // Creates the spline (count 0, every flag false) when the name is absent.
    void addKnot(const std::string& name, const Vector3& position, const Vector3& in, const Vector3& out);
    // The box of the named spline, when there is one.
    void finishSpline(const std::string& name);

    // One of the free splines whose name begins with `prefix`, chosen by the
    // engine generator among them in name order; null when there is none.
    Spline* getRandomSpline(std::string_view prefix);
    // The first spline, in name order, whose name begins with prefix +
    // number ("Helix" and 1: Helix1 before Helix10, and Helix10 when no
    // Helix1 exists); null when there is none.
    Spline* getNumberedSpline(int number, std::string_view prefix);
    Spline* findSpline(const std::string& name) const;
    size_t size() const { return splines_.size(); }
    // Every spline in name order.
    const std::map<std::string, std::unique_ptr<Spline>, std::less<>>& getSplines() const { return splines_; }

    // Deletes every spline.
    void clear();

private:
    std::map<std::string, std::unique_ptr<Spline>, std::less<>> splines_;
};
