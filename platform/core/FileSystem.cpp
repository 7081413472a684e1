#include "platform/core/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

std::string nativePath(std::string_view dataPath)
{
    std::string p(dataPath);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.size() >= 2 && p[0] == '.' && p[1] == '/')
        p.erase(0, 2);
    return p;
}

std::string_view fileNameOf(std::string_view path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view folderOf(std::string_view path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

namespace {

// fopen, except that a folder is not a file: opening one to read would
// succeed and then report a size the folder does not have.
std::FILE* openNative(const std::string& native, const char* mode)
{
    std::FILE* f = std::fopen(native.c_str(), mode);
    if (!f)
        return nullptr;
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

} // namespace

bool readWholeFile(std::string_view path, std::vector<char>& out, std::string* error)
{
    const std::string native = nativePath(path);
    auto fail = [&](const char* why) {
        if (error)
            *error = std::string("can not read ") + std::string(path) + ": " + why;
        return false;
    };
    std::FILE* f = openNative(native, "rb");
    if (!f)
        return fail(std::strerror(errno));
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return fail("not seekable");
    }
    long size = std::ftell(f);
    if (size < 0) {
        std::fclose(f);
        return fail("size unknown");
    }
    std::rewind(f);
    out.resize(static_cast<size_t>(size));
    size_t got = size > 0 ? std::fread(out.data(), 1, out.size(), f) : 0;
    std::fclose(f);
    if (got != out.size()) {
        out.clear();
        return fail("short read");
    }
    return true;
}

bool writeFileAtomic(std::string_view path, std::string_view bytes, std::string* error)
{
    const std::string native = nativePath(path);
    const std::string temp = native + ".tmp";
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "can not write " + std::string(path) + ": " + why;
        ::unlink(temp.c_str());
        return false;
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int e = errno;
            ::close(fd);
            return fail(std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        int e = errno;
        ::close(fd);
        return fail(std::strerror(e));
    }
    if (::close(fd) != 0)
        return fail(std::strerror(errno));
    if (std::rename(temp.c_str(), native.c_str()) != 0)
        return fail(std::strerror(errno));
    return true;
}

bool fileExists(std::string_view path)
{
    std::error_code ec;
    return fs::is_regular_file(nativePath(path), ec);
}

bool removeFile(std::string_view path)
{
    return std::remove(nativePath(path).c_str()) == 0;
}

bool renameFile(std::string_view from, std::string_view to)
{
    return std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
}

bool makeFolders(std::string_view path)
{
    std::error_code ec;
    fs::create_directories(nativePath(path), ec);
    return !ec;
}

std::FILE* openFile(std::string_view path, const char* mode)
{
    return openNative(nativePath(path), mode);
}

std::vector<std::string> listFiles(std::string_view folder, std::string_view suffix)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::string native = nativePath(folder);
    if (native.empty())
        native = ".";
    auto lower = [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (name.size() < suffix.size())
            continue;
        bool match = std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
            [&](char a, char b) { return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b)); });
        if (match)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
