// The X I/O error handler of the SDL backend (see x11_display_loss.h).
#include "platform/backend/sdl/x11_display_loss.h"

#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>

namespace x11loss {
namespace {

void (*g_lost)() = nullptr;
bool g_handling = false;

int OnIoError(Display*) {
    // A second call comes from an Xlib call made while the first one is
    // being handled; nothing more can be done for it.
    if (g_handling || !g_lost) _exit(3);
    g_handling = true;
    g_lost();
    _exit(3);
}

// Xlib's own handler ends the process on any protocol error.  Most come
// from a race that X cannot avoid: a request about a window that the server
// has destroyed meanwhile (a closed dialog, a pop-up gone).  Ending for one
// would lose what the run has yet to write, so it is reported once per
// error code and the run goes on.
int OnProtocolError(Display* display, XErrorEvent* error) {
    static bool reported[256] = {};
    if (!reported[error->error_code]) {
        reported[error->error_code] = true;
        char text[128] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "kelvora: X request %u failed: %s (ignored)\n",
                     unsigned(error->request_code), text);
    }
    return 0;
}

}  // namespace

void Watch(void (*lost)()) {
    g_lost = lost;
    XSetIOErrorHandler(OnIoError);
    XSetErrorHandler(OnProtocolError);
}

}  // namespace x11loss
