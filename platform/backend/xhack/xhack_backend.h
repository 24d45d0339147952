// The hack backend: the screen is one existing X11 window that the
// XScreenSaver daemon owns (the root window, the virtual root the daemon
// names, or a window given by id, such as its settings' preview pane).
// Pixels go into that window through Xlib; its size is the screen's, and
// follows the window when the daemon resizes it.  The desktop picture is
// the daemon's screenshot (the _SCREENSAVER_SCREENSHOT pixmap on the window
// or on the root), else black.
//
// The daemon owns the input, the cursor and the end of the run: no input
// events are read, the cursor is left alone, and SIGTERM, SIGINT and SIGHUP
// (or the window's destruction, or the loss of the display) end the run the
// normal way, through a Terminate event.
#pragma once

#include "platform/backend/backend.h"

namespace xhack {

// The window to draw into, chosen before the backend opens: the root (or
// virtual root) when window is 0, else that window.
void SetTarget(unsigned long window);

const backend::Backend* XhackBackend();

}  // namespace xhack
