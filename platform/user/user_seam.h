// The window layer's seam for start-up (platform/kernel) and the test
// harness (platform/testing), and for the tests and tools that drive the
// layer.  The application never includes this.
#pragma once

#include <cstdint>

#include "platform/backend/backend.h"
#include "platform/platform.h"

namespace user {

// Opens the installed backend's screen; the desktop picture is taken when
// first needed.
// false, with a one-line reason in error, when there is no display.
bool Init(char* error, size_t errorSize);
// Destroys every window, timer, class and queued message; closes the screen.
void Shutdown();
// Takes the desktop picture from the backend again (the headless screen's
// SetDesktop) and marks the whole screen changed.
void ReloadDesktop();
// Composes and presents, then sleeps in the backend until an input event
// arrives (and is translated) or the clock reaches deadline.  false, at
// once, when the layer is not running.
bool Idle(uint64_t deadline);
// True while the key (a virtual-key code) is held down.
bool IsKeyDown(int vk);
// Composes the changed parts of the screen and presents them.
void FlushScreen();
// When the next timer falls due on the backend clock; UINT64_MAX if none.
uint64_t NextTimerDue();
// The composed screen (0x00RRGGBB), valid until the next call into the layer.
const uint32_t* ScreenPixels(int* width, int* height, int* stride);
// The surface that shows the window (its top-level window's; the
// full-screen surface for a composed window), 0 while it has none.
backend::SurfaceId SurfaceOf(HWND window);

}  // namespace user
