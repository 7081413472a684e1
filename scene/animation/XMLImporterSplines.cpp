/*
 * Turns the elements of a spline file into calls on a SplineManager. A start element opens a
 * spline by name, its knots are added to the name read last, and the end element finishes it. The
 * name in current_ is the link between these handlers, so a knot must come after the start of its
 * spline.
 */
#include "scene/animation/XMLImporterSplines.h"

#include "engine/xml/XMLAttributes.h"
#include "platform/core/Log.h"
#include "scene/animation/SplineManager.h"

XMLImporterSplines::XMLImporterSplines(SplineManager* manager)
    : manager_(manager ? manager : &SplineManager::getInstance())
{
    setTextWanted(false);
    registerElement("Splines", &XMLImporterSplines::onSpline);
    // Unlike the root, this element has an end handler, so finishSpline runs once per spline.
    registerElement("spline", &XMLImporterSplines::onSpline, &XMLImporterSplines::onSplineEnd);
    registerElement("knot", &XMLImporterSplines::onKnot);
}

void XMLImporterSplines::onSpline(std::string_view, const XMLAttributes& attributes)
{
    current_ = getAttributeString(attributes, "name", SplineManager::kNoName);
    manager_->addSpline(current_, getAttributeInt(attributes, "knots", -1),
                        getAttributeBool(attributes, "closed", false), getAttributeBool(attributes, "free", false),
                        getAttributeBool(attributes, "deltaPos", false));
}

void XMLImporterSplines::onSplineEnd(std::string_view)
{
    manager_->finishSpline(current_);
    const Spline* spline = manager_->findSpline(current_);
    // Looked up again after finishSpline, so the count is the finished one; a name not found gives
    // no report.
    if (spline && spline->getKnots().size() < Spline::kMinSampledKnots)
        debugLog("Spline %s has %zu knots: a spline needs %zu to be sampled\n", current_.c_str(),
                 spline->getKnots().size(), Spline::kMinSampledKnots);
}

void XMLImporterSplines::onKnot(std::string_view, const XMLAttributes& attributes)
{
    const Vector3 zero;
    manager_->addKnot(current_, getAttributeVec3(attributes, "knotPos", zero),
                      getAttributeVec3(attributes, "invec", zero), getAttributeVec3(attributes, "outvec", zero));
}
