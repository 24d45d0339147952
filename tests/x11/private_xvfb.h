// A private Xvfb server for tests of the X11 backend's parts, and a fixture
// that starts one per test, opens a connection to it and records X errors
// in place of Xlib's handler (which ends the process).  Tests skip, not
// fail, where Xvfb is not installed.
#pragma once

// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace x11test {

class PrivateXvfb {
public:
    PrivateXvfb() = default;
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;
    ~PrivateXvfb() { Stop(); }

    // Starts the server on a free display with one screen of screen
    // (WIDTHxHEIGHTxDEPTH); false, with the reason in why, when it does not
    // come up within ten seconds.
    bool Start(std::string* why, const char* screen = "320x200x24") {
        int fds[2];
        if (pipe(fds) != 0) return Fail(why, "no pipe");
        pid_ = fork();
        if (pid_ < 0) {
            close(fds[0]);
            close(fds[1]);
            return Fail(why, "cannot fork");
        }
        if (pid_ == 0) {
            // Xvfb goes with the test process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        for (;;) {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) break;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return Fail(why, "Xvfb did not start (is it installed?)");
        }
        name_ = ":" + number;
        return true;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    const char* name() const { return name_.c_str(); }

private:
    static bool Fail(std::string* why, const char* reason) {
        if (why) *why = reason;
        return false;
    }

    pid_t pid_ = -1;
    std::string name_;
};

// Runs a program (no shell) and gives its exit status, -1 when it cannot run.
// With display, the program's DISPLAY is that (the test's own is left as
// it is).
inline int RunProgram(const std::vector<std::string>& argv, const char* display = nullptr) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string displayVariable = std::string("DISPLAY=") + (display ? display : "");
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (!display || std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    if (display) env.push_back(const_cast<char*>(displayVariable.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The errors X reported while a fixture ran (the backend's own handler
// records them the same way).
inline std::vector<int>& RecordedErrors() {
    static std::vector<int> errors;
    return errors;
}

inline int RecordError(Display*, XErrorEvent* event) {
    RecordedErrors().push_back(event->error_code);
    return 0;
}

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!server_.Start(&why)) GTEST_SKIP() << why;
        RecordedErrors().clear();
        previousHandler_ = XSetErrorHandler(RecordError);
        display_ = Open();
        ASSERT_NE(display_, nullptr);
    }

    void TearDown() override {
        for (Display* d : opened_) XCloseDisplay(d);
        opened_.clear();
        if (previousHandler_) XSetErrorHandler(previousHandler_);
        server_.Stop();
    }

    // Another connection to the same server, closed by the tear-down.
    Display* Open() {
        Display* d = XOpenDisplay(server_.name());
        if (d) opened_.push_back(d);
        return d;
    }

    // A window of the connection, unmapped, for selections and properties.
    static Window MakeWindow(Display* d) {
        return XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    }

    PrivateXvfb server_;
    Display* display_ = nullptr;

private:
    std::vector<Display*> opened_;
    XErrorHandler previousHandler_ = nullptr;
};

}  // namespace x11test
