// The monitors as the X server's RandR extension lists them: the desktop's
// own arrangement, virtual monitors included.  Both screen backends take
// their monitors from here (the SDL backend on a connection of its own).
#pragma once

// The backend's names before Xlib's macros (None), which would clash.
#include "platform/backend/monitors.h"

#include <X11/Xlib.h>

#include <vector>

namespace x11monitors {

// RandR's monitors in the server's order, in root-window coordinates;
// empty when the server has no RandR 1.5 (it then lists no monitors).
std::vector<monitors::Monitor> RandrMonitors(Display* display);

}  // namespace x11monitors
