// The X I/O error handler of the SDL backend (see x11_display_loss.h).
#include "platform/backend/sdl/x11_display_loss.h"

#include <X11/Xlib.h>

#include <unistd.h>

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

}  // namespace

void Watch(void (*lost)()) {
    g_lost = lost;
    XSetIOErrorHandler(OnIoError);
}

}  // namespace x11loss
