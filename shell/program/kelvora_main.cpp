// The kelvora program: the module on a real screen through SDL.
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/kernel/startup.h"
#include "platform/platform.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    SetModuleResources(KelvoraResources());
    backend::Install(sdl::SdlBackend());
    return kernel::RunModule(argc, argv, "QUIRN");
}
