/*
 * Has the sound manager load one sound and traces a failure without marking the task as failed.
 */
#include "resources/TaskLoadSound.h"

#include "engine/sound/SoundManager.h"
#include "platform/core/Log.h"

TaskLoadSound::TaskLoadSound(LoaderCounter* owner, std::string name, int playMode, int dimension, float minDistance,
                             float maxDistance, int kind, SoundManager* manager)
    : InterfaceTask(owner),
      name_(std::move(name)),
      playMode_(playMode),
      dimension_(dimension),
      minDistance_(minDistance),
      maxDistance_(maxDistance),
      kind_(kind),
      manager_(manager)
{
}

void TaskLoadSound::run()
{
    // The default manager is looked up when the task runs, not when it is made.
    SoundManager& manager = manager_ ? *manager_ : SoundManager::getInstance();
    // dimension_ goes before playMode_ here, the reverse of the constructor's order; both are int,
    // so the compiler would not notice a swap.
    if (!manager.loadSound(name_, dimension_, playMode_, minDistance_, maxDistance_, kind_))
        debugLog("Sound not loaded %s\n", name_.c_str());
}
