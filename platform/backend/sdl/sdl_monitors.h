// Every monitor under the saver.  The full-screen surface is shown on the
// primary monitor; each other monitor gets a window of its own over it,
// black, or with copies on, showing the saver's frames over that monitor's
// own part of the desktop picture: wherever a frame differs from the
// primary monitor's desktop picture (a ball, a black screen, a footprint)
// the copy shows the frame, elsewhere its own desktop.
//
// The monitors are RandR's (the desktop's own arrangement, virtual
// monitors included), else SDL's displays.  SDL alone sees one display per
// CRTC, which on a server with monitors laid out by RandR (or under Xvfb)
// is the whole screen.
//
// Plain SDL and integer types only, so that the SDL backend includes it
// without X11's macros.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "platform/backend/backend.h"

namespace sdlmonitors {

// Whether the other monitors show copies of the saver (else black).  Set
// before the full-screen surface is shown.
void SetCopies(bool copies);

// The primary monitor's bounds in desktop coordinates, in place of display
// (SDL's first display); returns true when a monitor list was found.
bool Primary(SDL_Rect* display);
// True when the primary monitor is only part of SDL's first display (SDL's
// full-screen mode would then cover the other monitors too).
bool PrimaryIsPartOfDisplay();

// The primary monitor's desktop picture as the backend grabbed it; the
// other monitors' parts are grabbed with it, before anything covers them.
void NoteDesktop(const uint32_t* pixels, int width, int height, int stride);

// Windows over the other monitors, shown with the saver; gone again.
void Cover();
void Uncover();
// The saver's frame changed inside rects (primary-monitor coordinates).
void Present(const uint32_t* frame, int stride, const platform::Box* rects, int count);

// For an event of one of the covering windows: true, and (x, y) turned from
// that window's coordinates into the primary monitor's (the same place
// there, as monitors.h's PointOnPrimary says).
bool ToPrimary(Uint32 windowId, int* x, int* y);
// The same for the pointer found at (x, y) of the desktop: true when that
// is on one of the other monitors, and (x, y) then where it stands on the
// primary, so that the first report agrees with the events that follow.
bool DesktopToPrimary(int* x, int* y);

}  // namespace sdlmonitors
