// The hack backend: the screen is one existing X11 window that the
// XScreenSaver daemon owns (the root window, the virtual root the daemon
// names, or a window given by id, such as its settings' preview pane).
// Pixels go into that window through Xlib; its size is the screen's.  When
// the daemon resizes the window, the run ends and RestartWanted() tells the
// program to run the module again at the new size.  The desktop picture is
// the daemon's screenshot (the _SCREENSAVER_SCREENSHOT pixmap on the window
// or on the root), else black.
//
// The daemon owns the input, the cursor and the end of the run: no input
// events are read, the cursor is left alone, and SIGTERM, SIGINT, SIGHUP, SIGQUIT
// (or the window's destruction, or the loss of the display) end the run the
// normal way, through a Terminate event.
#pragma once

#include "platform/backend/backend.h"

namespace xhack {

// The window to draw into, chosen before the backend opens: the root (or
// virtual root) when window is 0, else that window.
void SetTarget(unsigned long window);

const backend::Backend* XhackBackend();

// After a run has ended: true when it ended because the window changed
// size (and neither a signal nor the window's end came with it), so that
// the program runs the module again, laid out for the new size.  A signal
// that came as the run closed counts, so the caller holds the signals
// (blocked) before it asks.
bool RestartWanted();
// After a run has ended: true when the connection to the display broke.
bool DisplayLost();

}  // namespace xhack
