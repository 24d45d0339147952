// kelvora-x11's windows for the hack-mode tests.  See x11_test_windows.h.
#include "tools/x11_test_windows.h"

// Before Xlib: the backend table it brings has names Xlib takes as macros.
#include "platform/backend/x11/x11_link.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/backend/x11/x11_grab.h"
#include "platform/image/png.h"

namespace {

// Plays, on a real X server, the parts that other desktop clients would play in a test: saver
// windows, a panel, a focused window, a locker, and monitor layouts. Except for the locker, which
// stays alive to keep its grabs, a command queues its requests and ends in Keep. Xlib reports a
// refused request later than the call that made it, so errors gather in g_error and become the
// exit status only after Keep's round trip. Commands that must know their window is up go through
// ColouredWindow and then MapAndWait, which depends on the event mask set there. Failures share
// status 2 through Fail.
int Fail(const std::string& message) {
    fprintf(stderr, "kelvora-x11: %s\n", message.c_str());
    return 2;
}

// The code of the latest X error, 0 while there was none; a later error overwrites an earlier one.
int g_error = 0;
// Replaces Xlib's default handler, which would print the error and exit the process before Keep
// could report it. Xlib ignores the returned value.
int Record(Display*, XErrorEvent* event) {
    g_error = event->error_code;
    return 0;
}

// Connects to the server the DISPLAY variable names. Returns null when that fails, which callers
// must check before any other Xlib call.
Display* Open() {
    Display* display = XOpenDisplay(nullptr);
    if (display) XSetErrorHandler(Record);
    return display;
}

// Takes a decimal only if it is the whole text and within low..high; otherwise *out is left alone.
// "12px" fails because parsing stops at the p, and an empty text needs its own test because there
// *end is already the terminator. A number too big for long comes back as LONG_MAX or LONG_MIN,
// which the range test refuses with the limits used here.
bool Number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    long n = strtol(text, &end, 10);
    if (!*text || *end || n < low || n > high) return false;
    *out = n;
    return true;
}

// Base 0 accepts the 0x... form the other commands print as well as plain decimal. Zero is refused
// because X uses it for "no window".
bool WindowId(const char* text, Window* out) {
    char* end = nullptr;
    unsigned long id = strtoul(text, &end, 0);
    if (!*text || *end || !id) return false;
    *out = Window(id);
    return true;
}

// Ends the connection so that what it made stays.
int Keep(Display* display, const char* what) {
    // By default the server destroys a client's windows and pixmaps when its connection closes;
    // this must be set before the close.
    XSetCloseDownMode(display, RetainPermanent);
    // Waits until the server has handled every queued request, so that any error has reached
    // Record before g_error is read.
    XSync(display, False);
    int error = g_error;
    XCloseDisplay(display);
    return error ? Fail(std::string("the server refused to ") + what) : 0;
}

// Longs because Number fills them; the ranges ParseBox allows fit the 16-bit fields of the X
// protocol. The colour is 0xRRGGBB.
struct Box {
    long x, y, w, h;
    uint32_t colour;
};

// Reads args[0] to args[4], so all five must exist. On false the box may be partly filled and must
// not be used. For example "0 570 800 30 336699" gives y 570, h 30 and colour 0x336699.
bool ParseBox(char** args, Box* box) {
    if (!Number(args[0], -32768, 32767, &box->x) || !Number(args[1], -32768, 32767, &box->y) ||
        !Number(args[2], 1, 32767, &box->w) || !Number(args[3], 1, 32767, &box->h) ||
        strlen(args[4]) != 6)
        return false;
    box->colour = uint32_t(strtoul(args[4], nullptr, 16));
    return true;
}

// A window of one colour, not yet mapped; override-redirect or placed by
// the window manager where the test puts it (as the user asked: twm would
// otherwise have the user place it with the mouse).
Window ColouredWindow(Display* display, const Box& box, bool overrideRedirect) {
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    XSetWindowAttributes attributes = {};
    attributes.background_pixel =
        x11link::RgbToPixel(box.colour, visual);
    attributes.override_redirect = overrideRedirect;
    // MapAndWait needs this: without it no MapNotify is delivered and the wait would run to its
    // limit.
    attributes.event_mask = StructureNotifyMask;
    Window window = XCreateWindow(display, DefaultRootWindow(display), int(box.x), int(box.y),
                                  unsigned(box.w), unsigned(box.h), 0, CopyFromParent,
                                  InputOutput, CopyFromParent,
                                  CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    // Hints speak to a window manager, which leaves override-redirect windows alone.
    if (!overrideRedirect) {
        XSizeHints size = {};
        size.flags = USPosition | USSize;
        size.x = int(box.x);
        size.y = int(box.y);
        size.width = int(box.w);
        size.height = int(box.h);
        XSetWMNormalHints(display, window, &size);
        XWMHints hints = {};
        hints.flags = InputHint;
        // Tells the manager that the window accepts keyboard focus.
        hints.input = True;
        XSetWMHints(display, window, &hints);
    }
    return window;
}

// The nanosecond part may be negative and still sums correctly: from 1.9 s to 2.1 s is 1000 - 800
// = 200 ms. The monotonic clock keeps timeouts unaffected by changes to the system time.
long ElapsedMs(const timespec& since) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// Maps the window and waits (5 s at most) until the server has mapped it:
// a window manager maps it once it has framed it.  The request is made
// again every half second: a manager still starting (openbox) may drop it.
bool MapAndWait(Display* display, Window window) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Far enough in the past that the first pass asks at once: 0 - (-1000) is at least 500.
    long asked = -1000;
    while (ElapsedMs(start) < 5000) {
        if (ElapsedMs(start) - asked >= 500) {
            asked = ElapsedMs(start);
            XMapRaised(display, window);
            XFlush(display);
        }
        // Empties Xlib's own queue before sleeping; events already read from the socket would not
        // wake poll.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window == window) return true;
        }
        // Sleeps until the server sends something, but at most 50 ms, so the repeat and the
        // deadline are still checked. The result is not needed, as the loop looks at the queue
        // either way.
        pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    return false;
}

