// Idle start: the daemon's loop, its signals and its one saver at a time.
// See daemon.h.
#include "shell/daemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

struct DaemonState {
    pid_t saver = 0;      // the running saver's process; 0 when none runs
    bool ending = false;  // a signal asked the daemon to end
    int wake[2] = {-1, -1};
} g;

void OnSignal(int sig) {
    int saved = errno;
    char byte = char(sig);
    ssize_t ignored = write(g.wake[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD};

// Signals only write their number to the pipe, which the loop waits on
// beside the watch.  A signal the daemon was started with ignored stays
// ignored, as the saver's own do.
bool WatchSignals() {
    if (g.wake[0] < 0 && pipe2(g.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals) {
        struct sigaction old = {};
        if (sig != SIGCHLD && sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
    return true;
}

// The saver's process, if it has ended, is collected.
void Reap() {
    if (!g.saver) return;
    int status = 0;
    pid_t pid = waitpid(g.saver, &status, WNOHANG);
    if (pid == g.saver || (pid < 0 && errno == ECHILD)) g.saver = 0;
}

void StartSaver(const char* const* saver) {
    const pid_t daemon = getpid();
    // The signals wait while the child is made: until the saver's own
    // handlers are in place, a signal has its default effect there rather
    // than telling the daemon of it through the pipe they still share.
    sigset_t all, before;
    sigemptyset(&all);
    for (int sig : kSignals) sigaddset(&all, sig);
    sigprocmask(SIG_BLOCK, &all, &before);
    pid_t pid = fork();
    if (pid == 0) {
        for (int sig : kSignals) {
            struct sigaction old = {};
            if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == OnSignal)
                signal(sig, SIG_DFL);
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // Should the daemon be killed outright, the saver still closes the
        // normal way.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != daemon) _exit(0);
        execv(saver[0], const_cast<char* const*>(saver));
        fprintf(stderr, "kelvora: cannot run %s: %s\n", saver[0], strerror(errno));
        _exit(127);
    }
    const int forkError = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        fprintf(stderr, "kelvora: cannot start the saver: %s\n", strerror(forkError));
        return;
    }
    g.saver = pid;
}

void StopSaver() {
    if (g.saver) kill(g.saver, SIGTERM);
}

}  // namespace

int RunDaemon(const IdleWatch& watch, const char* const* saver) {
    g = DaemonState{};
    if (!WatchSignals()) {
        fprintf(stderr, "kelvora: cannot watch for signals: %s\n", strerror(errno));
        return 2;
    }
    std::string message;
    IdleWatch::Opened opened = watch.open(&message);
    if (opened != IdleWatch::Opened::Watching) {
        fprintf(stderr, "kelvora: %s\n", message.c_str());
        return opened == IdleWatch::Opened::AlreadyWatched ? 0 : 2;
    }
    // What arrived while the watch was being set up.
    IdleWatch::State state = watch.take();
    int status = 0;
    for (;;) {
        if (state == IdleWatch::State::On && !g.saver && !g.ending) StartSaver(saver);
        if (g.ending && !g.saver) break;

        pollfd fds[2] = {{watch.fd(), POLLIN, 0}, {g.wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            fprintf(stderr, "kelvora: cannot wait for the display: %s\n", strerror(errno));
            StopSaver();
            while (g.saver && waitpid(g.saver, nullptr, 0) < 0 && errno == EINTR) {
            }
            status = 2;
            break;
        }
        char signals[64];
        ssize_t n;
        while ((n = read(g.wake[0], signals, sizeof signals)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (signals[i] == SIGCHLD) continue;
                // Every further signal asks again: a saver slow to close
                // is reminded, not killed.
                g.ending = true;
                StopSaver();
            }
        }
        Reap();
        state = fds[0].revents ? watch.take() : IdleWatch::State::Unchanged;
    }
    watch.close();
    return status;
}

void EndDaemonAfterDisplayLoss() {
    if (g.saver) {
        // The saver has lost the display too and ends by itself with its
        // total written; the signal only makes sure of it, should its own
        // connection still stand.
        kill(g.saver, SIGTERM);
        int status = 0;
        while (waitpid(g.saver, &status, 0) < 0 && errno == EINTR) {
        }
    }
    fflush(stdout);
    fflush(stderr);
    _exit(3);
}

std::string DaemonProgramPath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "/proc/self/exe";
    path[n] = '\0';
    return path;
}
