/*
 * Turns the cinematics XML into events for the cinematic manager. The constructor registers the
 * element handlers, and parsing then drives them: a "cinematic" start builds an event in current_,
 * its nodes add bindings to it, and the end tag hands it over.
 */
#include "scene/world/XMLImporterCinematic.h"

#include "resources/LoadManager.h"
#include "engine/xml/XMLAttributes.h"
#include "scene/world/CinematicManager.h"

// The process-wide instances are asked for only when null is passed, so a caller that supplies
// both never touches them here.
XMLImporterCinematic::XMLImporterCinematic(LoaderCounter* owner, CinematicObjectFinder findObject,
                                           CinematicManager* manager, LoadManager* cache)
    : owner_(owner),
      findObject_(std::move(findObject)),
      manager_(manager ? manager : &CinematicManager::getInstance()),
      cache_(cache ? cache : &LoadManager::getInstance())
{
    setTextWanted(false);
    registerElement("cinematics", &XMLImporterCinematic::onCinematics);
    // The one element with an end handler, because its event is complete only after its nodes are
    // read.
    registerElement("cinematic", &XMLImporterCinematic::onCinematic, &XMLImporterCinematic::onCinematicEnd);
    registerElement("node", &XMLImporterCinematic::onNode);
}

XMLImporterCinematic::~XMLImporterCinematic() = default;

void XMLImporterCinematic::onCinematics(std::string_view, const XMLAttributes& attributes)
{
    (void)getAttributeInt(attributes, "version", 1); // one version so far
}

void XMLImporterCinematic::onCinematic(std::string_view, const XMLAttributes& attributes)
{
    // Joined without a separator, so the base directory has to end with one.
    const std::string path = baseDirectory() + getAttributeString(attributes, "filename", "");
    CinematicAnimation* track = cache_->getCinematicAnimation(owner_, path);
    // A "cinematic" inside another (never written so) replaces it.
    current_ = std::make_unique<AddCinematic>(
        track, getAttributeFloat(attributes, "timeScale", 1.0f), getAttributeString(attributes, "name", ""),
        getAttributeBool(attributes, "autoPlay", false), getAttributeBool(attributes, "loop", false),
        getAttributeBool(attributes, "relative", false), getAttributeBool(attributes, "onlyRotation", false),
        findObject_, manager_);
}

void XMLImporterCinematic::onCinematicEnd(std::string_view)
{
    // With one cinematic nested in another, the inner end hands over the event and the outer end
    // finds nothing, so one declaration is counted, not two.
    if (!current_)
        return;
    manager_->addEvent(std::move(current_));
    ++declarations_;
}

void XMLImporterCinematic::onNode(std::string_view, const XMLAttributes& attributes)
{
    if (!current_)
        return; // a "node" outside a "cinematic"
    current_->addNode(getAttributeString(attributes, "nodeObj", ""),
                      getAttributeString(attributes, "nodeCinematic", ""));
}
