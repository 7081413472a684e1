#pragma once

#include "engine/loading/InterfaceTask.h"

#include <string>

class SoundManager;

// Loads one sound of the sound list: `run` (loader thread) decodes and
// registers it in the SoundManager; nothing is left for the main thread.
// The task never fails: a sound that does not load is only traced, and its
// name stays unknown to the manager. Made by XMLImporterSounds.
class TaskLoadSound final : public InterfaceTask {
public:
    TaskLoadSound(LoaderCounter* owner, std::string name, int playMode, int dimension, float minDistance,
                  float maxDistance, int kind, SoundManager* manager = nullptr);
    void run() override;

    const std::string& getName() const { return name_; }
    std::string getSourceName() const override { return name_; }

protected:
    void complete() override { }

private:
    std::string name_;
    int playMode_;
    int dimension_;
    float minDistance_;
    float maxDistance_;
    int kind_;
    SoundManager* manager_; // not owned; null: the game's manager
};
