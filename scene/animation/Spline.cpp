/*
 * Builds a knot curve, reshapes it and samples it in small portions. Knots are added first;
 * bounds, height scaling and moves then work on them in place. startSampling opens a point list,
 * and repeated step calls fill it from four neighbouring knots at a time, sharing the segment,
 * parameter and budget members.
 */
#include "scene/animation/Spline.h"

#include "engine/util/MathHelpers.h"

#include <cfloat>

namespace {
// An inverted box: the first knot merged in replaces both corners, and a spline without inner
// knots keeps min above max.
const Vector3 kEmptyMin(FLT_MAX, FLT_MAX, FLT_MAX);
const Vector3 kEmptyMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
} // namespace

Spline::Spline(std::string name, int knotCount, bool closed, bool free, bool deltaPos)
    : min_(kEmptyMin),
      max_(kEmptyMax),
      knotCount_(knotCount),
      name_(std::move(name)),
      closed_(closed),
      free_(free),
      deltaPos_(deltaPos)
{
}

Spline::Spline(const Spline& source)
    : min_(source.min_),
      max_(source.max_),
      knotCount_(source.knotCount_),
      knots_(source.knots_),
      name_(source.name_ + kCloneSuffix),
      closed_(source.closed_),
      free_(source.free_),
      deltaPos_(source.deltaPos_)
{
}

void Spline::addKnot(const Vector3& position, const Vector3& /*in*/, const Vector3& /*out*/)
{
    knots_.push_back(position);
}

void Spline::computeBounds()
{
    min_ = kEmptyMin;
    max_ = kEmptyMax;
    for (size_t i = 1; i + 1 < knots_.size(); ++i) {
        vec3Min(min_, knots_[i]);
        vec3Max(max_, knots_[i]);
    }
}

void Spline::scaleHeight(float factor)
{
    if (knots_.size() < 3)
        return;
    std::vector<float> old(knots_.size());
    for (size_t i = 0; i < knots_.size(); ++i)
        old[i] = knots_[i].y;
    // Knot j-1 already has its new height here, so changes add up along the curve. With heights 0,
    // 1, 3, 4 and factor 2, knot 1 becomes 0 + 2 * (3 - 1) = 4 and knot 2 becomes 4 + 2 * (4 - 3)
    // = 6.
    for (size_t j = 1; j + 1 < knots_.size(); ++j)
        knots_[j].y = knots_[j - 1].y + factor * (old[j + 1] - old[j]);
}

void Spline::rotate(const Quaternion& rotation)
{
    const Matrix m = matrixRotationQuaternion(rotation);
    for (Vector3& k : knots_)
        k = vec3TransformCoord(k, m);
}

void Spline::translate(const Vector3& point)
{
    if (knots_.size() < 2)
        return;
    // Fixed before the loop, because the loop moves knot 1 itself.
    const Vector3 offset = deltaPos_ ? point : point - knots_[1];
    for (Vector3& k : knots_)
        k += offset;
}

void Spline::startSampling(float step)
{
    if (points_) {
        active_ = false;
    } else {
        active_ = true;
        PointList list;
        list.step = step;
        list.stepTenths = static_cast<int>(step * 10.0f);
        pointLists_.push_back(std::move(list));
        points_ = &pointLists_.back();
    }
    step_ = step;
}

bool Spline::step()
{
    if (!active_)
        return false;
    if (!points_ || knots_.size() < kMinSampledKnots)
        return false;
    if (static_cast<size_t>(segment_) + 3 >= knots_.size()) {
        // Never read past the last knot.
        active_ = false;
        return false;
    }
    // Whole samples are taken from the running total. At speed 0.25 the first three calls append
    // nothing yet return true, and the fourth appends one.
    budget_ += speed_;
    const int n = static_cast<int>(budget_);
    if (n <= 0)
        return true;

    bool segmentDone = false;
    for (int i = 0; i < n; ++i) {
        const Vector3* k = &knots_[static_cast<size_t>(segment_)];
        points_->points.push_back(vec3CatmullRom(k[0], k[1], k[2], k[3], t_));
        t_ += step_;
        // Ends the call at the segment border; samples still left in n are not carried into the
        // next segment.
        if (t_ > 1.0f) {
            segmentDone = true;
            break;
        }
    }
    if (!segmentDone)
        return true;

    t_ = 0.0f;
    ++segment_;
    // Five knots give segments 0 and 1, so sampling ends when segment_ reaches 2.
    if (static_cast<size_t>(segment_) + 3 == knots_.size()) {
        active_ = false;
        return false;
    }
    return true;
}

void Spline::resetSampling()
{
    segment_ = 0;
    budget_ = 0.0f;
}
