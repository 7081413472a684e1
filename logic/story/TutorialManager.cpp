/*
 * current_ and the queue hold bare pointers into the map that owns the sequences, so an entry may
 * be destroyed only after both have let go of it. update either steps the current sequence or,
 * when none shows, counts the pause and starts the front of the queue. No timer here ends a
 * tutorial: it stays current until it is popped, cleared or replaced.
 */
#include "logic/story/TutorialManager.h"

#include "platform/core/Log.h"

#include <algorithm>

TutorialManager::TutorialManager() = default;
TutorialManager::~TutorialManager() { clear(); }

void TutorialManager::addSequence(std::unique_ptr<TutorialSequence> sequence)
{
    if (!sequence)
        return;
    auto found = sequences_.find(sequence->getId());
    if (found != sequences_.end()) {
        TutorialSequence* old = found->second.get();
        // pushTutorial does not look for duplicates, so the old sequence may be queued more than
        // once; all its entries go before the assignment below destroys it.
        queue_.erase(std::remove(queue_.begin(), queue_.end(), old), queue_.end());
        if (current_ == old) {
            old->stop();
            current_ = nullptr;
        }
        found->second = std::move(sequence);
        return;
    }
    const std::string id = sequence->getId();
    sequences_.emplace(id, std::move(sequence));
}

TutorialSequence* TutorialManager::findSequence(const std::string& id) const
{
    auto found = sequences_.find(id);
    return found == sequences_.end() ? nullptr : found->second.get();
}

void TutorialManager::pushTutorial(const std::string& id)
{
    TutorialSequence* sequence = findSequence(id);
    if (!sequence) {
        platform::tellUser("No tutorial \"" + id + "\" in the tutorial file: nothing shown");
        return;
    }
    if (current_) {
        queue_.push_back(sequence);
        return;
    }
    current_ = sequence;
    current_->start(alphaFadeinTime_, alphaFadeoutTime_);
}

void TutorialManager::popTutorial()
{
    if (!current_)
        return;
    current_->stop();
    idleTimer_ = 0.0f;
    current_ = nullptr;
}

void TutorialManager::clearTutorials()
{
    if (current_)
        current_->stop();
    current_ = nullptr;
    queue_.clear();
}

void TutorialManager::clear()
{
    // The bare pointers go before the sequences they point at are destroyed.
    current_ = nullptr;
    queue_.clear();
    sequences_.clear();
}

void TutorialManager::update(float dt)
{
    if (!enabled_)
        return;
    if (current_) {
        frameTimer_ += dt;
        if (frameTimer_ >= frameDuration_) {
            // Set to zero rather than reduced by frameDuration_, so one update steps at most one
            // frame: with 0.1 s per frame and a dt of 0.25 s that is one step, and the rest is
            // dropped.
            frameTimer_ = 0.0f;
            current_->step();
        }
        return;
    }
    idleTimer_ += dt;
    if (idleTimer_ >= alphaFadeoutTime_ && !queue_.empty()) {
        current_ = queue_.front();
        queue_.pop_front();
        current_->start(alphaFadeinTime_, alphaFadeoutTime_);
    }
}
