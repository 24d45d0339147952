// The test harness of the headless screen: installs the headless backend
// under a fresh window layer and drives the message loop in virtual time.
// Tests, tools and benchmarks use it; the program never does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/headless/headless.h"

namespace headless {

// Installs the headless backend with a black screen of width x height and
// the clock at 0 ms.  Resets the window layer and the raster engine, so
// every test starts clean.
void Install(int width, int height);
// The desktop picture (see SetDesktopPicture), taken by the layer at once.
void SetDesktop(const uint32_t* pixels, int width, int height, int stride);

// Runs the message loop (PeekMessage, TranslateMessage, DispatchMessage) in
// virtual time for ms milliseconds, delivering every message and timer that
// falls due, in order.  Returns false when WM_QUIT was seen (exit code in
// *exitCode if given).
bool RunFor(uint32_t ms, int* exitCode = nullptr);

// Queues a key event; text is the character a press types (0 for none).
void InjectKey(backend::EventKind kind, int vk, char text = 0, bool repeat = false);

// Composes and presents what changed, then reads the screen.
uint32_t ScreenPixel(int x, int y);  // 0x00RRGGBB
const uint32_t* ScreenPixels(int* width, int* height, int* stride);
bool WriteScreenPng(const char* path, std::string* error = nullptr);

}  // namespace headless
