/*
 * Turns script text, whether files of a folder or code strings, into chunks and runs them in one
 * Lua state held by the script object. Both paths meet in runChunk, which puts the hint line in
 * front, runs the result and traces a failure, with a message to the user as well when the text
 * came from a file. scriptFiles_ maps a chunk's hash to its file, so an error in a function that
 * another file defined is reported at its real place. release() drops the script object; the null
 * checks on script_ then turn calls away until init() makes a new one.
 */
#include "logic/scripting/ScriptingManager.h"

#include "engine/util/ProcessService.h"
#include "logic/scripting/LuaScript.h"
#include "logic/scripting/ScriptBinder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/window/Events.h"

#include <algorithm>
#include <vector>

namespace {

// Text mode: CR LF reads as LF; the text ends at its first NUL byte.
std::string_view scriptText(std::vector<char>& bytes)
{
    auto nul = std::find(bytes.begin(), bytes.end(), '\0');
    bytes.erase(nul, bytes.end());
    // Compacts in place: `out` is at or behind `in`, so no unread byte is overwritten. "a\r\nb"
    // becomes "a\nb", while a CR without a following LF is kept.
    auto out = bytes.begin();
    for (auto in = bytes.begin(); in != bytes.end(); ++in) {
        if (*in == '\r' && in + 1 != bytes.end() && in[1] == '\n') {
            continue;
        }
        *out++ = *in;
    }
    bytes.erase(out, bytes.end());
    // The view points into the caller's vector and holds until that vector changes; runChunk
    // copies the text into its own chunk before running it.
    return std::string_view(bytes.data(), bytes.size());
}

} // namespace

bool isLuaIdentifier(std::string_view name)
{
    static constexpr std::string_view kReserved[] = {
        "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
        "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
    // Plain ASCII ranges do not depend on the locale, as isalpha would, and they refuse bytes
    // above 127.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !letter(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!letter(c) && !digit(c)) {
            return false;
        }
    }
    // The comparison is case-sensitive: "end" is refused, "End" is accepted.
    return std::find(std::begin(kReserved), std::end(kReserved), name) == std::end(kReserved);
}

ScriptingManager& ScriptingManager::getInstance() { return ProcessService<ScriptingManager>::get(); }

// Members are built in the order the class declares them, so binder_ and interrupted_ are ready
// when the script object takes them.
ScriptingManager::ScriptingManager()
    : binder_(std::make_unique<ScriptBinder>()), script_(std::make_unique<LuaScript>(*binder_, interrupted_))
{
}

void ScriptingManager::setInterruptCheck(InterruptCheck interrupted)
{
    // Kept here as well as passed on, so that a script object made by a later init() starts with
    // the same check.
    interrupted_ = interrupted;
    if (script_) {
        script_->setInterruptCheck(interrupted);
    }
}

ScriptingManager::~ScriptingManager() = default;

lua_State* ScriptingManager::luaState() const { return script_ ? script_->existingState() : nullptr; }

void ScriptingManager::doString(std::string_view code) { runChunk(code, nullptr); }

void ScriptingManager::callFunction(std::string_view function, std::initializer_list<std::string_view> arguments)
{
    if (!script_) {
        return;
    }
    if (!isLuaIdentifier(function)) {
        const std::string name(function);
        debugLog("ScriptingManager: not a script function name, not called: \"%s\"", name.c_str());
        return;
    }
    std::string error;
    if (!script_->call(function, arguments, error)) {
        debugLog("%s", error.c_str());
    }
}

bool ScriptingManager::runChunk(std::string_view code, const std::string* file)
{
    if (!script_) {
        return true;
    }
    // A nested run (a script calling a method that runs code) must not reuse
    // the outer run's buffer while Lua still reads from it.
    std::string chunk;
    chunk.reserve(kChunkHint.size() + code.size());
    chunk.append(kChunkHint);
    chunk.append(code);
    if (file != nullptr) {
        // Recorded before the run, because the lookup below may need this very entry if the chunk
        // fails. Two files with the same text share one entry, and it names the one run last.
        scriptFiles_[LuaScript::chunkHash(chunk)] = *file;
    }
    std::string error;
    LuaScript::ErrorPlace place;
    if (script_->run(chunk, chunk.c_str(), error, &place)) {
        return true;
    }
    debugLog("%s", error.c_str());
    if (file != nullptr) {
        // Said without the trace too: the file (the one whose function
        // failed, when that is another script file), its own line, and
        // Lua's message.
        std::string where = *file;
        if (place.known) {
            const auto other = scriptFiles_.find(place.chunkHash);
            if (other != scriptFiles_.end()) {
                where = other->second;
            }
            where += ":" + std::to_string(place.line - 1);
        }
        platform::tellUser("Script error in " + where + ": " + place.message);
    }
    return false;
}

bool ScriptingManager::init(std::string_view folder)
{
    if (!script_) {
        script_ = std::make_unique<LuaScript>(*binder_, interrupted_);
    }
    // The classes are registered before the folder runs, since its scripts may use them as soon as
    // they load.
    registerScriptClasses(*binder_);
    if (lua_State* state = script_->existingState()) {
        binder_->publish(state); // a code string ran before init: bring it up to date
    }
    return runScriptFolder(folder);
}

bool ScriptingManager::runScriptFolder(std::string_view folder)
{
    std::string why;
    std::vector<std::string> names = platform::listFiles(folder, ".lua", &why);
    if (!why.empty()) {
        platform::tellUser("The scripts folder " + platform::nativePath(folder) + " can not be read: " + why);
    }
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
        const std::string file = platform::nativePath(path);
        runChunk(scriptText(bytes), &file);
    }
    // Means that matching files were found, even if some were skipped or failed with an error.
    return true;
}

// The binder and the interrupt check stay, and init() builds the next script object from them.
void ScriptingManager::release() { script_.reset(); }
