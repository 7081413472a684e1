#pragma once
// Reads ".\data\spline.xml" into SplineManager: "spline" elements (name,
// knots, closed, free, deltaPos) with their "knot" elements (knotPos, invec,
// outvec) in order; the root "Splines" goes through the spline handler and,
// having no name, adds nothing. A spline too short to be sampled (fewer than
// four knots) is named in the trace at its end element. A local of the load
// sequence; main thread.

#include "engine/xml/XMLImporter.h"

#include <string>

class SplineManager;

class XMLImporterSplines : public XMLImporter {
public:
    static constexpr const char* kSplineFile = ".\\data\\spline.xml";

    // `manager` null: the game's.
    explicit XMLImporterSplines(SplineManager* manager = nullptr);

private:
    void onSpline(std::string_view element, const XMLAttributes& attributes);
    void onSplineEnd(std::string_view element);
    void onKnot(std::string_view element, const XMLAttributes& attributes);

    SplineManager* manager_;
    std::string current_ = "ERROR"; // the name of the last spline element read
};
