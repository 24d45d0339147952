// kelvora-x11's windows for the hack-mode tests.  See x11_test_windows.h.
#include "tools/x11_test_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/sdl/x11_grab.h"
#include "platform/image/png.h"

namespace {

int Fail(const std::string& message) {
    fprintf(stderr, "kelvora-x11: %s\n", message.c_str());
    return 2;
}

int g_error = 0;
int Record(Display*, XErrorEvent* event) {
    g_error = event->error_code;
    return 0;
}

Display* Open() {
    Display* display = XOpenDisplay(nullptr);
    if (display) XSetErrorHandler(Record);
    return display;
}

bool Number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    long n = strtol(text, &end, 10);
    if (!*text || *end || n < low || n > high) return false;
    *out = n;
    return true;
}

bool WindowId(const char* text, Window* out) {
    char* end = nullptr;
    unsigned long id = strtoul(text, &end, 0);
    if (!*text || *end || !id) return false;
    *out = Window(id);
    return true;
}

// Ends the connection so that what it made stays.
int Keep(Display* display, const char* what) {
    XSetCloseDownMode(display, RetainPermanent);
    XSync(display, False);
    int error = g_error;
    XCloseDisplay(display);
    return error ? Fail(std::string("the server refused to ") + what) : 0;
}

}  // namespace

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
        x11grab::RgbToPixel(colour, visual->red_mask, visual->green_mask, visual->blue_mask);
    // No window manager is to move or frame it: it stands where the test
    // puts it, as the daemon's windows do.
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, DefaultRootWindow(display), int(x), int(y),
                                  unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    printf("0x%lx\n", window);
    fflush(stdout);
    return Keep(display, "make the window");
}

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
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                                 unsigned(picture.width), unsigned(picture.height), 32, 0);
    if (!image) return Fail("cannot make an image of the screen's format");
    image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            XPutPixel(image, x, y,
                      x11grab::RgbToPixel(picture.pixels[size_t(y) * picture.width + x],
                                          visual->red_mask, visual->green_mask,
                                          visual->blue_mask));
    Pixmap pixmap = XCreatePixmap(display, target, unsigned(picture.width),
                                  unsigned(picture.height), unsigned(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(picture.width),
              unsigned(picture.height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    Atom property = XInternAtom(display, "_SCREENSAVER_SCREENSHOT", False);
    XChangeProperty(display, target, property, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pixmap), 1);
    return Keep(display, "set the screenshot");
}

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
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5))
        return Fail("set-monitors: the server has no RandR 1.5");
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    for (int i = 0; i < count; ++i) {
        unsigned w, h;
        int x, y;
        char extra;
        if (sscanf(args[i], "%ux%u+%d+%d%c", &w, &h, &x, &y, &extra) != 4 || !w || !h)
            return Fail(std::string("set-monitors: want WxH+X+Y, not ") + args[i]);
        // The first monitor takes the screen's output (so that it replaces
        // the one the server made for it) and is the primary one.
        bool first = i == 0 && resources && resources->noutput > 0;
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, first ? 1 : 0);
        std::string name = "KELVORA-" + std::to_string(i);
        monitor->name = XInternAtom(display, name.c_str(), False);
        monitor->primary = i == 0;
        monitor->x = x;
        monitor->y = y;
        monitor->width = int(w);
        monitor->height = int(h);
        monitor->mwidth = int(w) / 4;
        monitor->mheight = int(h) / 4;
        if (first) monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    if (resources) XRRFreeScreenResources(resources);
    return Keep(display, "set the monitors");
}
