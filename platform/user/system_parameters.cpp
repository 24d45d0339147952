// SystemParametersInfo: the one system parameter the application sets, that
// a saver asking for a password runs, so that the layer holds the keyboard
// and the pointer for its full-screen window.  While another program holds
// them, the layer tries again on a timer of its own (kHoldRetryMs), for as
// long as the saver runs, and ScreenSaverHoldsInput says so.
#include "platform/user/user_state.h"

namespace user::detail {
namespace {

constexpr uint64_t kHoldRetryMs = 100;

bool held = false;         // the saver asked for the input to be held
uint64_t retryAt = 0;      // when the next try is due, while it is not held

void Grab(backend::SurfaceId surface, bool grab) {
    const backend::Backend* b = Layer().backend;
    if (surface && b && b->grab_input) b->grab_input(surface, grab);
    if (grab) retryAt = Now() + kHoldRetryMs;
}

// Whether the hold asked for is in place (a backend that cannot tell is
// taken at its word).
bool Holding() {
    const State& s = Layer();
    if (!held || !s.fullScreenSurface) return false;
    const backend::Backend* b = s.backend;
    return !b || !b->input_held || b->input_held(s.fullScreenSurface);
}

}  // namespace

void HoldInputFor(backend::SurfaceId surface) {
    if (held) Grab(surface, true);
}

uint64_t HoldRetryDue() {
    if (!held || !Layer().fullScreenSurface || Holding()) return backend::kNoDeadline;
    return retryAt;
}

void RetryHold() {
    if (HoldRetryDue() <= Now()) Grab(Layer().fullScreenSurface, true);
}

void ResetSystemParameters() {
    held = false;
    retryAt = 0;
}

}  // namespace user::detail

BOOL SystemParametersInfo(UINT action, UINT uiParam, void*, UINT) {
    using namespace user::detail;
    if (action != SPI_SCREENSAVERRUNNING) return FALSE;
    bool hold = uiParam != 0;
    if (hold != held) {
        held = hold;
        Grab(Layer().fullScreenSurface, hold);
    }
    return TRUE;
}

BOOL ScreenSaverHoldsInput() { return user::detail::Holding() ? TRUE : FALSE; }
