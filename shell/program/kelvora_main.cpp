// The kelvora program: the module on a real screen, behind the command
// line a Linux user expects (--help, --version, the hack flags of the
// XScreenSaver daemon, settings for one run).  On X11 the saver and the
// configuration dialogs run through our own Xlib backend, which starts in a
// few milliseconds and costs one wake-up a tick, and on Wayland through our
// own Wayland backend; anything else goes through SDL, whose module (built
// only with -DKELVORA_SDL=ON) is loaded only then.
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if KELVORA_HAS_SDL
#include "platform/backend/sdl_loader.h"
#endif
#include "platform/backend/wayland/wayland_backend.h"
#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/xhack/xhack_backend.h"
#include "platform/kernel/startup.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "settings/overrides.h"
#include "shell/command_line.h"
#include "shell/hack.h"
#include "shell/program/idle_daemon.h"
#include "shell/version.h"

namespace {

// Set in the environment of a hack run started again at a new window size.
constexpr char kRestartMark[] = "KELVORA_HACK_RESTARTED";

// The command lines that run the saver rather than a dialog.
bool RunsSaver(const std::string& line) {
    for (const char* saver : {"/s", "-s", "s"})
        if (strcasecmp(line.c_str(), saver) == 0) return true;
    return false;
}

// Our own X11 backend for every mode on an X display; KELVORA_BACKEND=sdl
// chooses SDL instead.
bool UsesOwnX11() {
    const char* display = getenv("DISPLAY");
    const char* chosen = getenv("KELVORA_BACKEND");
    if (chosen && strcmp(chosen, "sdl") == 0) return false;
    return display && *display;
}

// Our own Wayland backend, for the saver and the dialogs alike, on a
// Wayland session without X (WAYLAND_DISPLAY set, DISPLAY not), or when
// KELVORA_BACKEND=wayland asks for it.
bool UsesWayland() {
    const char* chosen = getenv("KELVORA_BACKEND");
    if (chosen && *chosen) return strcmp(chosen, "wayland") == 0;
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const char* display = getenv("DISPLAY");
    return wayland && *wayland && !(display && *display);
}

}  // namespace

int main(int argc, char** argv) {
    ParsedCommandLine command = ParseCommandLine(argc, argv, getenv("XSCREENSAVER_WINDOW"));
    switch (command.kind) {
    case CommandKind::Help:
        fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    case CommandKind::Version:
        printf("kelvora %s\n", KELVORA_VERSION);
        return 0;
    case CommandKind::Error:
        fprintf(stderr, "kelvora: %s\n", command.error.c_str());
        return 2;
    case CommandKind::Run:
        break;
    }
    if (command.daemon) return RunIdleDaemon();
    for (const auto& [key, value] : command.overrides) OverrideSetting(key.c_str(), value.c_str());

    SetModuleResources(KelvoraResources());
    if (command.hack != HackTarget::None) {
        xhack::SetTarget(command.hack == HackTarget::Window ? command.window : 0);
        backend::Install(xhack::XhackBackend());
        // A run started again at a preview pane's new size that finds no
        // display: the display went away between the two runs.
        const bool again = getenv(kRestartMark) != nullptr;
        unsetenv(kRestartMark);
        int code = kernel::RunEntry("", "QUIRN", &HackMain, false);
        if (again && code == 2) return kernel::kExitDisplayLost;
        // A preview pane that is resized gets a saver laid out afresh: the
        // program starts again as a new image in the same process (the
        // daemon still knows its pid), so that nothing of the last run's
        // state (the ball being placed, the drop's speed, the closing flag)
        // is carried into the next.  The total was written as the run ended.
        if (code == 0) {
            // The ending signals are held from here over the new image's
            // start: one sent as this run closed is seen now (no new run
            // then), and one sent later waits for the new run's watch of
            // them, rather than being lost with this image or ending the
            // next before it can close the normal way.
            sigset_t ending, previous;
            sigemptyset(&ending);
            for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
            sigprocmask(SIG_BLOCK, &ending, &previous);
            if (xhack::RestartWanted()) {
                setenv(kRestartMark, "1", 1);
                execv("/proc/self/exe", argv);
                fprintf(stderr, "kelvora: cannot start again at the window's new size: %s\n",
                        strerror(errno));
                return 1;
            }
            sigprocmask(SIG_SETMASK, &previous, nullptr);
        }
        // As in saver mode: the total was written, but the run was cut short.
        return xhack::DisplayLost() ? kernel::kExitDisplayLost : code;
    }
    // AllMonitors=1 in the section gives every monitor its own copy of the
    // saver; otherwise the monitors beside the primary one are black.
    char section[40], file[13];
    LoadString(0, IDS_SECTION_NAME, section, sizeof section);
    LoadString(0, IDS_INI_FILE, file, sizeof file);
    const bool copies = GetPrivateProfileInt(section, "AllMonitors", 0, file) == 1;
    // Without its display the saver still closes its window, and so keeps
    // the Demoraliser's total; the status is then 3.
    if (UsesWayland()) {
        wayland::SetMonitorCopies(copies);
        backend::Install(wayland::WaylandBackend());
        wayland::OnDisplayLost(&kernel::EndAfterDisplayLoss);
    } else if (UsesOwnX11()) {
        x11::SetMonitorCopies(copies);
        x11::ExpectFullScreen(RunsSaver(command.moduleLine));
        backend::Install(x11::X11Backend());
        x11::OnDisplayLost(&kernel::EndAfterDisplayLoss);
    } else {
#if KELVORA_HAS_SDL
        // Without its module SDL is as unreachable as a display that
        // cannot be opened.
        std::string error;
        const sdl::Module* sdl = sdlloader::Load(&error);
        if (!sdl) {
            fprintf(stderr, "kelvora: cannot load the display module: %s\n", error.c_str());
            return 2;
        }
        sdl->setMonitorCopies(copies);
        backend::Install(sdl->backend());
        sdl->onDisplayLost(&kernel::EndAfterDisplayLoss);
#else
        // A build without SDL has a backend only for X11 and Wayland.
        const char* chosen = getenv("KELVORA_BACKEND");
        if (chosen && strcmp(chosen, "sdl") == 0) {
            fputs("kelvora: cannot load the display module: this build has no SDL module\n", stderr);
        } else {
            fputs("kelvora: cannot open the display: no X11 or Wayland display to use "
                  "(this build has no SDL module)\n",
                  stderr);
        }
        return 2;
#endif
    }
    return kernel::RunModuleWithCommandLine(command.moduleLine.c_str(), "QUIRN");
}
