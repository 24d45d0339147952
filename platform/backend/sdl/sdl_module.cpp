// The module's entry (see sdl_module.h).  Everything else in the module is
// local to it (sdl_module.map), so its copies of the shared code cannot
// stand in for the program's own, nor the program's for its.
#include "platform/backend/sdl/sdl_module.h"

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_monitors.h"

namespace {

const sdl::Module kModule = {
    sdl::kModuleInterface,
    sizeof(backend::Backend),
    &sdl::SdlBackend,
    &sdl::OnDisplayLost,
    &sdlmonitors::SetCopies,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const sdl::Module* kelvora_sdl_module() {
    return &kModule;
}
