// The SDL backend: every surface an SDL window on the primary display (the
// full-screen one borderless, always on top and full screen; dialogs and
// other top-level windows decorated by the window manager; pop-ups without
// frame), input and time from SDL, the clipboard through SDL, and on X11
// the desktop picture grabbed from the root window before the full-screen
// window covers it and the Xft.dpi resolution.  What is composed, and when,
// is left to the window layer.  SIGTERM, SIGINT, SIGHUP and SIGQUIT all
// become Terminate.
#pragma once

#include "platform/backend/backend.h"

namespace sdl {

const backend::Backend* SdlBackend();

// Called when the X display goes away, once nothing of this backend touches
// it any more: it may close the program's windows (every present and
// cursor call then does nothing) and must end the process; without one the
// process ends at once with status 3.
void OnDisplayLost(void (*handler)());

}  // namespace sdl
