/*
 * What a write must never do: lose the old file when it cannot be made,
 * leave a temporary file behind, lose another process's key, or crash on a
 * file that is not a settings file at all.  Ordinary reads and writes are
 * tested in the other files of this folder.
 */
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "profile_test_support.h"

using namespace profiletest;

namespace {

const char kFixture[] =
    "; Kelvora settings\n"
    "[Screen Saver.Lottery]\n"
    "Speed=5\n"
    "Balls=6\n"
    "\n"
    "[Other]\n"
    "Keep=yes\n";

// Runs body in a child process and gives its exit code (or -1 when it
// died), so that limits and crashes stay out of the test process.
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Mounts a tmpfs of sizeKb kilobytes (read-only when asked) over
// directory, in a mount namespace of this process's own so that nothing
// outside sees it.  False where mounting is not allowed (no root).
bool MountPrivateTmpfs(const fs::path& directory, int sizeKb, bool readOnly) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    std::string options = "size=" + std::to_string(sizeKb) + "k";
    return mount("tmpfs", directory.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                 options.c_str()) == 0;
}

// Lines of text, for what a write said on stderr.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class ProfileSafety : public ProfileTest {
protected:
    // Runs body in a child with its stderr in a file; gives the exit code
    // and what it said.
    int InChildSaying(const std::function<int()>& body, std::string* said) {
        fs::path errors = dir_ / "stderr";
        int code = InChild([&] {
            int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 2) < 0) return 99;
            return body();
        });
        *said = ReadBytes(errors);
        return code;
    }

    void ExpectOldFileWhole(const std::string& fixture) {
        EXPECT_EQ(ReadBytes(controlIni()), fixture);
        for (const std::string& name : FileNames(windowsDir()))
            EXPECT_TRUE(name == "control.ini" || name == "control.ini.lock") << "left behind: " << name;
    }
};

