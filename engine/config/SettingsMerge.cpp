/*
 * Merges by walking the shipped store, so the shipped keys decide what exists and the saved store
 * only supplies values for them. updateSavedSettings puts the file work around that walk: it
 * copies the shipped file when nothing is saved yet, otherwise loads both, merges into a third
 * store and saves that. The counts from the merge decide whether anything is written at all.
 */
#include "engine/config/SettingsMerge.h"

#include "platform/core/FileSystem.h"
#include "platform/core/MessageSink.h"

#include <memory>
#include <vector>

SettingsMergeCounts mergeSettings(const ConfigValues& shipped, const ConfigValues& saved, ConfigValues& out)
{
    SettingsMergeCounts counts;
    size_t kept = 0;
    shipped.forEachValue([&](std::string_view section, std::string_view key, const Value& value) {
        const Value* mine = saved.getValue(section, key);
        // A Value can not be copied, so each key gets a new one filled through assign() and handed
        // to `out`.
        auto copy = std::make_unique<Value>();
        if (mine && mine->getType() == value.getType()) {
            copy->assign(*mine);
            ++kept;
        } else {
            copy->assign(value);
            ++(mine ? counts.retyped : counts.added);
        }
        out.setValue(section, key, std::move(copy));
    });
    // Added keys were never in `saved`, so they play no part: with 10 saved values, 7 kept and 1
    // retyped, 10 - 7 - 1 = 2 were dropped.
    counts.dropped = static_cast<int>(saved.valueCount() - kept - static_cast<size_t>(counts.retyped));
    return counts;
}

bool updateSavedSettings(std::string_view shippedPath, std::string_view savedPath, std::string& report)
{
    report.clear();
    const std::string saved(savedPath);
    if (!platform::fileExists(savedPath)) {
        std::vector<char> bytes;
        std::string why;
        if (!platform::readWholeFile(shippedPath, bytes, &why)) {
            report = "Can not read " + std::string(shippedPath) + ": " + why;
            return false;
        }
        if (!platform::writeFileAtomic(savedPath, std::string_view(bytes.data(), bytes.size()), &why)) {
            report = "Can not write " + saved + ": " + why;
            return false;
        }
        return true;
    }

    ConfigValues shipped;
    std::string error;
    if (!shipped.load(shippedPath, &error)) {
        report = error;
        return false;
    }
    ConfigValues mine;
    if (!mine.load(savedPath, &error)) {
        report = error + " (the saved settings are left as they are)";
        return true;
    }
    ConfigValues merged;
    // `merged` was never loaded from a file, and save() takes no path, so it has to be set here.
    merged.setPath(savedPath);
    const SettingsMergeCounts counts = mergeSettings(shipped, mine, merged);
    if (!counts.changed())
        return true;

    // The store's save shows its failure as a message box; a build has
    // nobody to click it, so it becomes the report.
    platform::MessageCapture boxes;
    const bool written = merged.save();
    // Tested before the general failure below, which would make the build step fail for a
    // read-only file.
    if (!written && merged.lastSave() == platform::WriteStatus::ReadOnly) {
        // The player's choice: the store said so in its own line.
        report = saved + " is read-only: the shipped changes were not merged";
        return true;
    }
    if (!written) {
        report = boxes.messages().empty() ? "Can not save " + saved : boxes.messages().back().text;
        return false;
    }
    report = saved + ": kept the saved settings; " + std::to_string(counts.added) + " added, " +
             std::to_string(counts.retyped) + " retyped, " + std::to_string(counts.dropped) + " dropped";
    return true;
}
