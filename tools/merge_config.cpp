// Updates the game folder's config.xml from the shipped one, keeping the
// player's saved settings (see engine/config/SettingsMerge.h). The build
// runs it whenever it assembles the game folder.
// Usage: merge_config <shipped config.xml> <game folder's config.xml>

#include "engine/config/SettingsMerge.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: merge_config <shipped config.xml> <game config.xml>\n");
        return 2;
    }
    std::string report;
    const bool ok = updateSavedSettings(argv[1], argv[2], report);
    if (!report.empty())
        std::fprintf(ok ? stdout : stderr, "merge_config: %s\n", report.c_str());
    return ok ? 0 : 1;
}
