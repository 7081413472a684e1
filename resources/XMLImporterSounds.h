#pragma once

#include "engine/xml/XMLImporter.h"

class LoaderCounter;
class SoundManager;
class TaskQueue;

// Reads the sound list (".\data\sounds\sounds.xml") on the main thread and
// queues one TaskLoadSound per "sound" element, counted against the owner.
// A local of the load sequence.
class XMLImporterSounds : public XMLImporter {
public:
    // `queue` null: the loader's pending queue; `manager` null: the game's.
    explicit XMLImporterSounds(LoaderCounter* owner, SoundManager* manager = nullptr, TaskQueue* queue = nullptr);

    int getQueuedCount() const { return queued_; }

private:
    void onSounds(std::string_view element, const XMLAttributes& attributes);
    void onSound(std::string_view element, const XMLAttributes& attributes);

    LoaderCounter* owner_;
    SoundManager* manager_;
    TaskQueue* queue_;
    int queued_ = 0;
};
