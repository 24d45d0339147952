// The SDL backend: the composed screen in one full-screen, always-on-top
// window on the primary display, input and time from SDL, and on X11 the
// desktop picture grabbed from the root window before the window covers it.
// What is composed, and when, is left to the window layer.  SIGTERM, SIGINT,
// SIGHUP and SIGQUIT all become Terminate.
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
