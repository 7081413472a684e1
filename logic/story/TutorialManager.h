#pragma once
// Runs the tutorial hints: it owns every sequence read from the tutorial
// file, shows one at a time and queues those pushed meanwhile; a queued one
// starts once no tutorial has shown for the fade-out time. Its update steps
// the current sequence's sprite frames.
//
// One process-wide instance (getInstance); main thread only.

#include "engine/util/ProcessService.h"
#include "logic/story/TutorialSequence.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

class TutorialManager {
public:
    static TutorialManager& getInstance() { return ProcessService<TutorialManager>::get(); }
    TutorialManager();
    virtual ~TutorialManager();
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // Stores it under its id; a sequence of the same id goes (out of the
    // queue, and stopped first when it shows).
    void addSequence(std::unique_ptr<TutorialSequence> sequence);
    TutorialSequence* findSequence(const std::string& id) const;

    // Starts it now when none shows, else queues it; an unknown id is said
    // to the level author by name and ignored.
    void pushTutorial(const std::string& id);
    // Stops the current one; the pause before a queued one starts over.
    void popTutorial();
    // Stops the current one and empties the queue.
    void clearTutorials();
    // Deletes every sequence.
    void clear();

    void update(float dt);
    bool isEnabled() const { return enabled_; }

    void setFrameDuration(float seconds) { frameDuration_ = seconds; }
    void setAlphaFadeinTime(float seconds) { alphaFadeinTime_ = seconds; }
    void setAlphaFadeoutTime(float seconds) { alphaFadeoutTime_ = seconds; }
    float getFrameDuration() const { return frameDuration_; }
    float getAlphaFadeinTime() const { return alphaFadeinTime_; }
    float getAlphaFadeoutTime() const { return alphaFadeoutTime_; }

    TutorialSequence* getCurrent() const { return current_; }
    size_t getQueuedCount() const { return queue_.size(); }
    size_t getSequenceCount() const { return sequences_.size(); }

private:
    TutorialSequence* current_ = nullptr; // into sequences_
    float frameTimer_ = 0.0f;             // seconds since the last frame step
    float frameDuration_ = 0.0f;          // seconds per sprite frame
    float alphaFadeinTime_ = 0.0f;        // seconds
    float alphaFadeoutTime_ = 0.0f;       // seconds; also the pause between queued tutorials
    float idleTimer_ = 0.0f;              // seconds without a current tutorial
    std::map<std::string, std::unique_ptr<TutorialSequence>> sequences_;
    std::deque<TutorialSequence*> queue_; // into sequences_
    bool enabled_ = true;
};
