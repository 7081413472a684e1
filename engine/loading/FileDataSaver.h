#pragma once
// Byte sinks for the files the game writes itself (the mesh cache, the effect
// variant cache). `FileDataSaver` writes into a temporary file beside its
// target and renames it into place only when it is closed after every write
// succeeded, so a crash or a failed write leaves the previous file intact.
// One user at a time, any thread.

#include <cstddef>
#include <cstdio>
#include <string>

class DataSaver {
public:
    virtual ~DataSaver() = default;
    virtual bool isOpen() const = 0;
    // The number of bytes written.
    virtual size_t write(const void* bytes, size_t count) = 0;
};

class FileDataSaver final : public DataSaver {
public:
    explicit FileDataSaver(std::string path);
    // Closes (and so commits) unless discarded.
    ~FileDataSaver() override;
    FileDataSaver(const FileDataSaver&) = delete;
    FileDataSaver& operator=(const FileDataSaver&) = delete;

    bool isOpen() const override { return file_ != nullptr; }
    size_t write(const void* bytes, size_t count) override;

    // Flushes and renames the temporary over the target; false (and the
    // target untouched) when the file never opened or any write failed.
    bool close();
    // Drops what was written; the target stays as it was.
    void discard();

    const std::string& getPath() const { return path_; }

private:
    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};
