// The X11 root window's picture as 0x00RRGGBB pixels: reading it (the SDL
// backend's desktop grab, the kelvora-x11 screenshot) and setting it (the
// kelvora-x11 desktop picture for end-to-end tests).  Each call opens its own
// connection to $DISPLAY and closes it again; X errors are reported in error,
// never fatal.  Only TrueColor visuals are understood; any other is refused
// rather than guessed at.
//
// The header names no X11 type on purpose: Xlib's macros (None, Bool, Status)
// would clash with the backend table's names in files that include both.
#pragma once

#include <cstdint>
#include <string>

namespace x11grab {

// The root window's size in pixels.
bool RootSize(int* width, int* height, std::string* error);

// The display's Xft.dpi resource (what desktops set for a high-resolution
// screen); 0 when the display has none or cannot be opened.
int XftDpi();

// Reads width x height pixels of the root window from (x, y) in root
// coordinates into pixels (stride in pixels, rows top down).  Parts outside
// the root window are black.  False, with a one-line reason, when there is no
// display, the visual is not TrueColor or the server refuses the read.
bool ReadRoot(int x, int y, int width, int height, uint32_t* pixels, int stride,
              std::string* error);

// Makes the picture the root window's background (tiled when smaller than
// the root) and announces it through _XROOTPMAP_ID and ESETROOT_PMAP_ID.  The
// pixmap outlives this process (its resources are retained permanently); a
// previous picture announced the same way is freed.
bool SetRoot(const uint32_t* pixels, int width, int height, int stride, std::string* error);

}  // namespace x11grab
