#pragma once
// A whole file in memory: its bytes (owned), its path and its size.
// Raw mode (every load task) reads the bytes as they are and retries the open
// a few times, for a file that another program is still writing; text mode
// (scripts) turns CR LF pairs into LF and keeps a terminating zero byte.
// One holder at a time: a load task fills it on the loader thread and hands it
// to its resource, which the main thread reads once the task has finished.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class FileBuffer {
public:
    // How long a raw open waits between attempts, and how often it tries.
    static constexpr int kOpenAttempts = 8;
    static constexpr uint32_t kOpenRetryDelayMs = 100;
    // Larger files are refused ("Memory error"): sizes are 32-bit in every
    // file format of the game, and a folder opened as a file reports an
    // absurd size.
    static constexpr size_t kMaxFileBytes = size_t(1) << 30;

    using SleepFunction = void (*)(uint32_t ms);

    explicit FileBuffer(std::string path, bool raw = true);
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Frees what the buffer held, then reads the whole file. False (and an
    // empty buffer) when the file does not open, is too large or reads short.
    bool load();
    // Writes the bytes to the buffer's path through a temporary file in the
    // same folder, so a failed write leaves the previous file intact (a
    // symlink's target is written, with its permissions; a read-only file is
    // left alone and said in one line). A write that fails shows "Can not
    // save <file>: <reason>" (caption "error"), naming the file that failed.
    // Main thread (it may show a message box).
    bool save(const char* bytes, size_t count);
    bool save(std::string_view text) { return save(text.data(), text.size()); }
    // Frees the bytes; the size becomes 0.
    void release();

    const char* getData() const { return data_.get(); }
    char* getData() { return data_.get(); }
    // Bytes held. In text mode the length of the converted text; the zero
    // after it is not counted.
    size_t getSize() const { return size_; }
    bool hasData() const { return data_ != nullptr; }
    const std::string& getPath() const { return path_; }
    bool isRaw() const { return raw_; }

    // The wait between open attempts (tests make it instant). nullptr restores
    // the real sleep. Set it only while no load runs.
    static void setSleepFunction(SleepFunction sleep);

private:
    bool loadRaw();
    bool loadText();

    std::string path_;
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    bool raw_;
};

// True when the file opens for reading (it is closed again at once). The probe
// of the ".dds" companion and of an effect's ".precompiled" cache. Any thread.
bool fileExists(std::string_view path);
