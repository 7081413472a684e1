#include "engine/loading/FileBuffer.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

namespace {

void realSleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::atomic<FileBuffer::SleepFunction> gSleep{&realSleep};

// Size of an open file, or -1 when it can not be told or is too large.
long fileSizeOf(std::FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(f);
    std::rewind(f);
    if (size < 0 || static_cast<unsigned long>(size) > FileBuffer::kMaxFileBytes)
        return -1;
    return size;
}

// Reads the whole of an open file, which it closes, into a zeroed block one
// byte longer than the file (parsers may rely on a zero behind the bytes).
bool readWhole(std::FILE* f, std::unique_ptr<char[]>& bytes, size_t& size)
{
    long length = fileSizeOf(f);
    if (length >= 0)
        bytes.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]());
    if (length < 0 || !bytes) {
        std::fputs("Memory error\n", stderr);
        std::fclose(f);
        return false;
    }
    size = static_cast<size_t>(length);
    size_t got = size > 0 ? std::fread(bytes.get(), 1, size, f) : 0;
    std::fclose(f);
    if (got != size) {
        std::fputs("Reading error\n", stderr);
        return false;
    }
    return true;
}

} // namespace

FileBuffer::FileBuffer(std::string path, bool raw) : path_(std::move(path)), raw_(raw) { }

void FileBuffer::setSleepFunction(SleepFunction sleep) { gSleep.store(sleep ? sleep : &realSleep); }

void FileBuffer::release()
{
    data_.reset();
    size_ = 0;
}

bool FileBuffer::load()
{
    release();
    return raw_ ? loadRaw() : loadText();
}

bool FileBuffer::loadRaw()
{
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < kOpenAttempts && !f; ++attempt) {
        if (attempt > 0)
            gSleep.load()(kOpenRetryDelayMs);
        f = platform::openFile(path_, "rb");
    }
    if (!f)
        return false;
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    if (!readWhole(f, bytes, size))
        return false;
    data_ = std::move(bytes);
    size_ = size;
    return true;
}

bool FileBuffer::loadText()
{
    std::FILE* f = platform::openFile(path_, "rb");
    if (!f)
        return false;
    std::unique_ptr<char[]> bytes;
    size_t got = 0;
    if (!readWhole(f, bytes, got))
        return false;
    // CR LF -> LF in place; the zeros behind the shorter text stay.
    size_t out = 0;
    for (size_t in = 0; in < got; ++in) {
        if (bytes[in] == '\r' && in + 1 < got && bytes[in + 1] == '\n')
            continue;
        bytes[out++] = bytes[in];
    }
    for (size_t i = out; i < got; ++i)
        bytes[i] = 0;
    data_ = std::move(bytes);
    size_ = out;
    return true;
}

bool FileBuffer::save(const char* bytes, size_t count)
{
    std::string error;
    const platform::WriteStatus status = platform::writeFile(path_, std::string_view(bytes, count), &error);
    if (status == platform::WriteStatus::Written)
        return true;
    debugLog("FileBuffer: can not save %s", error.c_str());
    if (status == platform::WriteStatus::ReadOnly) {
        platform::tellUser("Not saved: " + error); // the user's choice, left as it is
        return false;
    }
    // The file that failed and the system's reason.
    platform::showMessage("Can not save " + error, "error");
    return false;
}

bool fileExists(std::string_view path)
{
    std::FILE* f = platform::openFile(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}
