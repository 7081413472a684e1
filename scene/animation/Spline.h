#pragma once
// A named Catmull-Rom curve through a list of knots, sampled a little more
// each step into point lists by the particle ribbons. The curve of n knots
// runs from knot 1 to knot n-2 in n-3 segments of ten samples each; a spline
// needs four knots or more to be sampled. Stored splines are owned by
// SplineManager; a ribbon samples its own copy. Main thread only.

#include "platform/math/Math3D.h"

#include <list>
#include <string>
#include <vector>

class Spline {
public:
    // One list of samples opened by startSampling.
    struct PointList {
        std::vector<Vector3> points;
        float step = 0.0f;  // the parameter step it was opened with
        int stepTenths = 0; // trunc(step x 10)
    };

    static constexpr float kDefaultStep = 0.1f;  // parameter increment per sample
    static constexpr float kDefaultSpeed = 1.0f; // samples of budget added per step
    static constexpr size_t kMinSampledKnots = 4;
    static constexpr const char* kCloneSuffix = "_clone";

    // `knotCount` is what the file announced (-1 when absent); it is kept but
    // nothing uses it.
    Spline(std::string name, int knotCount, bool closed, bool free, bool deltaPos);
    // A copy named name + "_clone": the knots, box and flags of the source,
    // the sampling state fresh (no point lists, active).
    Spline(const Spline& source);
    Spline& operator=(const Spline&) = delete;
    virtual ~Spline() = default;

    // `in` and `out` are read from the files but take part in nothing.
    void addKnot(const Vector3& position, const Vector3& in = {}, const Vector3& out = {});
    // The box over knots 1 to n-2 (the part the curve runs through); empty
    // with fewer than three knots.
    void computeBounds();
    // Knot j (1 <= j <= n-2) gets the new height of knot j-1 plus `factor`
    // times the old rise from knot j to knot j+1; the end knots keep theirs.
    void scaleHeight(float factor);
    void rotate(const Quaternion& rotation);
    // Moves every knot so that knot 1 lands on `point`, or by `point` when
    // the spline is flagged deltaPos. Needs two knots or more.
    void translate(const Vector3& point);
    void setSpeed(float speed) { speed_ = speed; }
    // Opens a new point list and switches sampling on; when a list is
    // already open it switches sampling off instead. Sets the step in both
    // cases.
    void startSampling(float step);
    // Appends the samples this step's budget allows to the open list.
    // False once sampling is off or has just ended (and, appending nothing,
    // without an open list or with fewer than four knots).
    bool step();
    // Back to the first segment with no budget (the parameter keeps its value).
    void resetSampling();

    const std::string& getName() const { return name_; }
    const Vector3& getMin() const { return min_; }
    const Vector3& getMax() const { return max_; }
    int getKnotCount() const { return knotCount_; }
    const std::vector<Vector3>& getKnots() const { return knots_; }
    bool isClosed() const { return closed_; }
    bool isFree() const { return free_; }
    void setFree(bool free) { free_ = free; }
    bool isDeltaPos() const { return deltaPos_; }
    bool isActive() const { return active_; }
    int getSegment() const { return segment_; }
    float getParameter() const { return t_; }
    float getStep() const { return step_; }
    float getSpeed() const { return speed_; }
    float getBudget() const { return budget_; }
    // The list being filled, or null before startSampling.
    const std::vector<Vector3>* getPoints() const { return points_ ? &points_->points : nullptr; }
    const std::list<PointList>& getPointLists() const { return pointLists_; }

private:
    Vector3 min_;
    Vector3 max_;
    int knotCount_;
    int segment_ = 0; // first of the four knots of the segment being sampled
    float t_ = 0.0f;  // parameter inside the segment
    float step_ = kDefaultStep;
    float speed_ = kDefaultSpeed;
    float budget_ = 0.0f; // only grows: the samples a step takes are never subtracted
    PointList* points_ = nullptr;
    std::vector<Vector3> knots_;
    std::list<PointList> pointLists_; // a list keeps `points_` valid as lists are added
    std::string name_;
    bool closed_;
    bool free_;
    bool deltaPos_;
    bool active_ = true;
};
