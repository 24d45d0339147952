/*
 * The initialisation file on disk (see ini_file.h): path resolution from the
 * environment, bounded whole-file reads, and the locked, atomic replacement
 * that every write goes through.  Parsing and editing the text is left to
 * ini_document.cpp.
 */
#include "platform/profile/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora::profile {
namespace {

// Closes a descriptor on every way out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    bool Close() {
        if (fd_ < 0) return true;
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::optional<std::string> HomeDirectory() {
    const char* home = getenv("HOME");
    if (IsAbsolute(home)) return WithoutTrailingSlashes(home);
    // Without HOME (a bare service environment) the password database still
    // knows where the user's files live.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        IsAbsolute(result->pw_dir))
        return WithoutTrailingSlashes(result->pw_dir);
    return std::nullopt;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p, with every directory it makes private to the user: the settings
// hold the (scrambled) password.
bool MakeDirectories(const std::string& directory) {
    struct stat info;
    if (stat(directory.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A link to the settings file (a dotfiles checkout, say) stays a link: the
// file it points to is the one replaced, and locked.
std::string FollowLink(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target(real);
    free(real);
    return target;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

bool LockExclusive(int fd) {
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Writes text to a new temporary file beside path, flushed to the disk and
// with the old file's permissions, and renames it over path.  The temporary
// file is removed again on every failure.
bool ReplaceFile(const std::string& path, std::string_view text, const struct stat* old) {
    std::string directory = DirectoryOf(path);
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = directory + "/." + base + ".XXXXXX";

    Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;
    bool ok = WriteAll(fd.get(), text);
    if (ok && old) {
        ok = fchmod(fd.get(), old->st_mode & 07777) == 0;
        // Keeping the owner only matters (and only works) when root edits a
        // user's file; a failure there must not stop the write.
        if (ok && (old->st_uid != geteuid() || old->st_gid != getegid()))
            (void)!fchown(fd.get(), old->st_uid, old->st_gid);
    }
    ok = ok && fsync(fd.get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename is only durable once the directory is on the disk too; the
    // new file is in place either way, so a failure here is not reported.
    Descriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
    return true;
}

}  // namespace

std::optional<std::string> WindowsDirectory() {
    const char* config = getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config)) return WithoutTrailingSlashes(config) + "/kelvora";
    std::optional<std::string> home = HomeDirectory();
    if (!home) return std::nullopt;
    return (*home == "/" ? std::string() : *home) + "/.config/kelvora";
}

std::optional<std::string> ResolveFileName(std::string_view name, std::string_view windowsDir) {
    if (name.empty()) return std::nullopt;
    // Every part is checked, not just the last: "a/../../x" must not leave
    // the place the caller meant.
    for (size_t start = 0;;) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash - start);
        bool last = slash == std::string_view::npos;
        if (part == "..") return std::nullopt;
        if (last && (part.empty() || part == ".")) return std::nullopt;
        if (last) break;
        start = slash + 1;
    }
    if (name.find('/') != std::string_view::npos) return std::string(name);
    if (windowsDir.empty()) return std::nullopt;
    std::string path(windowsDir);
    path.append("/").append(name);
    return path;
}

ReadStatus ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    // Non-blocking, so that a FIFO in the file's place cannot hang a read.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat info;
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadStatus::Failed;
    if (size_t(info.st_size) > kMaxFileSize) return ReadStatus::Failed;
    text.resize(size_t(info.st_size) + 1);
    size_t length = 0;
    // The file may grow while it is read; the limit holds all the same.
    for (;;) {
        if (length == text.size()) {
            if (text.size() > kMaxFileSize) return ReadStatus::Failed;
            text.resize(std::min(text.size() * 2, kMaxFileSize + 1));
        }
        ssize_t got = read(fd.get(), text.data() + length, text.size() - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            return ReadStatus::Failed;
        }
        if (got == 0) break;
        length += size_t(got);
    }
    if (length > kMaxFileSize) return ReadStatus::Failed;
    text.resize(length);
    return ReadStatus::Ok;
}

bool UpdateFile(const std::string& givenPath, bool makeDirectory,
                const std::function<std::optional<std::string>(std::string_view, bool)>& edit) {
    if (makeDirectory && !MakeDirectories(DirectoryOf(givenPath))) return false;
    std::string path = FollowLink(givenPath);

    // The lock lives in a file of its own: the settings file is replaced by
    // every write, and a lock on a replaced file would guard nothing.
    std::string lockPath = path + ".lock";
    Descriptor lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (lock.get() < 0)
        lock.Reset(open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (lock.get() < 0 || !LockExclusive(lock.get())) return false;

    // Re-read under the lock: another process may have written since the
    // caller last looked.
    std::string old;
    ReadStatus status = ReadWholeFile(path, old);
    if (status == ReadStatus::Failed) return false;
    struct stat info;
    bool exists = status == ReadStatus::Ok;
    if (exists && stat(path.c_str(), &info) != 0) return false;

    std::optional<std::string> text = edit(old, exists);
    if (!text) return true;
    if (text->size() > kMaxFileSize) return false;
    return ReplaceFile(path, *text, exists ? &info : nullptr);
}

}  // namespace kelvora::profile
