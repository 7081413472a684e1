/*
 * Puts POSIX and std::filesystem calls behind the game's data paths, which nativePath converts
 * before they reach the system. Reads pass through openNative, which turns away what is not a
 * regular file, and readWholeFile builds on it. Writes first follow symlinks, then fill a
 * temporary file beside the target, sync it and rename it into place. Failures come back as return
 * values with an optional text, and no state is kept between calls.
 */
#include "platform/core/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

std::string nativePath(std::string_view dataPath)
{
    std::string p(dataPath);
    std::replace(p.begin(), p.end(), '\\', '/');
    // The separators are already '/', so one test covers both spellings. Repeated prefixes go too:
    // ".\.\data\x" ends as "data/x", and ".\" alone ends empty.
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

// "rb" counts as reading; "r+b" also writes, so it takes the fopen branch.
bool isReadMode(const char* mode) { return std::strchr(mode, 'r') != nullptr && std::strchr(mode, '+') == nullptr; }

// Reading opens only regular files: a folder would open and then report a
// size it does not have, and a FIFO would block the caller until someone
// writes to it. Other modes are fopen's, except that a folder does not open.
std::FILE* openNative(const std::string& native, const char* mode, std::string* why)
{
    auto fail = [&](int code, const char* reason) -> std::FILE* {
        if (why)
            *why = reason ? reason : std::strerror(code);
        // Set last, because building the text above may itself change errno, and callers may read
        // it after a null return.
        errno = code;
        return nullptr;
    };
    if (isReadMode(mode)) {
        // O_NONBLOCK lets the open of a FIFO return at once. The type is then checked on the
        // descriptor rather than the path, so the file tested is the file read; the flag is
        // cleared again before use.
        const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return fail(errno, nullptr);
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            // Saved because close() may overwrite errno.
            const int e = errno;
            ::close(fd);
            return fail(e, nullptr);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            return S_ISDIR(st.st_mode) ? fail(EISDIR, nullptr) : fail(EINVAL, "not a regular file");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // On success the stream owns the descriptor and fclose releases it; on failure it is still
        // ours to close.
        std::FILE* f = ::fdopen(fd, mode);
        if (!f) {
            const int e = errno;
            ::close(fd);
            return fail(e, nullptr);
        }
        return f;
    }
    std::FILE* f = std::fopen(native.c_str(), mode);
    if (!f)
        return fail(errno, nullptr);
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return fail(EISDIR, nullptr);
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
    std::string why;
    std::FILE* f = openNative(native, "rb", &why);
    if (!f)
        return fail(why.c_str());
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
    // A failure before this point leaves the caller's old contents in out, while a short read
    // below empties it. An empty file skips fread and succeeds with an empty vector.
    out.resize(static_cast<size_t>(size));
    size_t got = size > 0 ? std::fread(out.data(), 1, out.size(), f) : 0;
    std::fclose(f);
    if (got != out.size()) {
        out.clear();
        return fail("short read");
    }
    return true;
}

namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit on a path walk

// The file a path designates once every symlink on it is followed: the
// path itself when it is no link or names nothing yet. ELOOP on a cycle.
bool followLinks(std::string& path, std::string& why)
{
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        // A path that lstat can not examine counts as resolved, so a file not yet created can be
        // written; other errors surface when the caller uses the path. Only the last component is
        // examined here, since the kernel follows links among the folders itself.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        // Some file systems report size 0 for a link, hence the PATH_MAX fallback. readlink adds
        // no terminator, so the string is cut to the returned length.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            why = std::strerror(errno);
            return false;
        }
        target.resize(static_cast<size_t>(n));
        // A relative target counts from the link's own folder: "save/a" pointing to "b/c" becomes
        // "save/b/c".
        if (target.empty() || target[0] != '/') {
            const size_t cut = path.find_last_of('/');
            if (cut != std::string::npos)
                target = path.substr(0, cut + 1) + target;
        }
        path = std::move(target);
    }
    why = std::strerror(ELOOP);
    return false;
}

// No write permission for anyone, or none for us: the user made it so.
bool isReadOnly(const std::string& native, const struct stat& st)
{
    // The mode bits come first because access() grants root writing even to a 0444 file. Requiring
    // EACCES keeps other refusals, such as a read-only file system, from passing as the user's
    // choice.
    return S_ISREG(st.st_mode) &&
           ((st.st_mode & 0222) == 0 || (::access(native.c_str(), W_OK) != 0 && errno == EACCES));
}

} // namespace

