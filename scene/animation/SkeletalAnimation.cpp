#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/coremodel.h>

SkeletalAnimation::SkeletalAnimation(const std::string& name) : coreModel_(std::make_unique<CalCoreModel>(name)) {}

SkeletalAnimation::~SkeletalAnimation() = default;
