/*
 * Checks that a file named by a data list exists and traces one line if not, leaving the caller to
 * act on the answer.
 */
#include "resources/MissingFile.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "resources/LoadManager.h"

namespace {

void reportMissing(std::string_view list, std::string_view who, const std::string& path)
{
    // The views are copied into strings because %s needs a terminating zero, which a string_view
    // does not promise.
    debugLog("%s: %s names %s, which is missing", std::string(list).c_str(), std::string(who).c_str(), path.c_str());
}

} // namespace

bool checkNamedFile(std::string_view list, std::string_view who, const std::string& path)
{
    if (platform::fileExists(path))
        return true;
    reportMissing(list, who, path);
    return false;
}

bool checkNamedTexture(std::string_view list, std::string_view who, const std::string& path)
{
    if (platform::fileExists(path) || platform::fileExists(LoadManager::textureKey(path) + ".dds"))
        return true;
    reportMissing(list, who, path);
    return false;
}
