// The screen-saver timer of the X server.  See xidle.h.
#include "platform/backend/xidle/xidle.h"

// Before Xlib: the backend table's names clash with its macros.
#include "platform/backend/x11/x11_link.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace xidle {
namespace {

struct Connection {
    Display* display = nullptr;
    Window root = 0;
    Window owner = 0;  // holds the selection that names the watcher
    int eventBase = 0;
    void (*lost)() = nullptr;
    bool handling = false;
} g;

int OnIoError(Display*) {
    // A second call comes from an Xlib call made by the first handler.
    if (g.handling || !g.lost) _exit(backend::kExitDisplayLost);
    g.handling = true;
    g.lost();
    _exit(backend::kExitDisplayLost);
}

std::string DisplayName() {
    const char* name = getenv("DISPLAY");
    return name ? name : "";
}

void Drop() {
    if (g.display) XCloseDisplay(g.display);
    void (*lost)() = g.lost;
    g = Connection{};
    g.lost = lost;
}

}  // namespace

OpenResult Open(std::string* message) {
    Drop();
    const std::string name = DisplayName();
    if (name.empty()) {
        *message = "no display to watch (DISPLAY is not set)";
        return OpenResult::NoDisplay;
    }
    g.display = XOpenDisplay(nullptr);
    if (!g.display) {
        *message = "cannot open the display \"" + name + "\"";
        return OpenResult::NoDisplay;
    }
    // The saver that the watcher starts must not inherit the connection.
    fcntl(ConnectionNumber(g.display), F_SETFD, FD_CLOEXEC);
    x11link::NoteErrors(false);
    XSetIOErrorHandler(OnIoError);

    int errorBase = 0;
    if (!XScreenSaverQueryExtension(g.display, &g.eventBase, &errorBase)) {
        *message = "the display \"" + name + "\" has no MIT-SCREEN-SAVER extension";
        Drop();
        return OpenResult::NoExtension;
    }
    const int screen = DefaultScreen(g.display);
    g.root = RootWindow(g.display, screen);
    char selectionName[32];
    snprintf(selectionName, sizeof selectionName, "_KELVORA_DAEMON_S%d", screen);
    const Atom selection = XInternAtom(g.display, selectionName, False);

    // Whether a watcher holds the display, and taking it, in one step: with
    // the server grabbed no other client's request comes between.
    XGrabServer(g.display);
    if (XGetSelectionOwner(g.display, selection) != 0) {
        XUngrabServer(g.display);
        *message = "a daemon watches the display \"" + name + "\" already";
        Drop();
        return OpenResult::AlreadyWatched;
    }
    XSetWindowAttributes none = {};
    g.owner = XCreateWindow(g.display, g.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                            &none);
    XSetSelectionOwner(g.display, selection, g.owner, CurrentTime);
    // The window the server maps when its screen saver comes on: input
    // only, so nothing of it is ever drawn, and one pixel beside the
    // screen, so that no press lands on it.  Only one client at a time may
    // set it; the server refuses a second with BadAccess.
    XScreenSaverSetAttributes(g.display, g.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                              &none);
    x11link::TakeError();
    XSync(g.display, False);
    const bool registered = x11link::TakeError() == 0 &&
                            XGetSelectionOwner(g.display, selection) == g.owner;
    XUngrabServer(g.display);
    if (!registered) {
        *message = "another program is the screen saver of the display \"" + name + "\"";
        Drop();
        return OpenResult::OtherSaver;
    }
    // Only the saver's coming on and going off: the cycles of a running
    // saver (xset s TIMEOUT CYCLE) would wake the watcher for nothing.
    XScreenSaverSelectInput(g.display, g.root, ScreenSaverNotifyMask);
    // A screen saver of the server's that is on already (its blanking) goes
    // off, and the delay starts again: the next time it comes on, it is ours.
    XResetScreenSaver(g.display);
    XFlush(g.display);
    return OpenResult::Watching;
}

int Fd() { return g.display ? ConnectionNumber(g.display) : -1; }

State Take() {
    State newest = State::Unchanged;
    if (!g.display) return newest;
    while (XPending(g.display) > 0) {
        XEvent event;
        XNextEvent(g.display, &event);
        if (event.type != g.eventBase + ScreenSaverNotify) continue;
        const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
        if (notify.state == ScreenSaverOn) newest = State::On;
        if (notify.state == ScreenSaverOff) newest = State::Off;
    }
    return newest;
}

void OnDisplayLost(void (*handler)()) { g.lost = handler; }

void Close() {
    if (!g.display) return;
    XScreenSaverUnsetAttributes(g.display, g.root);
    XSync(g.display, False);
    Drop();
}

}  // namespace xidle
