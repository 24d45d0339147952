// The idle start's daemon over a stand-in for the display's timer: a pipe
// the test writes the timer's news into.  The daemon runs in a process of
// its own (its signal handlers and children stay there); its saver is a
// small shell script that notes in a file when it starts and how it ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fixture.h"
#include "shell/daemon.h"

namespace {

int g_news[2] = {-1, -1};   // the timer's news: '1' on, '0' off
int g_ready[2] = {-1, -1};  // a byte once the daemon opens its watch
IdleWatch::Opened g_opened = IdleWatch::Opened::Watching;

// The daemon watches its signals before it opens the watch: from here on a
// signal reaches its handlers.
IdleWatch::Opened FakeOpen(std::string* message) {
    *message = "the stand-in says no";
    char byte = 1;
    ssize_t ignored = write(g_ready[1], &byte, 1);
    (void)ignored;
    return g_opened;
}
int FakeFd() { return g_news[0]; }
IdleWatch::State FakeTake() {
    IdleWatch::State state = IdleWatch::State::Unchanged;
    char bytes[16];
    ssize_t n;
    while ((n = read(g_news[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            state = bytes[i] == '1' ? IdleWatch::State::On : IdleWatch::State::Off;
    return state;
}
void FakeClose() {}

const IdleWatch kFakeWatch = {
    .open = &FakeOpen, .fd = &FakeFd, .take = &FakeTake, .close = &FakeClose};

class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(TestTempRoot());
        std::string pattern = TestTempRoot() + "/kelvora-daemon-XXXXXX";
        dir = mkdtemp(pattern.data());
        log = dir + "/log";
        stop = dir + "/stop";
        script = dir + "/saver.sh";
        errors = dir + "/stderr";
        // Starts, then runs until the stop file appears (its own end) or
        // SIGTERM comes (the daemon's).
        std::ofstream(script) << "trap 'echo terminated >>" << log << "; exit 0' TERM\n"
                              << "echo started >>" << log << "\n"
                              << "while [ ! -e " << stop << " ]; do sleep 0.02; done\n"
                              << "rm -f " << stop << "\n"
                              << "echo ended >>" << log << "\n";
        ASSERT_EQ(pipe2(g_news, O_CLOEXEC | O_NONBLOCK), 0);
        ASSERT_EQ(pipe2(g_ready, O_CLOEXEC), 0);
    }

    void TearDown() override {
        if (daemon > 0) {
            kill(daemon, SIGKILL);
            waitpid(daemon, nullptr, 0);
        }
        for (int fd : {g_news[0], g_news[1], g_ready[0], g_ready[1]}) close(fd);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Starts the daemon with every signal at its default, whatever the test
    // was started with, but those in ignored.
    void Start(IdleWatch::Opened opened = IdleWatch::Opened::Watching,
               const char* program = "/bin/sh", std::initializer_list<int> ignored = {}) {
        g_opened = opened;
        daemon = fork();
        ASSERT_GE(daemon, 0);
        if (daemon == 0) {
            for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
            for (int sig : ignored) signal(sig, SIG_IGN);
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (err >= 0) dup2(err, 2);
            const char* const saver[] = {program, script.c_str(), nullptr};
            _exit(RunDaemon(kFakeWatch, saver));
        }
        pollfd ready = {g_ready[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 10000), 1) << "the daemon did not open its watch";
        char byte;
        ASSERT_EQ(read(g_ready[0], &byte, 1), 1);
    }

    void Tell(char news) { ASSERT_EQ(write(g_news[1], &news, 1), 1); }

    std::string Log(const std::string& file = "") {
        std::ifstream in(file.empty() ? log : file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Waits (10 s at most) for the log (or file) to read exactly text.
    bool LogBecomes(const std::string& text, const std::string& file = "") {
        for (int i = 0; i < 1000; ++i) {
            if (Log(file) == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The daemon's exit status, waiting 10 s at most; -1 when it runs on.
    int ExitStatus() {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(daemon, &status, WNOHANG) == daemon) {
                daemon = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // How many processes the daemon has, collected or not.
    int Children() {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // pid (comm) state ppid ...: the name may hold blanks.
            size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == daemon) ++n;
        }
        return n;
    }

    // Waits (10 s at most) until the daemon has collected its saver.
    void WaitUntilCollected() {
        for (int i = 0; i < 1000 && Children() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Children(), 0);
    }

    // Ends the saver by itself and waits until the daemon has collected it.
    void EndSaverByItself(const std::string& logged) {
        std::ofstream(stop) << "";
        ASSERT_TRUE(LogBecomes(logged)) << Log();
        WaitUntilCollected();
    }

    std::string dir, log, stop, script, errors;
    pid_t daemon = 0;
};

TEST_F(DaemonTest, OneSaverEachTimeTheTimerComesOnAndNoneBesideIt) {
    Start();
    Tell('1');
    ASSERT_TRUE(LogBecomes("started\n")) << Log();
    // The timer coming on again while the saver runs starts no second one;
    // going off does nothing to the saver.
    Tell('0');
    Tell('1');
    Tell('1');
    EndSaverByItself("started\nended\n");
    // Off after on, read at once: the newest state is off, so nothing starts.
    Tell('1');
    Tell('0');
    Tell('1');
    ASSERT_TRUE(LogBecomes("started\nended\nstarted\n")) << Log();
    EndSaverByItself("started\nended\nstarted\nended\n");
    kill(daemon, SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(Log(), "started\nended\nstarted\nended\n");
}

TEST_F(DaemonTest, EachSignalEndsTheRunningSaverTheNormalWayAndThenTheDaemon) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        std::filesystem::remove(log);
        Start();
        Tell('1');
        ASSERT_TRUE(LogBecomes("started\n")) << Log();
        kill(daemon, sig);
        EXPECT_EQ(ExitStatus(), 0);
        // The saver was asked to end, and had ended when the daemon did.
        EXPECT_EQ(Log(), "started\nterminated\n");
    }
}

TEST_F(DaemonTest, ASignalIgnoredAtTheStartStaysIgnored) {
    // As under nohup: the hang-up ends neither the daemon nor its saver.
    Start(IdleWatch::Opened::Watching, "/bin/sh", {SIGHUP});
    Tell('1');
    ASSERT_TRUE(LogBecomes("started\n")) << Log();
    auto mask = [this](const char* field) {
        std::ifstream status("/proc/" + std::to_string(daemon) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stoull(line.substr(strlen(field)), nullptr, 16);
        return 0ull;
    };
    const unsigned long long hup = 1ull << (SIGHUP - 1), term = 1ull << (SIGTERM - 1);
    EXPECT_EQ(mask("SigIgn:") & (hup | term), hup);
    EXPECT_EQ(mask("SigCgt:") & (hup | term), term);
    kill(daemon, SIGHUP);
    kill(daemon, SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(Log(), "started\nterminated\n");
}

TEST_F(DaemonTest, ASignalWithNoSaverRunningEndsItAtOnce) {
    Start();
    kill(daemon, SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(DaemonTest, AWatchThatCannotBeHadEndsItWithItsStatus) {
    Start(IdleWatch::Opened::AlreadyWatched);
    EXPECT_EQ(ExitStatus(), 0);
    Start(IdleWatch::Opened::Failed);
    EXPECT_EQ(ExitStatus(), 2);
    EXPECT_EQ(Log(), "");
}

TEST_F(DaemonTest, ASaverThatCannotBeRunLeavesTheDaemonWaiting) {
    Start(IdleWatch::Opened::Watching, "/nonexistent/kelvora");
    const std::string line = "kelvora: cannot run /nonexistent/kelvora: No such file or directory\n";
    Tell('1');
    ASSERT_TRUE(LogBecomes(line, errors)) << Log(errors);
    WaitUntilCollected();
    // The next time the timer comes on it tries again: still one daemon.
    Tell('0');
    Tell('1');
    ASSERT_TRUE(LogBecomes(line + line, errors)) << Log(errors);
    kill(daemon, SIGTERM);
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(Log(errors), line + line);
}

}  // namespace