TEST_F(ProfileSafety, AFullDiskLeavesTheOldFileWholeAndSaysSoOnce) {
    PutControlIni(kFixture);
    // A small tmpfs filled up to its last block, where mounting is allowed;
    // else a file-size limit at the old file's size, which makes the
    // temporary file's write fail half-way the way a full disk does and,
    // unlike permissions, holds for root too.
    const fs::path windows = windowsDir();
    std::string said;
    int code = InChildSaying([&] {
        const char* expected = "would be larger than the file size limit allows";
        if (MountPrivateTmpfs(windows, 64, false)) {
            WriteBytes(windows / "control.ini", kFixture);
            std::string filler(4096, 'f');
            int fd = open((windows / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
            while (write(fd, filler.data(), filler.size()) > 0) {
            }
            close(fd);
            expected = "is on a full disk";
        } else {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{sizeof kFixture, sizeof kFixture};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string value(5000, 'x');
        for (int i = 0; i < 3; ++i)
            if (WritePrivateProfileString("Screen Saver.Lottery", "Long", value.c_str(),
                                          "control.ini"))
                return 1;
        if (ReadBytes(windows / "control.ini") != kFixture) return 2;
        fprintf(stderr, "%s\n", expected);
        return 0;
    }, &said);
    EXPECT_EQ(code, 0) << "the write did not report its failure, or changed the file";
    // Three failed writes: one line, with the reason.
    std::vector<std::string> lines = LinesOf(said);
    ASSERT_EQ(lines.size(), 2u) << said;
    EXPECT_EQ(lines[0], "kelvora: " + controlIni().string() + " " + lines[1] + "; not written");
    ExpectOldFileWhole(kFixture);
}

TEST_F(ProfileSafety, AReadOnlyFolderIsToldOnce) {
    // Permissions for a user; for root, whom they do not stop, a read-only
    // file system.
    PutControlIni(kFixture);
    const fs::path windows = windowsDir();
    std::string said;
    int code = InChildSaying([&] {
        if (geteuid() == 0) {
            if (!MountPrivateTmpfs(windows, 64, false)) return 77;
            WriteBytes(windows / "control.ini", kFixture);
            if (mount(nullptr, windows.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return 77;
        } else {
            chmod(windows.c_str(), 0555);
        }
        for (int i = 0; i < 3; ++i)
            if (WritePrivateProfileString("Other", "Keep", "no", "control.ini")) return 1;
        return ReadBytes(windows / "control.ini") == kFixture ? 0 : 2;
    }, &said);
    chmod(windows.c_str(), 0755);
    if (code == 77) GTEST_SKIP() << "no read-only folder can be had here";
    EXPECT_EQ(code, 0) << "the write did not report its failure, or changed the file";
    std::vector<std::string> lines = LinesOf(said);
    ASSERT_EQ(lines.size(), 1u) << said;
    const std::string start = "kelvora: " + controlIni().string() + " is ";
    EXPECT_EQ(lines[0].compare(0, start.size(), start), 0) << said;
    EXPECT_TRUE(lines[0].find("read-only folder; not written") != std::string::npos ||
                lines[0].find("read-only file system; not written") != std::string::npos)
        << said;
}

TEST_F(ProfileSafety, MissingPermissionsLeaveTheOldFileWhole) {
    if (geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
    struct Case {
        const char* name;
        fs::path path;
        mode_t denied, restored;
    } cases[] = {
        {"a read-only directory", windowsDir(), 0555, 0755},
        {"an unreadable file", controlIni(), 0, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutControlIni(kFixture);
        chmod(c.path.c_str(), c.denied);
        EXPECT_FALSE(WritePrivateProfileString("Screen Saver.Lottery", "Speed", "9", "control.ini"));
        chmod(c.path.c_str(), c.restored);
        ExpectOldFileWhole(kFixture);
    }
}

TEST_F(ProfileSafety, NothingButAFileIsReadOrReplaced) {
    // A directory in the file's place, and a file in the directory's place.
    fs::create_directories(controlIni());
    EXPECT_EQ(Read("Other", "Keep"), "<default>");
    EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
    EXPECT_TRUE(fs::is_directory(controlIni()));

    WriteBytes(dir_ / "plain", kFixture);
    std::string inside = (dir_ / "plain" / "x.ini").string();
    EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", inside.c_str()));
    EXPECT_EQ(ReadBytes(dir_ / "plain"), kFixture);

    // A FIFO must not hang a read or a write.
    std::string fifo = (dir_ / "fifo.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Read("Other", "Keep", "<default>", fifo.c_str()), "<default>");
    EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", fifo.c_str()));
}

TEST_F(ProfileSafety, TwoProcessesWritingAtOnceLoseNoKey) {
    PutControlIni(kFixture);
    // Each writer also checks, before every write, that its previous value
    // is still there: a lost update shows at once, not only at the end.
    auto writer = [](const char* key) {
        return [key] {
            for (int i = 0; i < 1000; ++i) {
                if (i > 0 && GetPrivateProfileInt("Screen Saver.Lottery", key, -1,
                                                  "control.ini") != UINT(i - 1))
                    return 2;
                if (!WritePrivateProfileString("Screen Saver.Lottery", key,
                                               std::to_string(i).c_str(), "control.ini"))
                    return 1;
            }
            return 0;
        };
    };
    // A reader alongside sees a whole file every time: the untouched key is
    // always there.
    auto reader = [] {
        for (int i = 0; i < 2000; ++i) {
            char buffer[8];
            GetPrivateProfileString("Other", "Keep", "lost", buffer, sizeof buffer, "control.ini");
            if (std::string(buffer) != "yes") return 1;
        }
        return 0;
    };
    std::function<int()> bodies[] = {writer("K_a"), writer("K_b"), reader};
    pid_t pids[3];
    for (int i = 0; i < 3; ++i) {
        pids[i] = fork();
        if (pids[i] == 0) _exit(bodies[i]());
        ASSERT_GT(pids[i], 0);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid;
    }

    EXPECT_EQ(Read("Screen Saver.Lottery", "K_a"), "999");
    EXPECT_EQ(Read("Screen Saver.Lottery", "K_b"), "999");
    EXPECT_EQ(Read("Screen Saver.Lottery", "Speed"), "5");
    EXPECT_EQ(Read("Screen Saver.Lottery", "Balls"), "6");
    EXPECT_EQ(Read("Other", "Keep"), "yes");
    std::string text = ReadBytes(controlIni());
    EXPECT_EQ(text.rfind("; Kelvora settings\n", 0), 0u);
    EXPECT_EQ(FileNames(windowsDir()), (std::set<std::string>{"control.ini", "control.ini.lock"}));
}

TEST_F(ProfileSafety, GarbageNeverCrashesAndIsKept) {
    // Bytes drawn mostly from the format's own punctuation, NUL included,
    // so that the garbage has broken headers, lone returns and odd keys.
    const char alphabet[] = "[]=;\r\n\n \t\0abcAB\xA3\xFF";
    uint32_t state = 12345;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string garbage(4096 * (round + 1), '\0');
        for (char& c : garbage) {
            state = state * 1664525u + 1013904223u;
            c = alphabet[(state >> 16) % (sizeof alphabet - 1)];
        }
        PutControlIni(garbage);
        char buffer[64];
        for (const char* name : {"a", "A", "b", "ab", "", " "})
            GetPrivateProfileString(name, name, "", buffer, sizeof buffer, "control.ini");
        GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "control.ini");
        GetPrivateProfileString("a", nullptr, "", buffer, sizeof buffer, "control.ini");
        GetPrivateProfileInt("a", "b", 0, "control.ini");

        // A section the garbage cannot hold goes at the end, after every
        // old byte.
        ASSERT_TRUE(WritePrivateProfileString("Kelvora Test", "Key", "value", "control.ini"));
        EXPECT_EQ(Read("Kelvora Test", "Key"), "value");
        std::string after = ReadBytes(controlIni());
        EXPECT_EQ(after.compare(0, garbage.size(), garbage), 0);
    }
}

TEST_F(ProfileSafety, HugeFilesAreLeftAlone) {
    const off_t limit = 16 << 20;
    // At the limit the file still reads, but a write that would pass it is
    // refused; past the limit reads give defaults.
    PutControlIni("[Other]\nKeep=yes\n");
    ASSERT_EQ(truncate(controlIni().c_str(), limit), 0);
    EXPECT_EQ(Read("Other", "Keep"), "yes");
    EXPECT_FALSE(WritePrivateProfileString("Other", "New", "value", "control.ini"));
    EXPECT_EQ(fs::file_size(controlIni()), uintmax_t(limit));

    ASSERT_EQ(truncate(controlIni().c_str(), limit + 1), 0);
    EXPECT_EQ(Read("Other", "Keep"), "<default>");
    EXPECT_EQ(GetPrivateProfileInt("Other", "Keep", 7, "control.ini"), 7u);
    EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
    EXPECT_EQ(fs::file_size(controlIni()), uintmax_t(limit + 1));
    EXPECT_EQ(ReadBytes(controlIni()).compare(0, 17, "[Other]\nKeep=yes\n"), 0);
    EXPECT_EQ(FileNames(windowsDir()), (std::set<std::string>{"control.ini", "control.ini.lock"}));
}

TEST_F(ProfileSafety, AFileTooBigToReadOrWriteIsToldOnceForEach) {
    const off_t limit = 16 << 20;
    const std::string path = controlIni().string();
    PutControlIni("[Other]\nKeep=yes\n");
    ASSERT_EQ(truncate(controlIni().c_str(), limit), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WritePrivateProfileString("Other", "New", "value", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("Other", "New", "value", "control.ini"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelvora: " + path + " would grow larger than 16 MB; not written\n");

    ASSERT_EQ(truncate(controlIni().c_str(), limit + 1), 0);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Read("Other", "Keep"), "<default>");
        EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelvora: " + path +
                  " is larger than 16 MB; not read, so every setting in it has its default\n"
                  "kelvora: " + path + " is larger than 16 MB; not written\n");
}

// Another process holding the write lock: it takes the lock, says so
// through a pipe and keeps it for holdMs, then ends.
class LockHolder {
public:
    LockHolder(const fs::path& lockPath, int holdMs) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
            (void)!write(ready[1], "x", 1);
            usleep(useconds_t(holdMs) * 1000);
            _exit(0);
        }
        char byte;
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

TEST_F(ProfileSafety, AHeldLockDelaysAWriteButNeverHangsIt) {
    struct Case {
        const char* name;
        int holdMs;
        bool written;
    } cases[] = {
        {"released soon", 300, true},
        {"held for good", 60000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutControlIni(kFixture);
        LockHolder holder(windowsDir() / "control.ini.lock", c.holdMs);
        // The write runs in a child with an alarm, so that a write that
        // waits without end fails the test instead of hanging it.
        int code = InChild([] {
            alarm(10);
            return WritePrivateProfileString("Other", "Keep", "no", "control.ini") ? 1 : 0;
        });
        EXPECT_EQ(code, c.written ? 1 : 0);
        if (!c.written) ExpectOldFileWhole(kFixture);
    }
}

TEST_F(ProfileSafety, StaleTemporaryFilesOfOursAreRemovedAtTheNextWrite) {
    PutControlIni(kFixture);
    struct Case {
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {".control.ini.a1B2c3", 120, true},   // left by a killed writer
        {".control.ini.Zz9xY8", 10, false},   // perhaps another writer's, still at work
        {".control.ini.a1B2c", 120, false},   // not our name
        {".control.ini.a1B2c3d", 120, false},
        {".other.ini.a1B2c3", 120, false},
        {"control.ini.a1B2c3", 120, false},
    };
    timeval now;
    gettimeofday(&now, nullptr);
    for (const Case& c : cases) {
        WriteBytes(windowsDir() / c.name, "[S]\nPassword=secret\n");
        timeval times[2] = {{now.tv_sec - c.ageSeconds, 0}, {now.tv_sec - c.ageSeconds, 0}};
        ASSERT_EQ(utimes((windowsDir() / c.name).c_str(), times), 0);
    }
    ASSERT_TRUE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(windowsDir() / c.name), c.removed) << c.name;
}

TEST_F(ProfileSafety, AReadOnlyFileIsNotReplaced) {
    // The mode bits decide, so that root (which permissions do not stop)
    // respects them too.
    PutControlIni(kFixture);
    chmod(controlIni().c_str(), 0444);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("read-only"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    ExpectOldFileWhole(kFixture);
    chmod(controlIni().c_str(), 0600);
}

TEST_F(ProfileSafety, LinksAreWrittenThroughToTheirTargets) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& target)> make;  // makes the target
        bool written;
    } cases[] = {
        {"a file", [](const fs::path& t) { WriteBytes(t, "[Other]\nKeep=yes\n"); }, true},
        {"a missing file", [](const fs::path&) {}, true},
        {"a link to a file",
         [](const fs::path& t) {
             WriteBytes(t.string() + ".real", "[Other]\nKeep=yes\n");
             fs::create_symlink(t.string() + ".real", t);
         },
         true},
        {"a directory", [](const fs::path& t) { fs::create_directories(t); }, false},
        {"a FIFO", [](const fs::path& t) { mkfifo(t.c_str(), 0600); }, false},
        {"another user's file",
         [](const fs::path& t) {
             WriteBytes(t, "[Other]\nKeep=yes\n");
             (void)!chown(t.c_str(), 65534, 65534);
         },
         false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's file" && geteuid() != 0) continue;
        fs::path place = dir_ / ("targets" + std::to_string(round++));
        fs::create_directories(place);
        fs::path target = place / "settings.ini";
        c.make(target);
        fs::create_directories(windowsDir());
        std::error_code ignored;
        fs::remove(controlIni(), ignored);
        fs::create_symlink(target, controlIni());

        testing::internal::CaptureStderr();
        BOOL ok = WritePrivateProfileString("Other", "Keep", "no", "control.ini");
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok != FALSE, c.written) << said;
        EXPECT_TRUE(fs::is_symlink(controlIni()));
        if (c.written) {
            EXPECT_EQ(Read("Other", "Keep"), "no");
            EXPECT_TRUE(fs::is_symlink(target) || fs::is_regular_file(target));
            // The temporary file was made beside the target and renamed there.
            for (const std::string& name : FileNames(place))
                EXPECT_EQ(name.find(".settings.ini."), std::string::npos) << name;
        } else {
            EXPECT_FALSE(said.empty());
        }
    }
}

}  // namespace

namespace {

// Every file under a folder (links included, not followed), by path.
std::set<std::string> AllFiles(const fs::path& root) {
    std::set<std::string> files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        files.insert(it->path().string());
    return files;
}

}  // namespace

TEST_F(ProfileSafety, NothingIsMadeThroughALinkOrBesideARefusedFile) {
    // What each case plants beside control.ini (ini) or elsewhere (place);
    // the write must then make no file at all, and say why in one line.
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void(const fs::path& ini, const fs::path& place)> plant;
    } cases[] = {
        {"control.ini linked to a device", false,
         [](const fs::path& ini, const fs::path&) { fs::create_symlink("/dev/zero", ini); }},
        {"control.ini linked to a missing file in a stranger's folder", true,
         [](const fs::path& ini, const fs::path& place) {
             fs::path stranger = place / "stranger";
             fs::create_directories(stranger);
             ASSERT_EQ(chown(stranger.c_str(), 65534, 65534), 0);
             fs::create_symlink(stranger / "control.ini", ini);
         }},
        {"control.ini linked to a file of ours in a stranger's folder", true,
         [](const fs::path& ini, const fs::path& place) {
             fs::path stranger = place / "stranger";
             fs::create_directories(stranger);
             WriteBytes(stranger / "control.ini", kFixture);
             ASSERT_EQ(chown(stranger.c_str(), 65534, 65534), 0);
             fs::create_symlink(stranger / "control.ini", ini);
         }},
        {"a link planted at the lock's name", false,
         [](const fs::path& ini, const fs::path& place) {
             WriteBytes(ini, kFixture);
             fs::create_symlink(place / "made-through-the-lock", ini.string() + ".lock");
         }},
        {"a link planted at the lock's name of a new file", false,
         [](const fs::path& ini, const fs::path& place) {
             fs::create_symlink(place / "made-through-the-lock", ini.string() + ".lock");
         }},
        {"a stranger's file at the lock's name", true,
         [](const fs::path& ini, const fs::path&) {
             WriteBytes(ini, kFixture);
             fs::path lock = ini.string() + ".lock";
             WriteBytes(lock, "");
             ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
         }},
        {"a folder at the lock's name", false,
         [](const fs::path& ini, const fs::path&) {
             WriteBytes(ini, kFixture);
             fs::create_directories(ini.string() + ".lock");
         }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;
        // A folder of its own for every case: a reason is told once per file.
        fs::path config = dir_ / ("config" + std::to_string(round));
        fs::path place = dir_ / ("elsewhere" + std::to_string(round++));
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        fs::path ini = config / "kelvora" / "control.ini";
        fs::create_directories(ini.parent_path());
        fs::create_directories(place);
        c.plant(ini, place);
        const bool device = fs::is_symlink(ini) && fs::read_symlink(ini) == "/dev/zero";
        const std::set<std::string> before = AllFiles(dir_);
        const std::string old = device ? "" : ReadBytes(ini);
        // (Another program may have made one: only this write is judged.)
        const bool deviceLockBefore = fs::exists("/dev/zero.lock");

        testing::internal::CaptureStderr();
        EXPECT_FALSE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(AllFiles(dir_), before);
        if (!deviceLockBefore) {
            EXPECT_FALSE(fs::exists("/dev/zero.lock"));
        }
        if (!device) {
            EXPECT_EQ(ReadBytes(ini), old);
        }
    }
}

TEST_F(ProfileSafety, ASecretFileIsLeftReadableByItsOwnerOnly) {
    // Every rewrite leaves it 0600, whatever it was; a write that changes
    // nothing still narrows it; a file not said to be secret keeps its mode.
    struct Case {
        const char* name;
        mode_t before;
        bool secret;
        const char* value;  // "yes" keeps the text as it is
        mode_t after;
    } cases[] = {
        {"readable by others, changed", 0644, true, "no", 0600},
        {"readable by others, the same text", 0644, true, "yes", 0600},
        {"writable by its group", 0660, true, "no", 0600},
        {"private already", 0600, true, "no", 0600},
        {"not secret", 0644, false, "no", 0644},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = (dir_ / ("settings" + std::to_string(round++) + ".ini")).string();
        WriteBytes(file, kFixture);
        ASSERT_EQ(chmod(file.c_str(), c.before), 0);
        if (c.secret) SetPrivateProfileSecret(file.c_str());
        EXPECT_TRUE(WritePrivateProfileString("Other", "Keep", c.value, file.c_str()));
        struct stat info;
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
        EXPECT_EQ(Read("Other", "Keep", "", file.c_str()), c.value);
    }
    // A new secret file is 0600 from its first write.
    SetPrivateProfileSecret("control.ini");
    EXPECT_TRUE(WritePrivateProfileString("Other", "Keep", "no", "control.ini"));
    struct stat info;
    ASSERT_EQ(stat(controlIni().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}
