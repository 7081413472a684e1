/*
 * Turns sound elements into load tasks; the parse itself reads no sound data. onSound maps the two
 * mode words through small tables, gathers the remaining attributes and pushes one task onto the
 * given queue, or onto the pending one when none was given.
 */
#include "resources/XMLImporterSounds.h"

#include "engine/loading/TaskQueue.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundModes.h"
#include "resources/TaskLoadSound.h"
#include "engine/xml/XMLAttributes.h"
#include "platform/core/Log.h"

namespace {

struct Word {
    std::string_view text;
    int value;
};

// lookUp takes tables of exactly two words, so a third word here needs its signature changed too.
constexpr Word kPlayTypes[] = {{"loop", soundmode::kPlayLoop}, {"unique", soundmode::kPlayUnique}};
constexpr Word kDimensions[] = {{"2D", soundmode::kDimension2D}, {"3D", soundmode::kDimension3D}};

// A word outside the table takes the fallback (a one-shot, 2D sound), noted
// in the trace so the author can see it.
int lookUp(const Word (&table)[2], const std::string& word, int fallback, const char* attribute,
           const std::string& name)
{
    // The comparison is exact: "loop" gives kPlayLoop, while "Loop" matches nothing and takes the
    // fallback.
    for (const Word& entry : table) {
        if (entry.text == word)
            return entry.value;
    }
    debugLog("Sound %s: %s not understood, using the default\n", name.c_str(), attribute);
    return fallback;
}

} // namespace

XMLImporterSounds::XMLImporterSounds(LoaderCounter* owner, SoundManager* manager, TaskQueue* queue)
    // The game's manager is made here, on the main thread, so that the loader
    // thread never constructs it.
    : owner_(owner), manager_(manager ? manager : &SoundManager::getInstance()), queue_(queue)
{
    registerElement("sounds", &XMLImporterSounds::onSounds);
    registerElement("sound", &XMLImporterSounds::onSound);
}

void XMLImporterSounds::onSounds(std::string_view, const XMLAttributes& attributes)
{
    (void)getAttributeString(attributes, "name", "ERROR");
}

void XMLImporterSounds::onSound(std::string_view, const XMLAttributes& attributes)
{
    const std::string file = getAttributeString(attributes, "name", "ERROR");
    const std::string name = std::string(SoundManager::kSoundFolder) + file;
    const int playMode =
        lookUp(kPlayTypes, getAttributeString(attributes, "playType", ""), soundmode::kPlayUnique, "playType", name);
    const int dimension =
        lookUp(kDimensions, getAttributeString(attributes, "type", ""), soundmode::kDimension2D, "type", name);
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    // Distances are read for 3D sounds only; a 2D sound passes 0 for both even when the file gives
    // them.
    if (dimension == soundmode::kDimension3D) {
        minDistance = getAttributeFloat(attributes, "minDistance", 0.0f);
        maxDistance = getAttributeFloat(attributes, "maxDistance", 0.0f);
    }
    const int kind = getAttributeInt(attributes, "soundType", 0);
    TaskQueue& queue = queue_ ? *queue_ : pendingTasks();
    queue.push(
        std::make_unique<TaskLoadSound>(owner_, name, playMode, dimension, minDistance, maxDistance, kind, manager_));
    // Counts tasks pushed, not sounds loaded.
    ++queued_;
}
