// The hack backend: the XScreenSaver daemon's window as the screen.  See
// xhack_backend.h.  Everything runs on the one thread of the module; a
// signal only writes a byte to a pipe that the event wait watches.
#include "platform/backend/xhack/xhack_backend.h"

#include "platform/backend/x11/x11_link.h"
#include "platform/backend/xhack/xhack_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <setjmp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace xhack {
namespace {

struct State {
    unsigned long requested = 0;  // the window asked for; 0: the root
    Display* display = nullptr;
    Window root = 0;
    Window target = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0, height = 0;            // the window's, as it is now
    int frameWidth = 0, frameHeight = 0;  // the frames' the layer presents
    GC gc = nullptr;
    bool hostRgb = false;    // the window's pixels are 0x00RRGGBB as they are
    bool dead = false;       // the display is gone: no Xlib call any more
    bool ending = false;     // a Terminate event is due
    bool signalled = false;  // a signal asked for the end
    bool resized = false;    // the window changed size: start again at the new one
    bool lost = false;       // the connection to the display broke
    bool ended = false;      // it has been given
    bool windowMissing = false;  // the display opened, the window asked for is not there
    int signals = -1;        // the signals' pipe
    // What the last wait found ready: the pipe and the socket are read only
    // then, so that a tick that merely timed out costs no reads.
    bool signalsReady = true;
    bool displayReady = true;
    // Frames go through shared memory where the server allows it: a
    // change is copied once, never sent down the socket, and the frame
    // holds what an Expose uncovers.
    x11link::SharedFrame frame;
    // Whether the frame holds what the window shows (else the layer
    // presented a picture composed elsewhere, down the socket).
    bool frameOnScreen = false;
    // Without it, the last frame presented, to show again what an Expose
    // uncovers.
    const uint32_t* lastPixels = nullptr;
    int lastStride = 0;
};
State g;

// ---- errors --------------------------------------------------------------

// A request about a window the daemon has just destroyed fails with an X
// error; it is noted (x11link::TakeError), never fatal.

// Xlib calls its I/O error handler when the connection breaks and ends the
// process if the handler returns.  Every Xlib call of this backend runs
// under a jump point, so that the loss of the display comes back here as a
// Terminate event and the module closes its window the normal way (the
// total is written: that needs no display).  No Xlib call is made after it.
jmp_buf g_jump;
bool g_armed = false;
int IoError(Display*) {
    g.dead = true;
    g.lost = true;
    g.ending = true;
    if (g_armed) longjmp(g_jump, 1);
    fprintf(stderr, "kelvora: the display went away\n");
    _exit(1);
}

#define GUARDED(body)                        \
    do {                                     \
        if (!g.dead && !setjmp(g_jump)) {    \
            g_armed = true;                  \
            body;                            \
        }                                    \
        g_armed = false;                     \
    } while (0)

// ---- the target window ---------------------------------------------------

// The id a property of the window holds (see IdFromProperty); 0 for none.
unsigned long IdProperty(Display* display, Window window, Atom name, Atom type) {
    PropertyValue value;
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long id = 0;
    if (XGetWindowProperty(display, window, name, 0, 1, False, type, &value.type, &format,
                           &value.items, &after, &data) == Success) {
        value.format = format;
        value.data = data;
        id = IdFromProperty(value, type);
    }
    if (data) XFree(data);
    return id;
}

// Whether the window exists: a property may name one long gone.
bool WindowAnswers(Display* display, unsigned long window) {
    x11link::TakeError();
    XWindowAttributes attributes;
    Status ok = XGetWindowAttributes(display, Window(window), &attributes);
    XSync(display, False);
    return ok && !x11link::TakeError();
}

// A window manager or the daemon may cover the root with a virtual root,
// named by the property __SWM_VROOT on one of the root's children; drawing
// on the root would then be hidden under it.  A virtual root that no longer
// exists (its owner went without taking the property away) is passed over.
Window VirtualRoot(Display* display, Window root) {
    Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return root;
    std::vector<unsigned long> named;
    for (unsigned i = 0; i < count; ++i) {
        // A child may go while we look: its error is noted, not fatal.
        x11link::TakeError();
        unsigned long id = IdProperty(display, children[i], vroot, XA_WINDOW);
        if (id) named.push_back(id);
    }
    if (children) XFree(children);
    return Window(FirstAnswering(named.data(), named.size(), root, [display](unsigned long id) {
        return WindowAnswers(display, id);
    }));
}

void SetError(char* error, size_t size, const char* format, unsigned long value = 0) {
    if (error && size) snprintf(error, size, format, value);
}

bool Open(int* width, int* height, char* error, size_t errorSize) {
    g.dead = g.ending = g.ended = g.resized = g.windowMissing = false;
    g.signalsReady = g.displayReady = true;
    g.lastPixels = nullptr;
    g.frameOnScreen = false;
    g.signals = x11link::WatchSignals(true);
    if (g.signals < 0) {
        SetError(error, errorSize, "cannot watch for signals");
        return false;
    }
    g.display = XOpenDisplay(nullptr);
    if (!g.display) {
        const char* name = getenv("DISPLAY");
        if (error && errorSize)
            snprintf(error, errorSize, "cannot open the X display \"%s\"", name ? name : "");
        return false;
    }
    x11link::NoteErrors(false);
    XSetIOErrorHandler(IoError);
    g.root = DefaultRootWindow(g.display);
    g.target = g.requested ? Window(g.requested) : VirtualRoot(g.display, g.root);

    x11link::TakeError();
    XWindowAttributes attributes;
    Status ok = XGetWindowAttributes(g.display, g.target, &attributes);
    XSync(g.display, False);
    if (!ok || x11link::TakeError()) {
        SetError(error, errorSize, "no window 0x%lx", g.target);
        g.windowMissing = true;
        XCloseDisplay(g.display);
        g.display = nullptr;
        return false;
    }
    g.visual = attributes.visual;
    g.depth = attributes.depth;
    g.width = attributes.width;
    g.height = attributes.height;
    if (!g.visual || g.visual->c_class != TrueColor) {
        SetError(error, errorSize, "the window 0x%lx does not have a TrueColor visual", g.target);
        XCloseDisplay(g.display);
        g.display = nullptr;
        return false;
    }
    // Its size, its end and what uncovers it; its input stays the daemon's.
    XSelectInput(g.display, g.target, StructureNotifyMask | ExposureMask);
    // A size the daemon gave the window between the first look and the
    // selection would come as no event (mate-screensaver sizes its window
    // as the hack starts): the size is read again now that a change after
    // it is reported.
    XWindowAttributes selected;
    if (XGetWindowAttributes(g.display, g.target, &selected) && selected.width > 0 &&
        selected.height > 0) {
        g.width = selected.width;
        g.height = selected.height;
    }
    x11link::TakeError();
    // Its foreground is black, for the frame's black parts.
    XGCValues black = {};
    black.foreground = BlackPixel(g.display, DefaultScreen(g.display));
    g.gc = XCreateGC(g.display, g.target, GCForeground, &black);
    g.hostRgb = x11link::HostOrderRgb(g.display, g.visual, g.depth);
    g.frameWidth = *width = g.width;
    g.frameHeight = *height = g.height;
    // Its pages come in as they are used (as in the saver's backend).
    g.frame.Create(g.display, g.visual, g.depth, g.frameWidth, g.frameHeight);
    return true;
}

// ---- the desktop picture -------------------------------------------------

Pixmap ScreenshotOf(Window window) {
    Atom name = XInternAtom(g.display, "_SCREENSAVER_SCREENSHOT", False);
    return Pixmap(IdProperty(g.display, window, name, XA_PIXMAP));
}

// The daemon's screenshot, of the saver window or of the whole screen: the
// first of the two that names a pixmap that still exists.
bool ReadScreenshot(uint32_t* pixels, int width, int height, int stride) {
    // No object that needs destroying here: the loss of the display jumps
    // out of this function (GUARDED).
    const unsigned long named[2] = {ScreenshotOf(g.target),
                                    g.target != g.root ? ScreenshotOf(g.root) : 0};
    Window rootReturn;
    int px, py;
    unsigned pw = 0, ph = 0, border, depth = 0;
    Pixmap pixmap = FirstAnswering(named, 2, 0, [&](unsigned long id) {
        x11link::TakeError();
        return XGetGeometry(g.display, Pixmap(id), &rootReturn, &px, &py, &pw, &ph, &border,
                            &depth) &&
               !x11link::TakeError();
    });
    if (!pixmap || int(depth) != g.depth) return false;
    // A picture of the whole screen shows its part under the window; any
    // other picture starts at the window's corner.
    int offsetX = 0, offsetY = 0;
    XWindowAttributes root;
    if ((int(pw) != width || int(ph) != height) && XGetWindowAttributes(g.display, g.root, &root) &&
        int(pw) == root.width && int(ph) == root.height) {
        Window child;
        XTranslateCoordinates(g.display, g.target, g.root, 0, 0, &offsetX, &offsetY, &child);
    }
    int left = std::max(offsetX, 0), top = std::max(offsetY, 0);
    int right = std::min(offsetX + width, int(pw)), bottom = std::min(offsetY + height, int(ph));
    for (int y = 0; y < height; ++y) std::fill_n(pixels + ptrdiff_t(y) * stride, width, 0u);
    if (left >= right || top >= bottom) return true;

    // The usual case, a screenshot of the window's own size, comes through
    // the shared image, unless the window's pixels live there already.
    if (g.frame.Ready() && !g.frame.Lent() && offsetX == 0 && offsetY == 0 && int(pw) == width &&
        int(ph) == height && width == g.frame.Width() && height == g.frame.Height() &&
        g.frame.Read(g.display, pixmap, 0, 0, pixels, stride))
        return true;
    XImage* image =
        XGetImage(g.display, pixmap, left, top, right - left, bottom - top, AllPlanes, ZPixmap);
    XSync(g.display, False);
    if (!image || x11link::TakeError()) {
        if (image) XDestroyImage(image);
        return false;
    }
    // The screenshot has the window's depth, so its pixels have the
    // window's format.
    x11link::ImageToRgb(image, g.visual,
                        pixels + ptrdiff_t(top - offsetY) * stride + (left - offsetX), stride);
    XDestroyImage(image);
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    volatile bool got = false;  // kept across the jump back
    GUARDED(got = ReadScreenshot(pixels, width, height, stride));
    return got;
}

// ---- presenting ----------------------------------------------------------

// Sends one part of the frame, clipped to it: through the shared frame
// (no wait for the server) when the frame is ours alone or holds the very
// pixels presented (the saver window's, drawn in place), else down the
// socket: copied into a lent frame, a picture composed elsewhere would
// overwrite the window's own pixels.
void PutRect(const uint32_t* pixels, int stride, platform::Box r) {
    r = platform::Intersect(r, platform::SizeBox(g.frameWidth, g.frameHeight));
    if (r.Empty()) return;
    if (!pixels) {
        // Black, which the lent frame holds there too (see backend.h):
        // filled by the server, none of the frame's pages read.
        XFillRectangle(g.display, g.target, g.gc, r.left, r.top, unsigned(r.right - r.left),
                       unsigned(r.bottom - r.top));
        g.frameOnScreen = g.frame.Lent();
        return;
    }
    if (g.frame.Ready() && (!g.frame.Lent() || g.frame.Holds(pixels))) {
        g.frame.Put(g.display, g.target, g.gc, pixels, stride, r);
        g.frameOnScreen = true;
    } else {
        x11link::PutThroughSocket(g.display, g.target, g.gc, g.visual, g.depth, g.hostRgb, pixels,
                                  stride, r);
        g.frameOnScreen = false;
    }
}

// The daemon's window is the one surface there is: the full-screen one.
// Windows of their own cannot be shown here.
constexpr backend::SurfaceId kOnly = 1;

backend::SurfaceId CreateSurface(const backend::SurfaceSpec* spec) {
    if (!spec || spec->kind != backend::SurfaceKind::FullScreen) return 0;
    return kOnly;
}
// The pixels last presented may be the window's own, which go with it:
// an Expose after this has nothing to show again.
void DestroySurface(backend::SurfaceId) { g.lastPixels = nullptr; }
void MoveSurface(backend::SurfaceId, int, int, int, int) {}
void SetTitle(backend::SurfaceId, const char*) {}
void RaiseSurface(backend::SurfaceId) {}

void Present(backend::SurfaceId surface, const uint32_t* pixels, int stride,
             const platform::Box* rects, int count) {
    if (surface != kOnly) return;
    g.lastPixels = pixels;
    g.lastStride = stride;
    GUARDED({
        for (int i = 0; i < count; ++i) PutRect(pixels, stride, rects[i]);
        x11link::Send(g.display);
    });
    if (count > 0 && !g.dead) x11link::ReportFirstFrame();
}

// ---- time and events -----------------------------------------------------

uint64_t NowMs() { return x11link::MonotonicMs(); }

int64_t CalendarTime() { return int64_t(time(nullptr)); }

void HandleXEvent(const XEvent& event) {
    switch (event.type) {
    case ConfigureNotify:
        // The saver lays itself out for the screen once, when its window is
        // made: a window of a new size ends this run the normal way (the
        // total written) and the program starts it again at that size.
        // (A server on its way down may report a size of nothing.)
        if (event.xconfigure.window == g.target && event.xconfigure.width > 0 &&
            event.xconfigure.height > 0) {
            g.width = event.xconfigure.width;
            g.height = event.xconfigure.height;
            if (g.width != g.frameWidth || g.height != g.frameHeight) {
                g.resized = true;
                g.ending = true;
            }
        }
        break;
    case DestroyNotify:
        // The daemon took its window away: the run is over.
        if (event.xdestroywindow.window == g.target) {
            g.ending = true;
            g.dead = true;  // nothing can be drawn into it any more
        }
        break;
    case Expose: {
        if (event.xexpose.window != g.target) break;
        platform::Box r = {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                           event.xexpose.y + event.xexpose.height};
        if (g.frame.Ready() && g.frameOnScreen)
            g.frame.Show(g.display, g.target, g.gc, r);
        else if (g.lastPixels)
            PutRect(g.lastPixels, g.lastStride, r);
        break;
    }
    default:
        break;
    }
}

bool WaitEvent(uint64_t deadline, backend::Event* event) {
    for (;;) {
        if (g.signalsReady && x11link::SignalCame()) g.ending = g.signalled = true;
        g.signalsReady = false;
        if (!g.dead) {
            // Events already read (a reply's wait reads them too) are taken
            // without a call to the server; the socket is written only when
            // a request waits, and read only when it has something (or now
            // and then, for what a write took in: see x11link::ReadDue).
            GUARDED({
                x11link::Send(g.display);
                if (g.displayReady || x11link::ReadDue()) {
                    XEventsQueued(g.display, QueuedAfterReading);
                    x11link::EventsRead();
                }
                g.displayReady = false;
                while (XEventsQueued(g.display, QueuedAlready)) {
                    XEvent x;
                    XNextEvent(g.display, &x);
                    HandleXEvent(x);
                }
            });
        }
        if (g.ending && !g.ended) {
            g.ended = true;
            *event = backend::Event();
            event->kind = backend::EventKind::Terminate;
            return true;
        }
        uint64_t now = NowMs();
        if (deadline != backend::kNoDeadline && now >= deadline) return false;
        pollfd fds[2] = {{g.signals, POLLIN, 0}, {-1, POLLIN, 0}};
        if (!g.dead) fds[1].fd = ConnectionNumber(g.display);
        int timeout = -1;
        if (deadline != backend::kNoDeadline) timeout = int(std::min<uint64_t>(deadline - now, 60000));
        int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return false;
        g.signalsReady = ready < 0 || (fds[0].revents & POLLIN);
        g.displayReady = ready < 0 || (fds[1].revents & POLLIN);
        if (!g.dead && (fds[1].revents & (POLLHUP | POLLERR))) {
            g.dead = true;
            g.lost = true;
            g.ending = true;
        }
    }
}

// The window's frame, for the layer to draw the saver into: its pixels
// are then presented where they are drawn.
uint32_t* SurfaceMemory(backend::SurfaceId surface, int width, int height, bool* zeroed) {
    if (g.dead || surface != kOnly || !g.frame.Ready() || width != g.frame.Width() ||
        height != g.frame.Height())
        return nullptr;
    return g.frame.Lend(zeroed);
}

void SetCursorPos(int, int) {}
void ShowCursor(bool) {}
bool SetClipboard(const char*) { return false; }
int GetClipboard(char*, size_t) { return -1; }
int DisplayDpi() { return 0; }

void Close() {
    if (g.display && !g.dead) {
        GUARDED({
            // The layer has closed its window, whose pixels the frame may
            // have held: a run started again at a new size lends a new one.
            g.frame.GiveBack(g.display);
            XFreeGC(g.display, g.gc);
            XCloseDisplay(g.display);
        });
    }
    g.frame.Abandon();  // the display is gone: only our side is let go
    g.display = nullptr;
    g.gc = nullptr;
    g.lastPixels = nullptr;
}

const backend::Backend kBackend = {
    .name = "xhack",
    .nativeFrames = false,
    .open = Open,
    .grab_desktop = GrabDesktop,
    .create_surface = CreateSurface,
    .destroy_surface = DestroySurface,
    .move_surface = MoveSurface,
    .set_title = SetTitle,
    .raise_surface = RaiseSurface,
    .present = Present,
    .now_ms = NowMs,
    .calendar_time = CalendarTime,
    .wait_event = WaitEvent,
    .set_cursor_pos = SetCursorPos,
    .show_cursor = ShowCursor,
    .set_clipboard = SetClipboard,
    .get_clipboard = GetClipboard,
    .display_dpi = DisplayDpi,
    .close = Close,
    .grab_input = nullptr,  // the daemon holds the input and does the locking
    .surface_memory = SurfaceMemory,
    .input_held = nullptr,
    .display_opened = [] { return g.windowMissing; },
};

}  // namespace

void SetTarget(unsigned long window) { g.requested = window; }

bool RestartWanted() {
    // A signal that came after the run's last wait is in the pipe still.
    if (g.resized && !g.signalled && x11link::SignalCame()) g.signalled = true;
    return g.resized && !g.signalled && !g.dead;
}

bool DisplayLost() { return g.lost; }

const backend::Backend* XhackBackend() { return &kBackend; }

}  // namespace xhack
