#pragma once
// Brings a game folder's saved configuration up to date with the shipped one
// without losing the player's settings. The build runs it (tools/merge_config)
// each time it assembles the game folder, in place of copying config.xml over
// the file the game saved at exit.

#include "engine/config/ConfigValues.h"

#include <string>
#include <string_view>

struct SettingsMergeCounts {
    int added = 0;   // keys the shipped file gained
    int retyped = 0; // keys whose type changed: they take the shipped value
    int dropped = 0; // keys the shipped file no longer has
    bool changed() const { return added + retyped + dropped > 0; }
};

// Fills `out` (empty) with every key of `shipped`: the saved value where
// `saved` holds the key with the same type, the shipped value otherwise.
// Keys only `saved` holds are left out.
SettingsMergeCounts mergeSettings(const ConfigValues& shipped, const ConfigValues& saved, ConfigValues& out);

// The build's step. When `savedPath` does not exist, the shipped file is
// copied there byte for byte. Otherwise both are read and, when the merge
// changes anything, the result is written to `savedPath` through the store's
// own save (backup, temporary file, rename, a symlink's target). A saved file
// that can not be read is left as it is (the game reports it at start), and
// so is a read-only one (the player's choice). `report` receives one
// line for the build's output (empty when nothing was done). False only when
// the shipped file can not be read or the result can not be written.
bool updateSavedSettings(std::string_view shippedPath, std::string_view savedPath, std::string& report);
