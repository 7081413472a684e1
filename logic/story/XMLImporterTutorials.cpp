/*
 * Builds tutorial sequences as their tags come by. current_ owns a sequence between its start and
 * end tag; last_ points at the same object and outlasts the hand-over, so an anim still reaches
 * the most recent sequence after its end tag. A track finds its animation through that sequence,
 * so the order of the elements decides where each one lands.
 */
#include "logic/story/XMLImporterTutorials.h"

#include "engine/xml/XMLAttributes.h"
#include "logic/story/TutorialManager.h"

XMLImporterTutorials::XMLImporterTutorials(TutorialManager* manager)
    : manager_(manager ? manager : &TutorialManager::getInstance())
{
    setTextWanted(false);
    registerElement("tutorial", &XMLImporterTutorials::onTutorial);
    registerElement("sequence", &XMLImporterTutorials::onSequence, &XMLImporterTutorials::onSequenceEnd);
    registerElement("anim", &XMLImporterTutorials::onAnim);
    registerElement("animTrack", &XMLImporterTutorials::onAnimTrack);
}

XMLImporterTutorials::~XMLImporterTutorials() = default;

void XMLImporterTutorials::onTutorial(std::string_view, const XMLAttributes& attributes)
{
    // A tutorial element without these attributes still sets all three values. Without such an
    // element the manager keeps what it had, and its initial frame duration of 0 steps a frame on
    // every update.
    manager_->setFrameDuration(getAttributeFloat(attributes, "frameDuration", 0.1f));
    manager_->setAlphaFadeinTime(getAttributeFloat(attributes, "alphaFadeinTime", 1.0f));
    manager_->setAlphaFadeoutTime(getAttributeFloat(attributes, "alphaFadeoutTime", 1.0f));
}

void XMLImporterTutorials::onSequence(std::string_view, const XMLAttributes& attributes)
{
    current_ = std::make_unique<TutorialSequence>(getAttributeString(attributes, "id", "ERROR"),
                                                  getAttributeString(attributes, "keyboardText", "ERROR"),
                                                  getAttributeString(attributes, "gamepadText", "ERROR"));
    // Set at the start tag, before the end tag lets the manager delete an earlier sequence of the
    // same id; by then last_ already points at the new one.
    last_ = current_.get();
}

void XMLImporterTutorials::onSequenceEnd(std::string_view)
{
    if (current_)
        manager_->addSequence(std::move(current_)); // last_ stays valid: the manager keeps it
    current_.reset();
}

void XMLImporterTutorials::onAnim(std::string_view, const XMLAttributes& attributes)
{
    if (!last_)
        return;
    last_->addAnimation(std::make_unique<TutorialAnimation>(
        getAttributeString(attributes, "type", "ERROR"), getAttributeString(attributes, "img", "ERROR"),
        getAttributeVec2(attributes, "position", Vector2()), getAttributeFloat(attributes, "scale", 1.0f),
        getAttributeInt(attributes, "columns", 0), getAttributeInt(attributes, "rows", 0),
        getAttributeFloat(attributes, "frameWidth", 0.0f), getAttributeFloat(attributes, "frameHeight", 0.0f)));
}

void XMLImporterTutorials::onAnimTrack(std::string_view, const XMLAttributes& attributes)
{
    // Only the most recent sequence is asked. If it has no anim yet the track is dropped, even
    // when an earlier sequence has one.
    TutorialAnimation* animation = last_ ? last_->getLastAnimation() : nullptr;
    if (!animation)
        return;
    // A track without attributes runs from 0 to 0 with one loop.
    animation->addTrack(AnimationTrack(getAttributeInt(attributes, "start", 0), getAttributeInt(attributes, "end", 0),
                                       getAttributeInt(attributes, "loops", 1)));
}
