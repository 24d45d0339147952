// The X I/O error handler of the X11 and SDL backends (see x11_display_loss.h).
#include "platform/backend/x11/x11_display_loss.h"

// Before Xlib: the backend table's names clash with its macros.
#include "platform/backend/x11/x11_link.h"

#include <X11/Xlib.h>

#include <unistd.h>


namespace x11loss {
namespace {

void (*g_lost)() = nullptr;
bool g_handling = false;

int OnIoError(Display*) {
    // A second call comes from an Xlib call made while the first one is
    // being handled; nothing more can be done for it.
    if (g_handling || !g_lost) _exit(backend::kExitDisplayLost);
    g_handling = true;
    g_lost();
    _exit(backend::kExitDisplayLost);
}

}  // namespace

void Watch(void (*lost)()) {
    g_lost = lost;
    XSetIOErrorHandler(OnIoError);
    // A protocol error (mostly a request about a window the server has
    // just destroyed) is reported once per code and the run goes on.
    x11link::NoteErrors(true);
}

void NoteErrorsBeforeSdl() { x11link::NoteErrors(true); }

}  // namespace x11loss
