// The headless backend: an in-memory screen of any size that keeps what was
// presented, a virtual clock that only moves when told, and injected input.
// It only fills the backend table; the harness that installs it under the
// window layer and drives the message loop for tests and tools is
// platform/testing/harness.h.
#pragma once

#include <cstdint>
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

// What has been presented so far (0x00RRGGBB), without composing anything.
const uint32_t* PresentedPixels(int* width, int* height, int* stride);
// For tests of presentation: the rectangles presented since the last call
// (in order; a long run keeps only the latest thousands), clearing the
// record; and whether the cursor is shown.
std::vector<backend::Rect> TakePresentedRects();
bool CursorShown();

}  // namespace headless
