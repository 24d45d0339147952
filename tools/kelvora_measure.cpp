// kelvora-measure: whole-process figures of one screen-saver run on an X
// display, for bench/measure_saver.sh.  It starts a command, times the
// moment its first frame shows on the screen (a watched pixel of the root
// window reaches an expected colour), then measures the process's CPU time,
// wake-ups and peak memory over a window of seconds, and the X server's CPU
// and wake-ups over the same window, and ends the process with SIGTERM.
//
//   kelvora-measure [OPTIONS] -- COMMAND [ARG...]
//     --probe X Y       the watched pixel (default: the middle of row 3)
//     --want RRGGBB     the colour that marks the first frame (000000)
//     --timeout S       how long to wait for it (10)
//     --settle S        seconds between the first frame and the window (0)
//     --seconds S       the window's length (10)
//     --server PID      the X server's process, measured over the window too
//     --changed STEP    the first frame is instead the first change of the
//                       screen: every STEP-th row is watched, whole, for a
//                       pixel that no longer shows what it showed before
//                       the start (a saver that keeps the desktop and draws
//                       its first thing somewhere on it)
//     --no-frame        the command shows nothing: the window opens after
//                       the settling time alone, and first_frame_ms is left out
//
// It prints one "key value" line per figure:
//   first_frame_ms   exec to the first frame (the fork, as the shell's exec)
//   client_cpu_pct   the command's CPU over the window, % of one core
//   client_wakeups   its wake-ups a second (voluntary context switches)
//   client_peak_kb   its peak resident memory (VmHWM) at the window's end
//   server_cpu_pct, server_wakeups   the same for the X server
//   window_s         the window's real length
//
// CPU comes from /proc/PID/task/*/schedstat (nanoseconds on a CPU, summed
// over the threads); a thread that ended inside the window is not counted,
// which suits a single-threaded saver.  Exit status: 0, or 2 with a
// one-line message (the first frame not seen, the command not started).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
    fprintf(stderr, "kelvora-measure: %s\n", message.c_str());
    return 2;
}

double Seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void Sleep(double seconds) {
    if (seconds <= 0) return;
    timespec span;
    span.tv_sec = time_t(seconds);
    span.tv_nsec = long((seconds - double(span.tv_sec)) * 1e9);
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

struct Sample {
    unsigned long long cpuNs = 0;
    unsigned long long voluntary = 0;
};

// The process's threads, summed.
Sample Read(pid_t pid) {
    Sample s;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (!tasks) return s;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::string task = dir + "/" + entry->d_name;
        std::ifstream sched(task + "/schedstat");
        unsigned long long ns = 0;
        if (sched >> ns) s.cpuNs += ns;
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                s.voluntary += std::stoull(line.substr(line.find(':') + 1));
    }
    closedir(tasks);
    return s;
}

long PeakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

bool ParseNumber(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    *value = strtod(text, &end);
    return !errno && end != text && !*end && *value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    int probeX = -1, probeY = 3;
    unsigned long want = 0;
    double timeout = 10, settle = 0, seconds = 10;
    pid_t server = 0;
    bool noFrame = false;
    int changedStep = 0;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        double n = 0;
        auto number = [&](double* out) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], &n)) return false;
            *out = n;
            ++i;
            return true;
        };
        if (arg == "--") {
            ++i;
            break;
        } else if (arg == "--probe" && i + 2 < argc) {
            probeX = atoi(argv[++i]);
            probeY = atoi(argv[++i]);
        } else if (arg == "--want" && i + 1 < argc) {
            want = strtoul(argv[++i], nullptr, 16);
        } else if (arg == "--changed" && i + 1 < argc && atoi(argv[i + 1]) > 0) {
            changedStep = atoi(argv[++i]);
        } else if (arg == "--no-frame") {
            noFrame = true;
        } else if (arg == "--server" && i + 1 < argc) {
            server = pid_t(atoi(argv[++i]));
        } else if ((arg == "--timeout" && number(&timeout)) ||
                   (arg == "--settle" && number(&settle)) ||
                   (arg == "--seconds" && number(&seconds))) {
        } else {
            return Fail("unknown or incomplete option " + arg);
        }
    }
    if (i >= argc) return Fail("no command given (kelvora-measure [OPTIONS] -- COMMAND ...)");

    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the X display");
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    if (probeX < 0) probeX = attributes.width / 2;
    auto pixel = [&]() -> unsigned long {
        XImage* image = XGetImage(display, root, probeX, probeY, 1, 1, AllPlanes, ZPixmap);
        if (!image) return ~0ul;
        unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    };
    // The rows watched for a change, as they are before the start.
    std::vector<std::vector<unsigned long>> before;
    auto row = [&](int y) {
        std::vector<unsigned long> out;
        XImage* image =
            XGetImage(display, root, 0, y, unsigned(attributes.width), 1, AllPlanes, ZPixmap);
        if (!image) return out;
        out.resize(size_t(attributes.width));
        for (int x = 0; x < attributes.width; ++x) out[size_t(x)] = XGetPixel(image, x, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return out;
    };
    auto changed = [&]() {
        for (size_t k = 0; k < before.size(); ++k)
            if (row(int(k) * changedStep) != before[k]) return true;
        return false;
    };
    if (changedStep)
        for (int y = 0; y < attributes.height; y += changedStep) before.push_back(row(y));
    else if (pixel() == want)
        return Fail("the watched pixel shows the first frame's colour already");

    const double started = Seconds();
    pid_t child = fork();
    if (child < 0) return Fail("cannot start the command");
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[i], argv + i);
        fprintf(stderr, "kelvora-measure: cannot run %s: %s\n", argv[i], strerror(errno));
        _exit(127);
    }
    double firstFrame = -1;
    int status = 0;
    if (noFrame) firstFrame = 0;
    while (!noFrame && Seconds() - started < timeout) {
        if (changedStep ? changed() : pixel() == want) {
            firstFrame = Seconds() - started;
            break;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            XCloseDisplay(display);
            return Fail("the command ended before its first frame");
        }
        Sleep(0.0002);
    }
    XCloseDisplay(display);
    if (firstFrame < 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        return Fail("no first frame within the time-out");
    }

    Sleep(settle);
    Sample c0 = Read(child), s0 = server ? Read(server) : Sample{};
    const double t0 = Seconds();
    Sleep(seconds);
    Sample c1 = Read(child), s1 = server ? Read(server) : Sample{};
    const double window = Seconds() - t0;
    long peak = PeakKb(child);
    kill(child, SIGTERM);
    waitpid(child, &status, 0);

    if (!noFrame) printf("first_frame_ms %.1f\n", firstFrame * 1000);
    printf("client_cpu_pct %.3f\n", double(c1.cpuNs - c0.cpuNs) / 1e9 / window * 100);
    printf("client_wakeups %.1f\n", double(c1.voluntary - c0.voluntary) / window);
    printf("client_peak_kb %ld\n", peak);
    if (server) {
        printf("server_cpu_pct %.3f\n", double(s1.cpuNs - s0.cpuNs) / 1e9 / window * 100);
        printf("server_wakeups %.1f\n", double(s1.voluntary - s0.voluntary) / window);
    }
    printf("window_s %.2f\n", window);
    return 0;
}
