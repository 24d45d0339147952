// The hack backend: the XScreenSaver daemon's window as the screen.  See
// xhack_backend.h.  Everything runs on the one thread of the module; a
// signal only writes a byte to a pipe that the event wait watches.
#include "platform/backend/xhack/xhack_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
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
    int wake[2] = {-1, -1};  // the signals' pipe
    // What the last wait found ready: the pipe and the socket are read only
    // then, so that a tick that merely timed out costs no reads.
    bool signalsReady = true;
    bool displayReady = true;
    bool firstFrameReported = false;
    // Frames go through shared memory where the server allows it: a frame
    // of the whole screen is then copied once, not sent down the socket.
    XImage* shared = nullptr;
    XShmSegmentInfo segment = {};
    // The last frame presented, to show again what an Expose uncovers.
    const uint32_t* lastPixels = nullptr;
    int lastStride = 0;
};
State g;

// ---- errors --------------------------------------------------------------

// A request about a window the daemon has just destroyed fails with an X
// error; it is noted, never fatal.
int g_lastError = 0;
int RecordError(Display*, XErrorEvent* event) {
    g_lastError = event->error_code;
    return 0;
}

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

// ---- signals -------------------------------------------------------------

void OnSignal(int) {
    int saved = errno;
    if (g.wake[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(g.wake[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

bool CatchSignals() {
    if (g.wake[0] < 0 && pipe2(g.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
    return true;
}

// ---- pixels --------------------------------------------------------------

unsigned Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    unsigned long long max = (1ull << std::popcount(mask)) - 1;
    return unsigned(((pixel & mask) >> shift) * 255 / max);
}

unsigned long Place(unsigned value, unsigned long mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    unsigned long long max = (1ull << std::popcount(mask)) - 1;
    return (unsigned long)((value * max + 127) / 255 << shift) & mask;
}

bool HostOrderRgb(const XImage* image) {
    const uint16_t probe = 1;
    int host = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
    return image->bits_per_pixel == 32 && image->byte_order == host &&
           image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
           image->blue_mask == 0xFF;
}

// A shared image of the frame's size, or none (a remote display, a server
// without the extension, a visual that is not 0x00RRGGBB).
void MakeSharedImage() {
    if (!g.hostRgb || !XShmQueryExtension(g.display)) return;
    XImage* image = XShmCreateImage(g.display, g.visual, unsigned(g.depth), ZPixmap, nullptr,
                                    &g.segment, unsigned(g.frameWidth), unsigned(g.frameHeight));
    if (!image) return;
    g.segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * image->height,
                             IPC_CREAT | 0600);
    if (g.segment.shmid < 0) {
        XDestroyImage(image);
        return;
    }
    g.segment.shmaddr = image->data = static_cast<char*>(shmat(g.segment.shmid, nullptr, 0));
    g.segment.readOnly = False;
    g_lastError = 0;
    bool attached = image->data != reinterpret_cast<char*>(-1) && XShmAttach(g.display, &g.segment);
    XSync(g.display, False);
    // Marked for removal at once: it goes when both sides have let go, even
    // if this process is killed.
    shmctl(g.segment.shmid, IPC_RMID, nullptr);
    if (!attached || g_lastError) {
        if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
        image->data = nullptr;
        XDestroyImage(image);
        g.segment = {};
        return;
    }
    g.shared = image;
}

void DropSharedImage() {
    if (!g.shared) return;
    XShmDetach(g.display, &g.segment);
    shmdt(g.segment.shmaddr);
    g.shared->data = nullptr;
    XDestroyImage(g.shared);
    g.shared = nullptr;
    g.segment = {};
}

// ---- the target window ---------------------------------------------------

// A window manager or the daemon may cover the root with a virtual root,
// named by the property __SWM_VROOT on one of the root's children; drawing
// on the root would then be hidden under it.
Window VirtualRoot(Display* display, Window root) {
    Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    Window found = root;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return root;
    for (unsigned i = 0; i < count && found == root; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type,
                               &format, &items, &after, &data) == Success &&
            type == XA_WINDOW && format == 32 && items == 1 && data)
            found = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

void SetError(char* error, size_t size, const char* format, unsigned long value = 0) {
    if (error && size) snprintf(error, size, format, value);
}

bool Open(int* width, int* height, char* error, size_t errorSize) {
    g.dead = g.ending = g.ended = g.resized = false;
    g.signalsReady = g.displayReady = true;
    g.lastPixels = nullptr;
    if (!CatchSignals()) {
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
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(IoError);
    g.root = DefaultRootWindow(g.display);
    g.target = g.requested ? Window(g.requested) : VirtualRoot(g.display, g.root);

    g_lastError = 0;
    XWindowAttributes attributes;
    Status ok = XGetWindowAttributes(g.display, g.target, &attributes);
    XSync(g.display, False);
    if (!ok || g_lastError) {
        SetError(error, errorSize, "there is no window 0x%lx", g.target);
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
    g.gc = XCreateGC(g.display, g.target, 0, nullptr);
    XImage* probe = XCreateImage(g.display, g.visual, g.depth, ZPixmap, 0, nullptr, 1, 1, 32, 0);
    g.hostRgb = probe && HostOrderRgb(probe);
    if (probe) XDestroyImage(probe);
    g.frameWidth = *width = g.width;
    g.frameHeight = *height = g.height;
    MakeSharedImage();
    return true;
}

// ---- the desktop picture -------------------------------------------------

Pixmap ScreenshotOf(Window window) {
    Atom name = XInternAtom(g.display, "_SCREENSAVER_SCREENSHOT", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(g.display, window, name, 0, 1, False, XA_PIXMAP, &type, &format,
                           &items, &after, &data) == Success &&
        type == XA_PIXMAP && format == 32 && items == 1 && data)
        pixmap = *reinterpret_cast<Pixmap*>(data);
    if (data) XFree(data);
    return pixmap;
}

// The daemon's screenshot, of the saver window or of the whole screen.
bool ReadScreenshot(uint32_t* pixels, int width, int height, int stride) {
    Pixmap pixmap = ScreenshotOf(g.target);
    if (!pixmap && g.target != g.root) pixmap = ScreenshotOf(g.root);
    if (!pixmap) return false;

    g_lastError = 0;
    Window rootReturn;
    int px, py;
    unsigned pw, ph, border, depth;
    if (!XGetGeometry(g.display, pixmap, &rootReturn, &px, &py, &pw, &ph, &border, &depth) ||
        g_lastError || int(depth) != g.depth)
        return false;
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
    // the shared image.
    if (g.shared && offsetX == 0 && offsetY == 0 && int(pw) == width && int(ph) == height &&
        width == g.frameWidth && height == g.frameHeight) {
        bool got = XShmGetImage(g.display, pixmap, g.shared, 0, 0, AllPlanes);
        XSync(g.display, False);
        if (got && !g_lastError) {
            for (int row = 0; row < height; ++row) {
                const auto* in = reinterpret_cast<const uint32_t*>(
                    g.shared->data + ptrdiff_t(row) * g.shared->bytes_per_line);
                uint32_t* out = pixels + ptrdiff_t(row) * stride;
                for (int col = 0; col < width; ++col) out[col] = in[col] & 0xFFFFFF;
            }
            return true;
        }
        g_lastError = 0;
    }
    XImage* image =
        XGetImage(g.display, pixmap, left, top, right - left, bottom - top, AllPlanes, ZPixmap);
    XSync(g.display, False);
    if (!image || g_lastError) {
        if (image) XDestroyImage(image);
        return false;
    }
    image->red_mask = g.visual->red_mask;
    image->green_mask = g.visual->green_mask;
    image->blue_mask = g.visual->blue_mask;
    bool direct = HostOrderRgb(image);
    for (int row = 0; row < bottom - top; ++row) {
        uint32_t* out = pixels + ptrdiff_t(row + top - offsetY) * stride + (left - offsetX);
        const auto* in =
            reinterpret_cast<const uint32_t*>(image->data + ptrdiff_t(row) * image->bytes_per_line);
        for (int col = 0; col < right - left; ++col) {
            if (direct) {
                out[col] = in[col] & 0xFFFFFF;
            } else {
                unsigned long p = XGetPixel(image, col, row);
                out[col] = Channel(p, image->red_mask) << 16 | Channel(p, image->green_mask) << 8 |
                           Channel(p, image->blue_mask);
            }
        }
    }
    XDestroyImage(image);
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    volatile bool got = false;  // kept across the jump back
    GUARDED(got = ReadScreenshot(pixels, width, height, stride));
    return got;
}

// ---- presenting ----------------------------------------------------------

// Parts smaller than this go down the socket: Xlib has taken their bytes
// when the call returns, so nothing waits for the server, and a tick's
// ball-sized change costs one wake-up.  Larger ones (a whole frame) go
// through the shared image, which the server must have read before it is
// written again.
constexpr int kSharedMinPixels = 256 * 256;

// Sends one part of the frame; true when it went through the shared image.
bool PutRect(const uint32_t* pixels, int stride, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, g.frameWidth);
    bottom = std::min(bottom, g.frameHeight);
    if (left >= right || top >= bottom) return false;
    int w = right - left, h = bottom - top;
    if (g.shared && w * h >= kSharedMinPixels) {
        for (int y = top; y < bottom; ++y)
            memcpy(g.shared->data + ptrdiff_t(y) * g.shared->bytes_per_line + ptrdiff_t(left) * 4,
                   pixels + ptrdiff_t(y) * stride + left, size_t(w) * 4);
        XShmPutImage(g.display, g.target, g.gc, g.shared, left, top, left, top, unsigned(w),
                     unsigned(h), False);
        return true;
    }
    if (g.hostRgb) {
        // The frame is the window's format already: the image only points
        // at it.
        XImage* image = XCreateImage(g.display, g.visual, g.depth, ZPixmap, 0,
                                     (char*)(pixels + ptrdiff_t(top) * stride + left), w, h, 32,
                                     stride * 4);
        if (!image) return false;
        XPutImage(g.display, g.target, g.gc, image, 0, 0, left, top, w, h);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    XImage* image = XCreateImage(g.display, g.visual, g.depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!image) return false;
    image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * h));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = pixels[ptrdiff_t(top + y) * stride + left + x];
            XPutPixel(image, x, y,
                      Place(rgb >> 16 & 0xFF, g.visual->red_mask) |
                          Place(rgb >> 8 & 0xFF, g.visual->green_mask) |
                          Place(rgb & 0xFF, g.visual->blue_mask));
        }
    XPutImage(g.display, g.target, g.gc, image, 0, 0, left, top, w, h);
    XDestroyImage(image);
    return false;
}

void ReportFirstFrame() {
    // For the start-up measurement (bench/): the wall clock of the first
    // frame, to set against the moment the program was started.
    if (g.firstFrameReported) return;
    g.firstFrameReported = true;
    if (!getenv("KELVORA_REPORT_FIRST_FRAME")) return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(stderr, "kelvora: first frame at %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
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
             const backend::Rect* rects, int count) {
    if (surface != kOnly) return;
    g.lastPixels = pixels;
    g.lastStride = stride;
    GUARDED({
        bool shared = false;
        for (int i = 0; i < count; ++i)
            shared |= PutRect(pixels, stride, rects[i].left, rects[i].top, rects[i].right,
                              rects[i].bottom);
        // The shared image is written again by the next large part: the
        // server must have read this one first.
        if (shared)
            XSync(g.display, False);
        else
            XFlush(g.display);
    });
    if (count > 0 && !g.dead) ReportFirstFrame();
}

// ---- time and events -----------------------------------------------------

uint64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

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
    case Expose:
        if (event.xexpose.window == g.target && g.lastPixels)
            if (PutRect(g.lastPixels, g.lastStride, event.xexpose.x, event.xexpose.y,
                        event.xexpose.x + event.xexpose.width,
                        event.xexpose.y + event.xexpose.height))
                XSync(g.display, False);
        break;
    default:
        break;
    }
}

bool DrainSignals() {
    char bytes[16];
    bool any = false;
    while (read(g.wake[0], bytes, sizeof bytes) > 0) any = true;
    return any;
}

bool WaitEvent(uint64_t deadline, backend::Event* event) {
    for (;;) {
        if (g.signalsReady && DrainSignals()) g.ending = g.signalled = true;
        g.signalsReady = false;
        if (!g.dead) {
            // Events already read (a reply's wait reads them too) are taken
            // without a call to the server; the socket is read only when it
            // has something.
            GUARDED({
                XFlush(g.display);
                if (g.displayReady) XEventsQueued(g.display, QueuedAfterReading);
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
        pollfd fds[2] = {{g.wake[0], POLLIN, 0}, {-1, POLLIN, 0}};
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

void SetCursorPos(int, int) {}
void ShowCursor(bool) {}
bool SetClipboard(const char*) { return false; }
int GetClipboard(char*, size_t) { return -1; }
int DisplayDpi() { return 0; }

void Close() {
    if (g.display && !g.dead) {
        GUARDED({
            DropSharedImage();
            XFreeGC(g.display, g.gc);
            XCloseDisplay(g.display);
        });
    }
    if (g.shared) {  // the display is gone; the segment goes with the process
        g.shared->data = nullptr;
        XDestroyImage(g.shared);
        g.shared = nullptr;
    }
    g.display = nullptr;
    g.gc = nullptr;
    g.lastPixels = nullptr;
}

const backend::Backend kBackend = {
    "xhack",      false,        Open,         GrabDesktop,  CreateSurface, DestroySurface,
    MoveSurface,  SetTitle,     RaiseSurface, Present,      NowMs,         CalendarTime,
    WaitEvent,    SetCursorPos, ShowCursor,   SetClipboard, GetClipboard,  DisplayDpi,
    Close,        nullptr,  // the daemon holds the input and does the locking
};

}  // namespace

void SetTarget(unsigned long window) { g.requested = window; }

bool RestartWanted() { return g.resized && !g.signalled && !g.dead; }

bool DisplayLost() { return g.lost; }

const backend::Backend* XhackBackend() { return &kBackend; }

}  // namespace xhack
