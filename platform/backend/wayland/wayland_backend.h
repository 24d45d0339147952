// The Wayland backend: every surface a wl_surface of our own on the
// compositor of $WAYLAND_DISPLAY, its pixels in shared-memory buffers.
//
// The full-screen surface is a layer surface on the overlay layer of the
// first output, holding the keyboard, where the compositor offers the
// layer shell (wlroots' compositors: it then covers panels too), else an
// xdg toplevel made full screen there; the other outputs get covering
// layer surfaces of their own (black, or copies of the saver).  While it
// is shown an idle inhibitor keeps the compositor from blanking over it,
// and the cursor is hidden over it as the layer asks.  The desktop picture
// is the compositor's screen copy, where wlroots' screencopy is offered.
//
// Window surfaces are xdg toplevels of a fixed size, their owner's as
// parent, decorated by the compositor where it offers xdg-decoration (the
// table's nativeFrames then says so) and by the layer elsewhere; Popup
// surfaces are xdg popups placed against their owner's surface.  Wayland
// gives clients no place on the screen: a window is where the compositor
// puts it, and positions are only ever relative to an owner.
//
// Keys and text come through xkbcommon (wayland_keys.h), the clipboard is
// the data device's selection (wayland_clipboard.h).  SIGTERM, SIGINT,
// SIGHUP and SIGQUIT become Terminate; the loss of the compositor ends the
// process with status 3 after the handler has run.
#pragma once

#include "platform/backend/backend.h"

namespace wayland {

const backend::Backend* WaylandBackend();

// Called when the compositor goes away, once nothing of this backend
// touches it any more: it may close the program's windows and must end the
// process; without one the process ends at once with status 3.
void OnDisplayLost(void (*handler)());

// Whether the outputs beside the first one show copies of the saver (else
// black); set before the full-screen surface is shown.
void SetMonitorCopies(bool copies);

}  // namespace wayland