// Both names are interned, created if missing. The value is stored as an atom, not as text; an
// Atom has the size of a long, as Xlib expects for format 32.
void SetAtomProperty(Display* display, Window window, const char* property, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&atom), 1);
}

}  // namespace

int MakeDockCommand(char** args) {
    Box box;
    if (!ParseBox(args, &box)) return Fail("make-dock: want X Y W H RRGGBB");
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    Window window = ColouredWindow(display, box, false);
    // The type and the struts are set before mapping, so the manager finds them when it first
    // handles the window.
    SetAtomProperty(display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
    // It keeps its edge of the screen (the top when it stands there, else
    // the bottom) from other windows.
    int height = DisplayHeight(display, DefaultScreen(display));
    // Order: left, right, top, bottom widths, then a start and end pair for each edge in the same
    // order. Hence 2 with 8 and 9 for the top, 3 with 10 and 11 for the bottom.
    long strut[12] = {};
    const bool top = box.y == 0;
    if (top) {
        // "0 0 800 30" reserves 30 rows over columns 0 to 799; the end is inclusive.
        strut[2] = box.h;
        strut[8] = box.x;
        strut[9] = box.x + box.w - 1;
    } else {
        // Measured from the screen's bottom, not from the box's height: y 570 on a 600-high screen
        // reserves 30, and any gap below the dock is reserved with it.
        strut[3] = height - box.y;
        strut[10] = box.x;
        strut[11] = box.x + box.w - 1;
    }
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    // The older property holds just the first four numbers, for managers that do not read the
    // partial one.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XStoreName(display, window, "kelvora-x11 dock");
    if (!MapAndWait(display, window)) return Fail("make-dock: the dock was not mapped within 5 s");
    printf("0x%lx\n", window);
    fflush(stdout);
    return Keep(display, "make the dock");
}

int TakeFocusCommand(char** args) {
    Box box;
    if (!ParseBox(args, &box)) return Fail("take-focus: want X Y W H RRGGBB");
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    Window window = ColouredWindow(display, box, false);
    XStoreName(display, window, "kelvora-x11 focus");
    if (!MapAndWait(display, window)) return Fail("take-focus: the window was not mapped within 5 s");
    // Must follow the mapping: the server answers BadMatch for a window that is not viewable.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // The request has been processed before the id is printed, so a test reading the id does not
    // run ahead of it.
    XSync(display, False);
    printf("0x%lx\n", window);
    fflush(stdout);
    return Keep(display, "take the focus");
}

int HoldInputCommand(char** args) {
    Box box;
    if (!ParseBox(args, &box)) return Fail("hold-input: want X Y W H RRGGBB");
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    // As lockers do: the input first, then the window over everything.
    const Window root = DefaultRootWindow(display);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
        if (keyboard == GrabSuccess && pointer == GrabSuccess) break;
        // Gives back the half it got before retrying, so that it never sits on one device while
        // waiting for the other.
        if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
        if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
        if (ElapsedMs(start) > 5000) return Fail("hold-input: another program holds the input");
        usleep(100000);
    }
    // Override-redirect, so the mapping does not depend on a manager.
    Window window = ColouredWindow(display, box, true);
    if (!MapAndWait(display, window)) return Fail("hold-input: the window was not mapped within 5 s");
    XSync(display, False);
    printf("held\n");
    fflush(stdout);
    // Held until the tool is ended: the server lets go of a grab when its
    // client leaves.
    for (;;) pause();
}

