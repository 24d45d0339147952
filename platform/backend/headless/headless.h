// The headless backend: an in-memory screen of any size on which its
// surfaces are laid out in stacking order over the desktop picture (so that
// snapshots show every window, frames included), a virtual clock that only
// moves when told, injected input and an in-memory clipboard.
// It only fills the backend table; the harness that installs it under the
// window layer and drives the message loop for tests and tools is
// platform/testing/harness.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace headless {

const backend::Backend* Backend();

// A black screen of width x height, the clock at 0 ms, no events, no hook.
void Reset(int width, int height);
// The picture on the screen before the first window (0x00RRGGBB), given to
// the layer when it grabs the desktop; sizes that differ from the screen
// are cropped or padded with black.
void SetDesktopPicture(const uint32_t* pixels, int width, int height, int stride);
// The calendar time at clock 0 ms; it advances with the virtual clock.
void SetCalendarBase(int64_t unixSeconds);
// The resolution the display reports (0: unknown, the default).
void SetDisplayDpi(int dpi);

uint64_t Now();
// Queues an input event for the next wait.
void InjectEvent(const backend::Event& event);

// Called when the message loop would sleep: may advance the clock (with
// AdvanceClockTo, never past deadline) or fill event and return true.  With
// no hook, the clock jumps to the deadline; with no deadline either, the
// wait fails loudly and gives a Terminate event.
using WaitHook = bool (*)(uint64_t deadline, backend::Event* event, void* context);
void SetWaitHook(WaitHook hook, void* context);
void AdvanceClockTo(uint64_t ms);

// What the screen shows (0x00RRGGBB): the desktop picture with every shown
// surface laid over it, as presented so far.
const uint32_t* PresentedPixels(int* width, int* height, int* stride);

// The surfaces, bottom of the stacking order first.
struct SurfaceInfo {
    backend::SurfaceId id = 0;
    backend::SurfaceKind kind = backend::SurfaceKind::Window;
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
    std::string title;
    backend::SurfaceId transientFor = 0;
    bool modal = false;
    bool hasIcon = false;
    bool shown = false;  // presented at least once
    bool inputHeld = false;  // the keyboard and pointer held for it
    int presents = 0;
    int raises = 0;  // times the layer brought it to the front
};
std::vector<SurfaceInfo> Surfaces();
// For tests of presentation: the rectangles presented since the last call,
// in screen coordinates (in order; a long run keeps only the latest
// thousands), clearing the record; and whether the cursor is shown.
std::vector<platform::Box> TakePresentedRects();
bool CursorShown();
// How many times the desktop picture was asked for since the reset.
int DesktopGrabs();
// Another client holding the keyboard and the pointer (true) until told
// otherwise: while it does, grabs of ours are refused.  The number of
// grabs asked for since the reset.
void SetInputHeldElsewhere(bool held);
int GrabTries();

}  // namespace headless
