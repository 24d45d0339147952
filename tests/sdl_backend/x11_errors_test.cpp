// The SDL backend's X connections under a private Xvfb: a protocol error
// that arrives as SDL closes its connections (a request about a window
// that has just gone, sent before the end) is noted like any other, not
// given to Xlib's handler, which would end the process with status 1.
// The backend table before Xlib, whose macros (None) clash with its names.
#include "platform/backend/sdl/sdl_backend.h"

#include "tests/x11/private_xvfb.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// An event for a window that does not exist, on display, and the error
// that comes back for it.
void SendToNoWindow(Display* display) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.format = 32;
    XSendEvent(display, 0x3FFFFFF, False, NoEventMask, &event);
}

// In a child, so that Xlib's handler, should it run, ends only the child:
// opens the backend on display and shows a window; sends an event to a
// window that does not exist on SDL's own connection; closes the backend;
// and then does the same on a connection of its own, whose error is taken
// by the handler that was in place as SDL closed its connections (and read
// the errors of its last requests).  The child's exit status.
int OpenSendAndClose(const char* display) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display, 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        const backend::Backend* b = sdl::SdlBackend();
        int width = 0, height = 0;
        char error[256] = "";
        if (!b->open(&width, &height, error, sizeof error)) _exit(10);
        backend::SurfaceSpec spec;
        spec.width = 40;
        spec.height = 30;
        backend::SurfaceId surface = b->create_surface(&spec);
        if (!surface) _exit(11);
        // The first present makes the window.
        std::vector<uint32_t> pixels(40 * 30, 0x336699);
        const platform::Box all = {0, 0, 40, 30};
        b->present(surface, pixels.data(), 40, &all, 1);
        SDL_Window* window = SDL_GetWindowFromID(1);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            _exit(12);
        SendToNoWindow(info.info.x11.display);
        b->close();
        Display* own = XOpenDisplay(display);
        if (!own) _exit(13);
        SendToNoWindow(own);
        XSync(own, False);
        XCloseDisplay(own);
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SdlX11Errors, AnErrorThatArrivesAsSdlClosesIsNotedNotFatal) {
    x11test::PrivateXvfb server;
    std::string why;
    if (!server.Start(&why, "320x200x24")) GTEST_SKIP() << why;
    EXPECT_EQ(OpenSendAndClose(server.name()), 0);
}

}  // namespace