int MakeWindowCommand(char** args) {
    long x, y, w, h;
    if (!Number(args[0], -32768, 32767, &x) || !Number(args[1], -32768, 32767, &y) ||
        !Number(args[2], 1, 32767, &w) || !Number(args[3], 1, 32767, &h) || strlen(args[4]) != 6)
        return Fail("make-window: want X Y W H RRGGBB");
    uint32_t colour = uint32_t(strtoul(args[4], nullptr, 16));
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    XSetWindowAttributes attributes = {};
    attributes.background_pixel =
        x11link::RgbToPixel(colour, visual);
    // No window manager is to move or frame it: it stands where the test
    // puts it, as the daemon's windows do.
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, DefaultRootWindow(display), int(x), int(y),
                                  unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    // No wait is needed: the server maps an override-redirect window without asking a manager, and
    // Keep's sync sees the request through.
    XMapWindow(display, window);
    printf("0x%lx\n", window);
    fflush(stdout);
    return Keep(display, "make the window");
}

// An id that names no window passes the parsing; the server's error then gives status 2 in Keep.
int ResizeWindowCommand(char** args) {
    Window window;
    long w, h;
    if (!WindowId(args[0], &window) || !Number(args[1], 1, 32767, &w) ||
        !Number(args[2], 1, 32767, &h))
        return Fail("resize-window: want ID W H");
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    XResizeWindow(display, window, unsigned(w), unsigned(h));
    return Keep(display, "resize the window");
}

// The window usually comes from an earlier run of the tool; X lets one client destroy another's
// window by id.
int DestroyWindowCommand(char** args) {
    Window window;
    if (!WindowId(args[0], &window)) return Fail("destroy-window: want ID");
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    XDestroyWindow(display, window);
    return Keep(display, "destroy the window");
}

int SetScreenshotCommand(char** args) {
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    // Stands when the argument is "root"; otherwise WindowId overwrites it.
    Window target = DefaultRootWindow(display);
    if (strcmp(args[0], "root") != 0 && !WindowId(args[0], &target))
        return Fail("set-screenshot: want root or a window id");
    image::Image picture;
    std::string error;
    if (!image::ReadPng(args[1], &picture, &error))
        return Fail(std::string("cannot read ") + args[1] + ": " + error);

    int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    // Made without data first, so that Xlib works out bytes_per_line, padding included, for the
    // buffer below.
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                                 unsigned(picture.width), unsigned(picture.height), 32, 0);
    if (!image) return Fail("cannot make an image of the screen's format");
    // Must come from malloc, since XDestroyImage frees it along with the image.
    image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            XPutPixel(image, x, y,
                      x11link::RgbToPixel(picture.pixels[size_t(y) * picture.width + x], visual));
    // The depth must match the image's or XPutImage fails with BadMatch. The target only tells the
    // server which screen is meant.
    Pixmap pixmap = XCreatePixmap(display, target, unsigned(picture.width),
                                  unsigned(picture.height), unsigned(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(picture.width),
              unsigned(picture.height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    Atom property = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", False);
    // The property holds only the pixmap's id, so the picture lasts because Keep retains the
    // pixmap.
    XChangeProperty(display, target, property, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pixmap), 1);
    return Keep(display, "set the screenshot");
}

// Only ID has to name a real window; VROOT is stored as a number and not looked up.
int SetVirtualRootCommand(char** args) {
    Window window, vroot;
    if (!WindowId(args[0], &window) || !WindowId(args[1], &vroot))
        return Fail("set-vroot: want ID VROOT");
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    // Items of format 32 go to Xlib as longs.
    long item = long(vroot);
    XChangeProperty(display, window, XInternAtom(display, "__SWM_VROOT", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&item), 1);
    return Keep(display, "set the virtual root");
}

int SetMonitorsCommand(int count, char** args) {
    Display* display = Open();
    if (!display) return Fail("cannot open the display");
    Window root = DefaultRootWindow(display);
    int event, error, major = 0, minor = 0;
    // Monitor objects came with RandR 1.5: 1.4 is refused, while 1.5 and later pass.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5))
        return Fail("set-monitors: the server has no RandR 1.5");
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    for (int i = 0; i < count; ++i) {
        unsigned w, h;
        int x, y;
        char extra;
        // The trailing %c catches leftovers: "800x600+0+0" converts 4 items, "800x600+0+0z"
        // converts 5 and is refused.
        if (sscanf(args[i], "%ux%u+%d+%d%c", &w, &h, &x, &y, &extra) != 4 || !w || !h)
            return Fail(std::string("set-monitors: want WxH+X+Y, not ") + args[i]);
        // The first monitor takes the screen's output (so that it replaces
        // the one the server made for it) and is the primary one.
        bool first = i == 0 && resources && resources->noutput > 0;
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, first ? 1 : 0);
        std::string name = "KELVORA-" + std::to_string(i);
        // The names repeat from run to run, and RandR replaces a monitor whose name is already in
        // use.
        monitor->name = XInternAtom(display, name.c_str(), False);
        monitor->primary = i == 0;
        monitor->x = x;
        monitor->y = y;
        monitor->width = int(w);
        monitor->height = int(h);
        // Millimetres at 4 pixels each, about 100 dpi: a width of 800 gives 200.
        monitor->mwidth = int(w) / 4;
        monitor->mheight = int(h) / 4;
        if (first) monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    if (resources) XRRFreeScreenResources(resources);
    return Keep(display, "set the monitors");
}
