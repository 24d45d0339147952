// The SDL backend as a module of its own (kelvora-sdl.so, built only with
// -DKELVORA_SDL=ON), which the program loads at run time only when it shows
// its windows through SDL (KELVORA_BACKEND=sdl, or a display that is
// neither X11 nor Wayland): every other start runs on our own X11, Wayland
// or hack backend and so never pays for SDL's libraries (audio, D-Bus and
// the rest).
//
// The module exports one C function, kelvora_sdl_module, which gives the
// entries of sdl_backend.h and sdl_monitors.h that the program calls.  The
// program and the module come from one build, but an installed module of
// another build may sit where the program looks: the loader takes a module
// only when its interface number and table size match its own.
//
// The header names no SDL type, so the program includes it without SDL's
// headers.
#pragma once

#include <cstddef>

#include "platform/backend/backend.h"

namespace sdl {

// Raised whenever Module or backend::Backend changes shape.
constexpr int kModuleInterface = 1;

struct Module {
    int interfaceVersion;  // kModuleInterface of the module's build
    size_t backendSize;    // sizeof(backend::Backend) of the module's build
    // sdl::SdlBackend, sdl::OnDisplayLost, sdlmonitors::SetCopies.
    const backend::Backend* (*backend)();
    void (*onDisplayLost)(void (*handler)());
    void (*setMonitorCopies)(bool copies);
};

}  // namespace sdl

// The module's one exported symbol.
#define KELVORA_SDL_MODULE_ENTRY "kelvora_sdl_module"
extern "C" const sdl::Module* kelvora_sdl_module();
