/*
 * The initialisation file on disk (see ini_file.h): path resolution from the
 * environment, bounded whole-file reads, and the locked, atomic replacement
 * that every write goes through.  Parsing and editing the text is left to
 * ini_document.cpp.
 */
#include "platform/profile/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <memory>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {
namespace {

// Closes a descriptor on every way out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int get() const { return fd_; }
    void Release() { fd_ = -1; }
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
// On failure errno says why.
bool MakeDirectories(const std::string& directory) {
    struct stat info;
    if (stat(directory.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    if (stat(directory.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

// Links are followed by hand, not with realpath, so that a link whose
// target is missing leads to the file to create rather than to nothing.
// Nothing when the chain is too long (a loop).
std::optional<std::string> FollowLinks(const std::string& path, bool& viaLink) {
    viaLink = false;
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(size_t(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) return std::nullopt;
        std::string next(target.data(), size_t(length));
        current = next[0] == '/' ? next : DirectoryOf(current) + "/" + next;
        viaLink = true;
    }
    return std::nullopt;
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

enum class LockResult { Locked, Busy, Failed };

// What the thread that waits for a lock and the write that asked for it
// share; whichever of the two is last to let go frees it.
struct LockWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    LockResult result = LockResult::Failed;
};

// Takes the lock within waitMs.  A blocking flock would let another
// process's lock freeze the screen for as long as it is held, and polling
// with LOCK_NB would lose the lock to a busy writer that takes it again at
// once (a poller is not queued for the lock the way a blocked flock is), so
// the blocking flock runs in a thread of its own while the write waits for
// it with a timeout.  The thread works on a duplicate of the descriptor: the
// lock belongs to the open file, which the write keeps.  A thread whose write
// gave up takes the lock when it comes free and lets it go at once.
LockResult LockWithin(int fd, int waitMs) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LockResult::Failed;
        if (waitMs <= 0) return LockResult::Busy;
        int waiting = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (waiting < 0) return LockResult::Failed;
        auto wait = std::make_shared<LockWait>();
        try {
            std::thread([wait, waiting] {
                int status;
                while ((status = flock(waiting, LOCK_EX)) != 0 && errno == EINTR) {
                }
                std::lock_guard<std::mutex> hold(wait->mutex);
                if (wait->abandoned && status == 0) flock(waiting, LOCK_UN);
                close(waiting);
                wait->finished = true;
                wait->result = status == 0 ? LockResult::Locked : LockResult::Failed;
                wait->done.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            close(waiting);
            return LockResult::Failed;
        }
        std::unique_lock<std::mutex> hold(wait->mutex);
        if (wait->done.wait_for(hold, std::chrono::milliseconds(waitMs),
                                [&] { return wait->finished; }))
            return wait->result;
        wait->abandoned = true;
        return LockResult::Busy;
    }
    return LockResult::Locked;
}

std::mutex g_stateMutex;
std::set<std::pair<std::string, std::string>> g_reported;
std::set<std::string> g_busyFiles;  // files whose lock a write waited for in vain
uint64_t g_replacements = 0;

// One line per file and reason: a dialog that writes fourteen keys to a
// read-only file says so once.
void Report(const std::string& path, const std::string& reason,
            const char* outcome = "not written") {
    std::lock_guard<std::mutex> hold(g_stateMutex);
    if (!g_reported.insert({path, reason + "; " + outcome}).second) return;
    fprintf(stderr, "kelvora: %s %s; %s\n", path.c_str(), reason.c_str(), outcome);
}

// What a failed step of a write (errno err) tells the user, after the
// file's path.
std::string WriteFailure(int err) {
    switch (err) {
    case ENOSPC: return "is on a full disk";
    case EDQUOT: return "is on a disk whose quota is used up";
    case EROFS: return "is on a read-only file system";
    case EACCES:
    case EPERM: return "is in a read-only folder";
    case EFBIG: return "would be larger than the file size limit allows";
    default: return std::string("could not be replaced (") + strerror(err) + ")";
    }
}

std::string TooBig() { return "is larger than " + std::to_string(kMaxFileSize >> 20) + " MB"; }

bool IsOurTemporaryName(std::string_view name, std::string_view base) {
    // mkostemp's six characters are letters and digits.
    if (name.size() != base.size() + 8 || name[0] != '.') return false;
    if (name.substr(1, base.size()) != base || name[base.size() + 1] != '.') return false;
    for (char c : name.substr(base.size() + 2))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Removes the temporary files that writers killed before their rename left
// beside the file: they may hold copies of the password.  Only this user's
// regular files over a minute old go, so that a writer still at work (which
// would hold the lock anyway) or a stranger's file is never touched.
void RemoveStaleTemporaries(const std::string& directory, const std::string& base) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    time_t now = time(nullptr);
    while (dirent* entry = readdir(dir)) {
        if (!IsOurTemporaryName(entry->d_name, base)) continue;
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (info.st_mtime > now - 60) continue;
        unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Writes text to a new temporary file beside path, flushed to the disk and
// with the old file's permissions (0600 for a secret file, whatever they
// were), and renames it over path.  The temporary file is removed again on
// every failure; 0, or the errno of the step that failed.
int ReplaceFile(const std::string& path, std::string_view text, const struct stat* old,
                bool secret) {
    std::string directory = DirectoryOf(path);
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = directory + "/." + base + ".XXXXXX";

    Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return errno;
    // The mode is set before any byte is written: the text may hold the
    // password, and a copy must be no easier to read than the file.
    bool ok = fchmod(fd.get(), old && !secret ? (old->st_mode & 07777) : 0600) == 0;
    // Keeping the owner only matters (and only works) when root edits a
    // user's file; a failure there must not stop the write.
    if (ok && old && (old->st_uid != geteuid() || old->st_gid != getegid()))
        (void)!fchown(fd.get(), old->st_uid, old->st_gid);
    int failure = ok ? 0 : errno;
    ok = ok && WriteAll(fd.get(), text);
    ok = ok && fsync(fd.get()) == 0;
    if (!ok && !failure) failure = errno;
    ok = fd.Close() && ok;
    if (!ok && !failure) failure = errno;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        if (!failure) failure = errno;
        unlink(temporary.c_str());
        return failure ? failure : EIO;
    }
    // The rename is only durable once the directory is on the disk too; the
    // new file is in place either way, so a failure here is not reported.
    Descriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
    return 0;
}

// Whether the file a write would replace may be written: a regular file
// that is not read-only, and, reached through a link, one of this user's in
// a folder of this user's (where a missing file would be made).  A refusal
// the user can mend is told.  exists and info describe what was found.
bool AcceptableTarget(const std::string& path, bool viaLink, bool& exists, struct stat& info) {
    exists = lstat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        Report(path, std::string("cannot be looked at (") + strerror(errno) + ")");
        return false;
    }
    if (viaLink) {
        struct stat folder;
        if (stat(DirectoryOf(path).c_str(), &folder) == 0 && folder.st_uid != geteuid()) {
            Report(path, "is in another user's folder, reached through a link");
            return false;
        }
    }
    if (!exists) return true;
    if (!S_ISREG(info.st_mode)) {
        Report(path, "is not a regular file");
        return false;
    }
    // A link may lead anywhere; only this user's own file is written
    // through it.
    if (viaLink && info.st_uid != geteuid()) {
        Report(path, "is another user's file, reached through a link");
        return false;
    }
    // The mode bits decide for root too, whom permissions do not stop.
    if (!(info.st_mode & S_IWUSR)) {
        Report(path, "is read-only");
        return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
        Report(path, errno == EROFS ? WriteFailure(EROFS) : std::string("is read-only"));
        return false;
    }
    return true;
}

// Opens (making it when missing) the lock file beside the file at path.  A
// link in its place is never followed, and only a regular file of this
// user's is used: anything else at that name is refused and told, as is a
// lock that cannot be made (a full disk, a read-only folder).  -1 on failure.
int OpenLock(const std::string& path, const std::string& lockPath) {
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    Descriptor lock(open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0600));
    const int makeError = errno;
    if (lock.get() < 0 && makeError != ELOOP) lock.Reset(open(lockPath.c_str(), O_RDONLY | flags));
    if (lock.get() < 0) {
        if (errno == ELOOP || makeError == ELOOP)
            Report(lockPath, "is a link");
        else
            Report(path, WriteFailure(makeError));
        return -1;
    }
    struct stat info;
    if (fstat(lock.get(), &info) != 0) return -1;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        Report(lockPath, "is not a regular file of yours");
        return -1;
    }
    int fd = lock.get();
    lock.Release();
    return fd;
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
    if (size_t(info.st_size) > kMaxFileSize) return ReadStatus::TooBig;
    text.resize(size_t(info.st_size) + 1);
    size_t length = 0;
    // The file may grow while it is read; the limit holds all the same.
    for (;;) {
        if (length == text.size()) {
            if (text.size() > kMaxFileSize) return ReadStatus::TooBig;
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
    if (length > kMaxFileSize) return ReadStatus::TooBig;
    text.resize(length);
    return ReadStatus::Ok;
}

void ReportTooBigToRead(const std::string& path) {
    Report(path, TooBig(), "not read, so every setting in it has its default");
}

bool UpdateFile(const std::string& givenPath, bool makeDirectory, const Editor& edit,
                bool secret) {
    if (makeDirectory && !MakeDirectories(DirectoryOf(givenPath))) {
        Report(givenPath, std::string("cannot have its folder made (") + strerror(errno) + ")");
        return false;
    }
    bool viaLink = false;
    std::optional<std::string> target = FollowLinks(givenPath, viaLink);
    if (!target) {
        Report(givenPath, "is a loop of links");
        return false;
    }
    const std::string& path = *target;
    struct stat info;
    bool exists;
    // Nothing is made beside a file that would be refused: no lock next to
    // a device, nor in a stranger's folder that a link leads to.
    if (!AcceptableTarget(path, viaLink, exists, info)) return false;

    // The lock lives in a file of its own: the settings file is replaced by
    // every write, and a lock on a replaced file would guard nothing.
    Descriptor lock(OpenLock(path, path + ".lock"));
    if (lock.get() < 0) return false;
    bool waitedBefore;
    {
        std::lock_guard<std::mutex> hold(g_stateMutex);
        waitedBefore = g_busyFiles.count(path) != 0;
    }
    LockResult locked = LockWithin(lock.get(), waitedBefore ? 0 : kLockWaitMs);
    {
        std::lock_guard<std::mutex> hold(g_stateMutex);
        if (locked == LockResult::Busy)
            g_busyFiles.insert(path);
        else
            g_busyFiles.erase(path);
    }
    if (locked == LockResult::Busy) {
        Report(path, "is locked by another process");
        return false;
    }
    if (locked != LockResult::Locked) {
        Report(path, "cannot be locked");
        return false;
    }

    // Looked at again under the lock: it may have changed meanwhile.
    if (!AcceptableTarget(path, viaLink, exists, info)) return false;

    // Re-read under the lock: another process may have written since the
    // caller last looked.
    std::string old;
    ReadStatus status = exists ? ReadWholeFile(path, old) : ReadStatus::Missing;
    if (status == ReadStatus::TooBig) {
        Report(path, TooBig());
        return false;
    }
    if (status == ReadStatus::Failed) {
        Report(path, std::string("cannot be read (") + strerror(errno) + ")");
        return false;
    }

    Edit result = edit(old, exists);
    // A secret file that others may read is narrowed by a rewrite of the
    // same text, even when the edit changes nothing.
    if (result.action == Edit::Action::Keep && secret && exists && (info.st_mode & 07777) != 0600)
        result = Edit{Edit::Action::Replace, old, {}};
    if (result.action == Edit::Action::Keep) return true;
    if (result.action == Edit::Action::Refuse) {
        Report(path, result.reason);
        return false;
    }
    if (result.text.size() > kMaxFileSize) {
        Report(path, "would grow larger than " + std::to_string(kMaxFileSize >> 20) + " MB");
        return false;
    }
    size_t slash = path.rfind('/');
    RemoveStaleTemporaries(DirectoryOf(path), slash == std::string::npos ? path : path.substr(slash + 1));
    if (int failure = ReplaceFile(path, result.text, exists ? &info : nullptr, secret)) {
        Report(path, WriteFailure(failure));
        return false;
    }
    std::lock_guard<std::mutex> hold(g_stateMutex);
    ++g_replacements;
    return true;
}

uint64_t ReplacementCount() {
    std::lock_guard<std::mutex> hold(g_stateMutex);
    return g_replacements;
}

}  // namespace profile
