#pragma once
// Reads one animation set file ".\data\anims\" + N + ".xml": the root
// "animations" (name N) makes a skeleton type and loads its skeleton
// "N\N.csf"; each "anim" loads "N\<name>.caf" under its name and registers
// its record in `AnimationManager`; the end of the root hands the type to
// the skeleton cache and makes the target object's instance. Cal3D loads
// everything with its rotate-about-X mode from this reader's construction
// on. Made by the object factory for one object; owns nothing; main thread.

#include "engine/xml/XMLImporter.h"

#include <memory>
#include <string>

class AnimationManager;
class AnimationTarget;
class LoaderCounter;
class SkeletalAnimation;
class SkeletonCache;

class XMLImporterAnimations : public XMLImporter {
public:
    static constexpr const char* kBasePath = ".\\data\\anims\\";

    // `animations` null: the game's registry.
    explicit XMLImporterAnimations(SkeletonCache& cache, AnimationManager* animations = nullptr);
    ~XMLImporterAnimations() override;

    // The set file of a stem: basePath + stem + ".xml".
    std::string setFile(const std::string& stem) const { return basePath + stem + ".xml"; }

    std::string basePath = kBasePath;
    SkeletalAnimation* currentSkeleton = nullptr; // the type being read, owned until the set's end
    AnimationTarget* targetObject = nullptr;      // receives an instance, or none
    LoaderCounter* targetSection = nullptr;       // counts the mesh load

private:
    void onAnimations(std::string_view element, const XMLAttributes& attributes);
    void onAnimationsEnd(std::string_view element);
    void onAnim(std::string_view element, const XMLAttributes& attributes);
    void onAnimEnd(std::string_view) { }

    SkeletonCache& cache_;
    AnimationManager& animations_;
    std::unique_ptr<SkeletalAnimation> reading_; // owns currentSkeleton until it is cached
    std::string setName_ = "ERROR";
};

// A name that can stand in a file path: not empty, no separator, no "..".
bool isSafeAnimationName(const std::string& name);
