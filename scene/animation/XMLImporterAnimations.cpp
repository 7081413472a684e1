/*
 * Turns the elements of an animation set file into a skeleton type, its loaded animations and
 * their registered records. The opening tag creates the type, each animation tag adds to it, and
 * the closing tag passes it to the cache and makes the instance. The handlers share
 * currentSkeleton: while it is null, the animation and closing handlers do nothing.
 */
#include "scene/animation/XMLImporterAnimations.h"

#include "engine/xml/XMLAttributes.h"
#include "platform/core/Log.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/loader.h>

#include <cstdio>

namespace {
constexpr const char* kNoName = "ERROR";
}

// Names are joined into file paths, so one must stay a single path component. "walk" passes; "a\b"
// and "..", but also "a..b", are refused.
bool isSafeAnimationName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

XMLImporterAnimations::XMLImporterAnimations(SkeletonCache& cache, AnimationManager* animations)
    : cache_(cache), animations_(animations ? *animations : AnimationManager::getInstance())
{
    // The set's data is read from attributes alone, so text between tags is not needed.
    setTextWanted(false);
    registerElement("animations", &XMLImporterAnimations::onAnimations, &XMLImporterAnimations::onAnimationsEnd);
    registerElement("anim", &XMLImporterAnimations::onAnim, &XMLImporterAnimations::onAnimEnd);
    CalLoader::setLoadingMode(LOADER_ROTATE_X_AXIS);
}

XMLImporterAnimations::~XMLImporterAnimations() = default;

void XMLImporterAnimations::onAnimations(std::string_view, const XMLAttributes& attributes)
{
    setName_ = getAttributeString(attributes, "name", kNoName);
    // Drops a type left from an earlier set that never reached its end, together with the plain
    // pointer to it.
    reading_.reset();
    currentSkeleton = nullptr;
    if (setName_ != kNoName && !isSafeAnimationName(setName_)) {
        std::fprintf(stderr, "Animation set file %s, line %d: the set name \"%s\" can not name its files\n",
                     baseDirectory().empty() ? "(no folder)" : baseDirectory().c_str(), currentLine(),
                     setName_.c_str());
        return;
    }
    reading_ = std::make_unique<SkeletalAnimation>(setName_);
    currentSkeleton = reading_.get();
    // The set name is both folder and file stem: "orc" gives basePath + "orc\orc".
    currentSkeleton->loadSkeleton(basePath + setName_ + "\\" + setName_);
}

void XMLImporterAnimations::onAnim(std::string_view, const XMLAttributes& attributes)
{
    if (!currentSkeleton)
        return;
    std::string name = getAttributeString(attributes, "name", kNoName);
    if (!isSafeAnimationName(name)) {
        std::fprintf(stderr, "Animation set %s, line %d: the animation name \"%s\" can not name a file\n",
                     setName_.c_str(), currentLine(), name.c_str());
        return;
    }
    int id = currentSkeleton->loadAnimation(basePath + setName_ + "\\" + name, name);
    // Attributes left out are stored as kUnset. A missing type therefore counts as an action,
    // since only 0 is a cycle.
    auto record = std::make_unique<SkeletalAnimationInfo>(
        name, id, getAttributeInt(attributes, "type", SkeletalAnimationInfo::kUnset),
        getAttributeFloat(attributes, "blendIn", SkeletalAnimationInfo::kUnset),
        getAttributeFloat(attributes, "blendOut", SkeletalAnimationInfo::kUnset),
        getAttributeInt(attributes, "fps", SkeletalAnimationInfo::kUnset));
    animations_.addAnimation(name, std::move(record));
}

void XMLImporterAnimations::onAnimationsEnd(std::string_view)
{
    if (!currentSkeleton)
        return;
    // The plain pointer is kept because reading_ gives up ownership below, and the shared pointer
    // is cleared so that later elements can't add to a finished type.
    SkeletalAnimation* type = currentSkeleton;
    currentSkeleton = nullptr;
    if (setName_ == kNoName) {
        // Loaded, but neither cached nor instanced.
        reading_.reset();
        return;
    }
    SkeletalAnimation* cached = cache_.addSkeletalAnimation(setName_, std::move(reading_));
    // A later set of a cached name still serves the object that read it.
    if (cached != type) {
        debugLog("Animation set %s is cached already; the object keeps the cached type\n", setName_.c_str());
        type = cached;
    }
    // Comes last, so the instance is made from the type the cache holds and after all animations
    // of the set were read.
    type->createInstance(*this);
}
