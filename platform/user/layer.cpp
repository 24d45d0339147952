// The window layer's start and end: user::Init opens the installed
// backend's screen and makes the desktop window and the control classes;
// user::Shutdown destroys every window, class, timer and queued message
// and closes the screen; user::ReloadDesktop takes the desktop picture
// again.
#include <cstdio>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/controls/controls.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

using namespace user::detail;

namespace user {

void ReloadDesktop() {
    State& s = Layer();
    if (!s.initialised) return;
    TakeDesktopPicture();
    MarkScreen(ScreenBox());
}

bool Init(char* error, size_t errorSize) {
    State& s = Layer();
    auto fail = [&](const char* reason) {
        if (error && errorSize) std::snprintf(error, errorSize, "%s", reason);
        return false;
    };
    if (s.initialised) return true;
    const backend::Backend* b = backend::Current();
    if (!b) return fail("no display backend is installed");
    // Fonts start while the display opens; the first text waits for them.
    gdi::StartFonts();
    int width = 0, height = 0;
    char reason[256] = "the display did not open";
    if (!b->open(&width, &height, reason, sizeof reason)) return fail(reason);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        b->close();
        return fail("the display reports an unusable screen size");
    }
    s.backend = b;
    s.width = width;
    s.height = height;
    // The desktop picture and the composed screen are made when first
    // needed: a saver's first frame needs neither.  The desktop bitmap is
    // a placeholder until then, so that the drawing objects alive stay the
    // same from the start on.
    s.desktopBitmap = gdi::CreateColourBitmap(1, 1);
    if (!s.desktopBitmap) {
        b->close();
        s.backend = nullptr;
        return fail("no memory for the desktop picture");
    }
    s.initialised = true;
    MakeDesktopWindow();
    RegisterControlClasses();
    ResetInput();
    MarkScreen(ScreenBox());  // the first present shows all of it
    return true;
}

void Shutdown() {
    State& s = Layer();
    if (!s.initialised) return;
    DropAllWindows();
    s.classes.clear();
    s.timers.clear();
    s.posted.clear();
    s.input.clear();
    s.lookahead.clear();
    s.msgFilters.clear();
    ResetComposition();
    ResetInput();
    ResetSystemParameters();
    const backend::Backend* b = s.backend;
    s.initialised = false;
    s.backend = nullptr;
    s.width = s.height = 0;
    if (b) b->close();
}

}  // namespace user
