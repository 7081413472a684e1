#include "logic/scripting/ScriptingManager.h"

#include "logic/scripting/LuaScript.h"
#include "logic/scripting/ScriptBinder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <vector>

namespace {

// Text mode: CR LF reads as LF; the text ends at its first NUL byte.
std::string_view scriptText(std::vector<char>& bytes)
{
    auto nul = std::find(bytes.begin(), bytes.end(), '\0');
    bytes.erase(nul, bytes.end());
    auto out = bytes.begin();
    for (auto in = bytes.begin(); in != bytes.end(); ++in) {
        if (*in == '\r' && in + 1 != bytes.end() && in[1] == '\n') {
            continue;
        }
        *out++ = *in;
    }
    bytes.erase(out, bytes.end());
    return std::string_view(bytes.data(), bytes.size());
}

} // namespace

ScriptingManager& ScriptingManager::getInstance()
{
    // Kept to process exit (the game closes the state with release()), so code
    // raised while other singletons tear down finds a host, not a dead object.
    static ScriptingManager* instance = new ScriptingManager;
    return *instance;
}

ScriptingManager::ScriptingManager()
    : binder_(std::make_unique<ScriptBinder>()), script_(std::make_unique<LuaScript>(*binder_))
{
}

ScriptingManager::~ScriptingManager() = default;

lua_State* ScriptingManager::luaState() const
{
    return script_ ? script_->existingState() : nullptr;
}

void ScriptingManager::doString(std::string_view code)
{
    if (!script_) {
        return;
    }
    // A nested run (a script calling a method that runs code) must not reuse
    // the outer run's buffer while Lua still reads from it.
    std::string chunk;
    chunk.reserve(kChunkHint.size() + code.size());
    chunk.append(kChunkHint);
    chunk.append(code);
    std::string error;
    if (!script_->run(chunk, chunk.c_str(), error)) {
        debugLog("%s", error.c_str());
    }
}

bool ScriptingManager::init(std::string_view folder)
{
    if (!script_) {
        script_ = std::make_unique<LuaScript>(*binder_);
    }
    registerScriptClasses(*binder_);
    if (lua_State* state = script_->existingState()) {
        binder_->publish(state); // a code string ran before init: bring it up to date
    }
    return runScriptFolder(folder);
}

bool ScriptingManager::runScriptFolder(std::string_view folder)
{
    std::vector<std::string> names = platform::listFiles(folder, ".lua");
    if (names.empty()) {
        return false;
    }
    std::vector<char> bytes;
    for (const std::string& name : names) {
        std::string path(folder);
        path += name;
        std::string error;
        if (!platform::readWholeFile(path, bytes, &error)) {
            debugLog("ScriptingManager: skipped %s", error.c_str());
            continue;
        }
        doString(scriptText(bytes));
    }
    return true;
}

void ScriptingManager::release()
{
    script_.reset();
}
