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

// Writes to a temporary file in the same folder, flushes it and renames it
// over `path`, so a failed or interrupted write leaves the old file intact.
bool writeFileAtomic(std::string_view path, std::string_view bytes, std::string* error = nullptr);

bool fileExists(std::string_view path);
bool removeFile(std::string_view path);
bool renameFile(std::string_view from, std::string_view to);
bool makeFolders(std::string_view path);

// fopen over the converted path. A folder does not open, like a missing file.
std::FILE* openFile(std::string_view path, const char* mode);

// Names (without folder) of the regular files in `folder` whose names end in
// `suffix`, compared case-insensitively, sorted by byte order.
std::vector<std::string> listFiles(std::string_view folder, std::string_view suffix);

} // namespace platform
