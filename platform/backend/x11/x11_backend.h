// The X11 backend: every surface a window of our own made with Xlib on
// $DISPLAY.  The full-screen surface covers the primary monitor, above
// everything, full screen by the desktop's rules, its frames reaching the
// server through shared memory with no round trip per present; the other
// monitors are covered by x11_monitors.h.  Window surfaces are decorated
// by the window manager (transient for, and modal to, their owner's),
// Popup surfaces are not managed at all.  Input comes from the windows'
// events (keys and text by x11_input.h), the clipboard is CLIPBOARD
// (x11_clipboard.h), the resolution Xft.dpi.  SIGTERM, SIGINT, SIGHUP and
// SIGQUIT become Terminate.
//
// Made for the saver's start: it costs a connection and nothing else
// before the first frame, and a tick of a running saver costs one wake-up.
#pragma once

#include "platform/backend/backend.h"

namespace x11 {

const backend::Backend* X11Backend();

// Called when the display goes away, once nothing of this backend touches
// it any more: it may close the program's windows (every present and
// cursor call then does nothing) and must end the process; without one the
// process ends at once with status 3.
void OnDisplayLost(void (*handler)());

// Whether the monitors beside the primary one show copies of the saver
// (else black); set before the full-screen surface is shown.
void SetMonitorCopies(bool copies);

// Whether the program shows a full-screen surface first (the saver, the
// default): its frame and the blank cursor are then made while the display
// opens, so that its first frame need not wait for them.  Otherwise (the
// configuration dialogs) they are made only if ever needed.
void ExpectFullScreen(bool expected);

}  // namespace x11
