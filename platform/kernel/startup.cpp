// Start-up shared by every program: the command line, the module's
// instance lock (the "previous instance" a module is told about), opening
// the screen and calling WinMain.  Which backend is used is the program's
// choice, made before it calls in here.
#include "platform/kernel/startup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/handle_table.h"
#include "platform/platform.h"
#include "platform/user/user_seam.h"

namespace kernel {
namespace {

constexpr uintptr_t kInstance = (uintptr_t(platform::kTagInstance) << 24) | 1;
constexpr uintptr_t kPreviousInstance = (uintptr_t(platform::kTagInstance) << 24) | 2;

bool IsDirectory(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The lock's file name carries only letters, digits, '-' and '_' of the
// module's name, so that no name can reach outside the directory.
std::string LockPath(const char* moduleName) {
    std::string name;
    for (const char* p = moduleName ? moduleName : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
        name += keep ? char(c) : '_';
    }
    if (name.empty()) name = "module";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsDirectory(runtime)) return std::string(runtime) + "/kelvora-" + name + ".lock";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = IsDirectory(tmp) ? tmp : "/tmp";
    return dir + "/kelvora-" + name + "-" + std::to_string(getuid()) + ".lock";
}

// Takes the module's lock for the life of the process.  True when another
// process holds it: a previous instance is running.  Where the lock cannot
// be had at all (no directory, a file that is not ours), the module runs
// as the first instance, after one line on stderr.
bool PreviousInstanceRunning(const char* moduleName) {
    static int fd = -1;
    if (fd >= 0) return false;  // this process holds it already
    std::string path = LockPath(moduleName);
    // A shared directory may hold a planted link or someone else's file:
    // links are not followed and only our own regular file is used.
    int f = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (f < 0) {
        std::fprintf(stderr, "kelvora: cannot open the instance lock %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    struct stat st;
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        std::fprintf(stderr, "kelvora: the instance lock %s is not this user's file; ignored\n",
                     path.c_str());
        close(f);
        return false;
    }
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(f);
        if (err == EWOULDBLOCK) return true;
        std::fprintf(stderr, "kelvora: cannot lock %s: %s\n", path.c_str(), std::strerror(err));
        return false;
    }
    fd = f;
    return false;
}

}  // namespace

int RunModuleArgs(int argc, char** argv, const char* moduleName, EntryPoint entry) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i] ? argv[i] : "";
    }
    return RunEntry(line.c_str(), moduleName, entry);
}

int RunEntry(const char* commandLine, const char* moduleName, EntryPoint entry,
             bool instanceLock) {
    if (!entry) return 2;
    bool previous = instanceLock && PreviousInstanceRunning(moduleName);
    char error[256] = "";
    if (!user::Init(error, sizeof error)) {
        const backend::Backend* b = backend::Current();
        if (b && b->display_opened && b->display_opened())
            std::fprintf(stderr, "kelvora: %s\n", error);
        else
            std::fprintf(stderr, "kelvora: cannot open the display: %s\n", error);
        return 2;
    }
    int result = entry(platform::ToHandle<HINSTANCE>(kInstance),
                         previous ? platform::ToHandle<HINSTANCE>(kPreviousInstance) : nullptr,
                         commandLine ? commandLine : "", SW_SHOWNORMAL);
    user::Shutdown();
    return result;
}

void EndAfterDisplayLoss() {
    // Destroying a window takes the windows it owns along; the bound only
    // guards against a procedure that makes new windows as it goes.
    for (int i = 0; i < 1000; ++i) {
        HWND window = GetWindow(GetDesktopWindow(), GW_CHILD);
        if (!window) break;
        DestroyWindow(window);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(kExitDisplayLost);
}

}  // namespace kernel
