// The window layer's seam for start-up and the backends' drivers.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace user {

// Opens the installed backend's screen and grabs the desktop picture.
// false, with a one-line reason in error, when there is no display.
bool Init(char* error, size_t errorSize);
// Destroys every window, timer, class and queued message; closes the screen.
void Shutdown();
// Composes the changed parts of the screen and presents them.
void FlushScreen();
// When the next timer falls due on the backend clock; UINT64_MAX if none.
uint64_t NextTimerDue();
// The composed screen (0x00RRGGBB), valid until the next call into the layer.
const uint32_t* ScreenPixels(int* width, int* height, int* stride);

}  // namespace user
