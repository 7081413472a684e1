#pragma once
// Every configuration key the game reads or writes, with the type it is read
// as. Start-up checks the loaded file against this table, so a missing key or
// a key of the wrong type stops the program before the window opens instead
// of in the middle of a level. A reader that adds a key adds it here and to
// data/config.xml.

#include "engine/config/Value.h"

#include <span>
#include <string_view>

struct ConfigKey {
    std::string_view section;
    std::string_view key;
    Value::Type type;
};

// The whole table, in file order.
std::span<const ConfigKey> configKeys();