bool isReadOnlyFile(std::string_view path)
{
    std::string target = nativePath(path);
    std::string why;
    struct stat st;
    return followLinks(target, why) && ::stat(target.c_str(), &st) == 0 && isReadOnly(target, st);
}

WriteStatus writeFile(std::string_view path, std::string_view bytes, std::string* error)
{
    std::string target = nativePath(path);
    std::string why;
    auto fail = [&](const std::string& file, const std::string& reason) {
        if (error)
            *error = file + ": " + reason;
        return WriteStatus::Failed;
    };
    if (!followLinks(target, why))
        return fail(target, why);

    // An existing file keeps its permission bits; one without write
    // permission is the user's choice and is left as it is.
    mode_t mode = 0666; // before the umask, as for any new file
    bool keepMode = false;
    struct stat st;
    // When stat fails, the defaults for a new file stay in force and any real obstacle shows up at
    // the open below.
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(target, std::strerror(EISDIR));
        if (S_ISREG(st.st_mode)) {
            if (isReadOnly(target, st)) {
                if (error)
                    *error = target + ": the file is read-only";
                return WriteStatus::ReadOnly;
            }
            mode = st.st_mode & 07777;
            keepMode = true;
        }
    }

    // Staying in the target's folder keeps both names on one file system, which rename() needs.
    const std::string temp = target + ".tmp";
    auto failTemp = [&](int code) {
        ::unlink(temp.c_str());
        return fail(temp, std::strerror(code));
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(temp, std::strerror(errno));
    // open() applies the umask and ignores the mode of a temporary file that already exists, so
    // the bits are set explicitly: 0664 under umask 022 would otherwise come out as 0644.
    if (keepMode && ::fchmod(fd, mode) != 0) {
        const int e = errno;
        ::close(fd);
        return failTemp(e);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may accept fewer bytes than asked, so the loop resumes at done; a signal before
        // any byte was written just repeats the call.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            return failTemp(e);
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename, or a crash could leave the target's name on contents that never
    // reached the disk. EINVAL means the file does not support syncing and is tolerated.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int e = errno;
        ::close(fd);
        return failTemp(e);
    }
    // Some file systems report a delayed write error only at close, so it still cancels the
    // replacement.
    if (::close(fd) != 0)
        return failTemp(errno);
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail(target, std::strerror(e));
    }
    return WriteStatus::Written;
}

bool writeFileAtomic(std::string_view path, std::string_view bytes, std::string* error)
{
    return writeFile(path, bytes, error) == WriteStatus::Written;
}

std::string resolvedPath(std::string_view path)
{
    std::string target = nativePath(path);
    std::string why;
    // The result is ignored: on a cycle the caller gets the link where following stopped.
    followLinks(target, why);
    return target;
}

bool fileExists(std::string_view path)
{
    std::error_code ec;
    return fs::is_regular_file(nativePath(path), ec);
}

bool fileModifiedTime(std::string_view path, long long& nanoseconds)
{
    struct stat st { };
    if (::stat(nativePath(path).c_str(), &st) != 0)
        return false;
    // 2 s and 5 ns give 2000000005.
    nanoseconds = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

bool removeFile(std::string_view path) { return std::remove(nativePath(path).c_str()) == 0; }

bool renameFile(std::string_view from, std::string_view to)
{
    // An existing file at the destination is replaced, as POSIX rename does.
    return std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
}

bool makeFolders(std::string_view path)
{
    std::error_code ec;
    // The call returns false for folders that already exist, so success is judged by the error
    // code instead.
    fs::create_directories(nativePath(path), ec);
    return !ec;
}

std::FILE* openFile(std::string_view path, const char* mode, std::string* why)
{
    return openNative(nativePath(path), mode, why);
}

std::string workingFolder()
{
    std::error_code ec;
    return fs::current_path(ec).string();
}

std::string executableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::vector<std::string> listFiles(std::string_view folder, std::string_view suffix, std::string* why)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::string native = nativePath(folder);
    if (native.empty())
        native = ".";
    // Folds ASCII letters only, independent of the locale; other bytes must match exactly.
    auto lower = [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    // The error-code forms keep the walk from throwing. An error midway ends it, with the names
    // found so far kept and the reason in why.
    for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that one entry whose type can not be read is skipped without
        // ending the walk.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        // Without this test the iterator below would start before the name's beginning.
        if (name.size() < suffix.size())
            continue;
        bool match = std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                                [&](char a, char b) {
                                    return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b));
                                });
        if (match)
            names.push_back(std::move(name));
    }
    if (ec && why)
        *why = ec.message();
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
