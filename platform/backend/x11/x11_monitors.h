// Every monitor under the saver, for the X11 backend.  The full-screen
// surface covers the primary monitor; each other monitor gets a window of
// its own over it, black, or with copies on, the saver's frames over that
// monitor's own part of the desktop picture (as sdl_monitors.h describes).
// The monitors are RandR's; without RandR the screen is one monitor.
#pragma once

// The backend table before Xlib: its names clash with Xlib's macros (None)
// when they come after them.
#include "platform/backend/backend.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace x11monitors {

// Whether the other monitors show copies of the saver (else black).  Set
// before the full-screen surface is shown.
void SetCopies(bool copies);

// The primary monitor (RandR's primary, else its first), else the whole
// screen, in root-window coordinates.  Remembers the list for what follows.
platform::Box Primary(Display* display);

// The primary monitor's desktop picture as the backend grabbed it; the
// other monitors' parts are read from the root now, before anything covers
// them.
void NoteDesktop(Display* display, const uint32_t* pixels, int width, int height, int stride);

// Windows over the other monitors (override-redirect, above everything,
// showing cursor), mapped and drawn (black at once, a copy on the Expose
// the mapping brings); gone again.  Both are no-ops on one monitor.
void Cover(Display* display, Cursor cursor);
void Uncover(Display* display);
// The cursor the covering windows show (the saver's, when it hides it).
void SetCursor(Display* display, Cursor cursor);
// True when Present copies the saver's frame to the other monitors, and so
// needs the frame's pixels.
bool CopiesFrame();
// The saver's frame changed inside rects (primary-monitor coordinates).
void Present(Display* display, const uint32_t* frame, int stride, const platform::Box* rects,
             int count);
// For an event on one of the covering windows: true, and (x, y) turned
// from that window's coordinates into the primary monitor's (the same place
// there, as monitors.h's PointOnPrimary says).
bool ToPrimary(Window window, int* x, int* y);
// The same for the pointer found at (x, y) of the root (XQueryPointer):
// true when that is on one of the other monitors, covered yet or not, and
// (x, y) then where it stands on the primary.  The first report of the
// pointer must agree with its later events, or the first movement over
// another monitor looks like a jump.
bool RootToPrimary(int* x, int* y);
// Draws a covering window again after an Expose; true when it was one.
bool HandleExpose(Display* display, const XExposeEvent& event);

}  // namespace x11monitors
