/*
 * Looks effects up by name and traces each missing one once per run, using one set of keys shared
 * by all callers of firstReportOf.
 */
#include "render/frame/PassEffects.h"

#include "resources/LoadManager.h"
#include "platform/core/Log.h"

#include <set>

Shader* findPassEffect(const std::string& name)
{
    Shader* effect = LoadManager::getInstance().findShader(name);
    if (!effect)
        reportMissingEffect(name);
    return effect;
}

void reportMissingEffect(const std::string& name)
{
    // The prefix keeps effect names apart from other keys in the shared set.
    if (firstReportOf("effect:" + name))
        debugLog("ERROR render passes -> no effect named %s: what needs it is not drawn\n", name.c_str());
}

bool firstReportOf(std::string_view what)
{
    static std::set<std::string, std::less<>> reported;
    if (reported.count(what))
        return false;
    reported.emplace(what);
    return true;
}
