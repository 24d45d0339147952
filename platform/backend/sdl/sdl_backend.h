// The SDL backend: the composed screen in one full-screen, always-on-top
// window on the primary display, input and time from SDL, and on X11 the
// desktop picture grabbed from the root window before the window covers it.
// What is composed, and when, is left to the window layer.
#pragma once

#include "platform/backend/backend.h"

namespace sdl {

const backend::Backend* SdlBackend();

}  // namespace sdl
