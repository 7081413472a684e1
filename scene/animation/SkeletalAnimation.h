#pragma once
// A skeleton type: one Cal3D core model (skeleton, the animations of one
// animation set, one mesh), named after its set. Cached by name in
// `LoadManager` and shared by every object that uses the set. Main thread.

#include <memory>
#include <string>
#include <vector>

class CalCoreModel;

class SkeletalAnimation {
public:
    // Ids before anything has been loaded.
    static constexpr int kNoId = -100;

    explicit SkeletalAnimation(const std::string& name);
    ~SkeletalAnimation();
    SkeletalAnimation(const SkeletalAnimation&) = delete;
    SkeletalAnimation& operator=(const SkeletalAnimation&) = delete;

    // The Cal3D core model, named after the set.
    CalCoreModel& getCoreModel() { return *coreModel_; }

    int meshId = kNoId;          // Cal3D core-mesh id of its mesh
    int lastAnimationId = kNoId; // core-animation id of the last animation loaded
    // Per submesh, the ascending Cal3D bone ids that influence it.
    std::vector<std::vector<int>> bonePalettes;
    bool ready = false; // set once an instance has been made from the type

private:
    std::unique_ptr<CalCoreModel> coreModel_;
};
