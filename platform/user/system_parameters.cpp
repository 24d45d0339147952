// SystemParametersInfo: the one system parameter the application sets, that
// a saver asking for a password runs, so that the layer holds the keyboard
// and the pointer for its full-screen window.
#include "platform/user/user_private.h"

namespace user::detail {
namespace {

bool held = false;  // the saver asked for the input to be held

void Grab(backend::SurfaceId surface, bool grab) {
    const backend::Backend* b = S().backend;
    if (surface && b && b->grab_input) b->grab_input(surface, grab);
}

}  // namespace

void HoldInputFor(backend::SurfaceId surface) {
    if (held) Grab(surface, true);
}

void ResetSystemParameters() { held = false; }

}  // namespace user::detail

BOOL SystemParametersInfo(UINT action, UINT uiParam, void*, UINT) {
    using namespace user::detail;
    if (action != SPI_SCREENSAVERRUNNING) return FALSE;
    bool hold = uiParam != 0;
    if (hold != held) {
        held = hold;
        Grab(S().fullScreenSurface, hold);
    }
    return TRUE;
}
