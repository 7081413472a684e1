/*
 * Streams bytes to the target's path plus ".tmp". One short write sets `failed_` for good, so
 * later successful writes cannot lead to a commit. `close` and `discard` both null `file_`, which
 * makes the destructor's own `close` do nothing after either.
 */
#include "engine/loading/FileDataSaver.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

FileDataSaver::FileDataSaver(std::string path) : path_(std::move(path)), tempPath_(path_ + ".tmp")
{
    file_ = platform::openFile(tempPath_, "wb");
    if (!file_)
        debugLog("ERROR FileDataSaver -> can not create %s", tempPath_.c_str());
}

FileDataSaver::~FileDataSaver() { close(); }

size_t FileDataSaver::write(const void* bytes, size_t count)
{
    if (!file_)
        return 0;
    size_t written = count > 0 ? std::fwrite(bytes, 1, count, file_) : 0;
    if (written != count)
        failed_ = true;
    return written;
}

bool FileDataSaver::close()
{
    if (!file_)
        return false;
    bool ok = !failed_ && std::fflush(file_) == 0;
    // `fclose` stands left of the && so the handle is closed even when `ok` is already false.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && !platform::renameFile(tempPath_, path_)) {
        debugLog("ERROR FileDataSaver -> can not replace %s", path_.c_str());
        ok = false;
    }
    if (!ok)
        platform::removeFile(tempPath_);
    return ok;
}

void FileDataSaver::discard()
{
    if (!file_)
        return;
    std::fclose(file_);
    file_ = nullptr;
    platform::removeFile(tempPath_);
}
