#pragma once
// The file layer. Data addresses keep their original form everywhere they are
// names or keys (".\data\sounds\x.ogg"); only this layer converts them when it
// opens a file: "\" becomes "/" and a leading ".\" or "./" is dropped. Paths
// are relative to the working directory (the game folder). Any thread.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ".\data\x\y.xml" -> "data/x/y.xml".
std::string nativePath(std::string_view dataPath);

// The part after the last '/' or '\'.
std::string_view fileNameOf(std::string_view path);

// The part before the last '/' or '\' (empty when there is none).
std::string_view folderOf(std::string_view path);

// Reads a whole file. A short read is a failure, and so is a folder. On failure `error` (when
// given) says why, naming the file.
bool readWholeFile(std::string_view path, std::vector<char>& out, std::string* error = nullptr);

enum class WriteStatus { Written, ReadOnly, Failed };

// Replaces the contents of the file at `path`: writes a temporary file
// beside it, flushes it and renames it over the file, so a failed or
// interrupted write leaves the old file intact. A symlink is followed and
// its target written; an existing file keeps its permission bits; a file
// without write permission is the user's choice: it is left untouched and
// the answer is ReadOnly. On failure `error` (when given) holds "<file>:
// <the system's reason>", naming the file that failed (the temporary file
// or the target, in native form).
WriteStatus writeFile(std::string_view path, std::string_view bytes, std::string* error = nullptr);
// The same, true only when the file was written.
bool writeFileAtomic(std::string_view path, std::string_view bytes, std::string* error = nullptr);

// A regular file (after its symlinks) that has no write permission.
bool isReadOnlyFile(std::string_view path);

// The native path of the file `path` designates once its symlinks are
// followed (itself when it is none).
std::string resolvedPath(std::string_view path);

bool fileExists(std::string_view path);
// The last modification time of the file (after its symlinks), in
// nanoseconds since the epoch; false when it can not be read.
bool fileModifiedTime(std::string_view path, long long& nanoseconds);
bool removeFile(std::string_view path);
bool renameFile(std::string_view from, std::string_view to);
bool makeFolders(std::string_view path);

// fopen over the converted path. To read, only a regular file opens: a
// folder, a FIFO (which never blocks the call) or a device fails. On failure
// errno is set (ENOENT: the file is not there) and `why`, when given, holds
// the system's reason.
std::FILE* openFile(std::string_view path, const char* mode, std::string* why = nullptr);

// The process's working directory, and the folder of its executable (empty
// when it can not be found), both absolute.
std::string workingFolder();
std::string executableFolder();

// Names (without folder) of the regular files in `folder` whose names end in
// `suffix`, compared case-insensitively, sorted by byte order. A folder that
// can not be read gives none, with the system's reason in `why` (when given).
std::vector<std::string> listFiles(std::string_view folder, std::string_view suffix, std::string* why = nullptr);

} // namespace platform
