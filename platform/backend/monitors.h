// What every screen backend decides alike about the monitors under the
// saver: which one it runs on, which ones it covers, and what a copy of
// its frames shows on a monitor of its own.  Pure arithmetic on plain
// pixels and rectangles: the backends find the monitors (RandR, SDL's
// displays) and put the pixels on the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend/backend.h"

namespace monitors {

struct Monitor {
    platform::Box bounds;  // desktop coordinates
    bool primary = false;
};

struct Arrangement {
    bool found = false;            // false: no monitor with an area was listed
    platform::Box primary{};       // where the saver runs
    std::vector<platform::Box> others;  // what it covers
};

// The saver runs on the primary monitor, else on the first one listed;
// every other monitor is covered, except one that lies wholly inside the
// primary (a mirror of it: a window over it would hide the saver) or
// repeats one already covered.  Monitors without an area are passed over.
Arrangement Arrange(const std::vector<Monitor>& list);

// Where the pointer at (x, y) on a covered monitor (its own coordinates)
// stands on the primary, in the primary's own coordinates: at the same
// place, where a copy shows the saver's frame.  The saver's screen ends at
// the primary's edges, so a monitor larger than the primary along an axis
// is scaled down to it along that axis: every movement over it still moves
// the saver's pointer.
void PointOnPrimary(const platform::Box& covered, const platform::Box& primary, int* x, int* y);
// The same for a point (x, y) of the desktop: true, and (x, y) turned into
// the primary's coordinates, when the point lies on covered; else false and
// (x, y) as they were.
bool DesktopPointOnPrimary(const platform::Box& covered, const platform::Box& primary, int* x,
                           int* y);

// A copy's pixels inside rect (clipped to out, outWidth x outHeight): the
// frame (frameWidth x frameHeight, frameStride pixels a row) where it
// differs from frameDesktop (rows of frameWidth), else ownDesktop (rows of
// outWidth); beyond the frame, ownDesktop.  out has outStride pixels a row.
// So a ball, a black screen or a footprint shows on the copy, and elsewhere
// the monitor keeps its own part of the desktop picture.
void ComposeCopy(const uint32_t* frame, int frameStride, const uint32_t* frameDesktop,
                 int frameWidth, int frameHeight, const uint32_t* ownDesktop, uint32_t* out,
                 int outStride, int outWidth, int outHeight, platform::Box rect);

}  // namespace monitors
