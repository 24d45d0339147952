// The headless screen: an in-memory screen of any size, a virtual clock that
// only moves when told, injected input, pixel read-back and PNG output.
// Tests and the kelvora-headless tool use it in place of a real display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace headless {

// Installs the headless backend with a black screen of width x height and
// the clock at 0 ms.  Resets the window layer, so every test starts clean.
void Install(int width, int height);
// The picture on the screen before the first window (0x00RRGGBB); sizes
// that differ from the screen are cropped or padded with black.
void SetDesktop(const uint32_t* pixels, int width, int height, int stride);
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

// Runs the message loop (PeekMessage, TranslateMessage, DispatchMessage) in
// virtual time for ms milliseconds, delivering every message and timer that
// falls due, in order.  Returns false when WM_QUIT was seen (exit code in
// *exitCode if given).
bool RunFor(uint32_t ms, int* exitCode = nullptr);

// Composes and presents what changed, then reads the screen.
uint32_t ScreenPixel(int x, int y);  // 0x00RRGGBB
const uint32_t* ScreenPixels(int* width, int* height, int* stride);
bool WriteScreenPng(const char* path, std::string* error = nullptr);

// For tests of presentation: the rectangles presented since the last call
// (in order; a long run keeps only the latest thousands), clearing the
// record; and whether the cursor is shown.
std::vector<backend::Rect> TakePresentedRects();
bool CursorShown();

}  // namespace headless
