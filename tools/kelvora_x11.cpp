// kelvora-x11: the X11 side of the end-to-end tests.  It reads and sets the
// picture of $DISPLAY's root window (under Xvfb, the composed screen) and
// makes the tests' desktop picture.  Input and processes are left to
// tests/e2e/lib.sh and xdotool.
//
//   kelvora-x11 shot OUT.png              the root window as a PNG
//   kelvora-x11 set-root IN.png           a PNG as the desktop picture; it
//                                         stays after the tool exits
//   kelvora-x11 pixel X Y                 one pixel, printed as RRGGBB
//   kelvora-x11 count RRGGBB X Y W H      how many pixels of the rectangle
//                                         have that colour
//   kelvora-x11 find RRGGBB               the first pixel of the screen (row
//                                         by row) of that colour, printed as
//                                         "X Y"; status 1 when there is none
//   kelvora-x11 above ID OTHER            status 0 when window ID (its window
//                                         manager's frame) is stacked above
//                                         OTHER's, 1 when below
//   kelvora-x11 managed                   status 0 when a window manager runs
//                                         and maps new windows, 1 when none
//                                         does (yet)
//   kelvora-x11 cursor                    "hidden" when the pointer's
//                                         cursor has no visible pixel (as
//                                         XFixes reports it), else "shown"
//   kelvora-x11 gen-fixture OUT.png W H [PATTERN]
//                                         the test desktop picture; PATTERN
//                                         is gradient (the default), white,
//                                         black or a colour RRGGBB
//   kelvora-x11 fixture-pixel W H X Y     its pixel at (X, Y), as RRGGBB
//   kelvora-x11 compare A.png B.png       exit 0 when equal; else prints how
//                                         many pixels differ and the first
//   kelvora-x11 make-window X Y W H RRGGBB, resize-window ID W H,
//   destroy-window ID, set-screenshot root|ID IN.png, set-vroot ID VROOT,
//   set-monitors WxH+X+Y...
//                                         stand-ins for the XScreenSaver
//                                         daemon's window and screenshot
//                                         (see tools/x11_test_windows.h)
//   kelvora-x11 make-dock|take-focus|hold-input X Y W H RRGGBB
//                                         a panel, a window that takes the
//                                         focus, a screen locker (the same)
//   kelvora-x11 png-pixel IN.png X Y      pixel and count on a screenshot
//   kelvora-x11 png-count IN.png RRGGBB X Y W H
//                                         taken otherwise (a compositor's)
//   kelvora-x11 hold-keyboard FILE, keyboard-held
//                                         another program holding the
//                                         keyboard (tools/x11_test_grab.h)
//
// The test picture: red grows from left to right, blue from top to bottom,
// and green marks alternate 16-pixel squares, so that a flip, a shift or a
// swapped channel changes what is read back.
//
// Exit status: 0 on success, 1 when compare finds a difference, 2 on error
// (with a one-line message).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include "platform/backend/x11/x11_grab.h"
#include "platform/image/png.h"
#include "tools/x11_test_grab.h"
#include "tools/x11_test_windows.h"

namespace {

constexpr int kFixtureMaxSide = 16384;

int Fail(const std::string& message) {
    fprintf(stderr, "kelvora-x11: %s\n", message.c_str());
    return 2;
}

// A whole decimal number within [low, high].
bool ParseInt(const char* text, int low, int high, int* value) {
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    if (errno || *end || n < low || n > high) return false;
    *value = static_cast<int>(n);
    return true;
}

uint32_t FixturePixel(int width, int height, int x, int y) {
    const uint32_t red = width > 1 ? static_cast<uint32_t>(x) * 255 / (width - 1) : 0;
    const uint32_t blue = height > 1 ? static_cast<uint32_t>(y) * 255 / (height - 1) : 0;
    const uint32_t green = ((x / 16 + y / 16) % 2) ? 0x80 : 0x00;
    return red << 16 | green << 8 | blue;
}

int Count(char** argv) {
    char* end = nullptr;
    const unsigned long colour = strtoul(argv[0], &end, 16);
    int x, y, w, h;
    if (*end || colour > 0xFFFFFF || !ParseInt(argv[1], 0, kFixtureMaxSide, &x) ||
        !ParseInt(argv[2], 0, kFixtureMaxSide, &y) || !ParseInt(argv[3], 1, kFixtureMaxSide, &w) ||
        !ParseInt(argv[4], 1, kFixtureMaxSide, &h))
        return Fail("count needs RRGGBB X Y W H");
    std::string error;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    if (!x11grab::ReadRoot(x, y, w, h, pixels.data(), w, &error)) return Fail(error);
    size_t count = 0;
    for (uint32_t p : pixels) count += (p & 0xFFFFFF) == colour;
    printf("%zu\n", count);
    return 0;
}

int PngPixel(char** args) {
    image::Image picture;
    std::string error;
    if (!image::ReadPng(args[0], &picture, &error))
        return Fail(std::string("cannot read ") + args[0] + ": " + error);
    int x, y;
    if (!ParseInt(args[1], 0, picture.width - 1, &x) || !ParseInt(args[2], 0, picture.height - 1, &y))
        return Fail("png-pixel: the position must lie on the picture");
    printf("%06X\n", picture.pixels[size_t(y) * picture.width + x] & 0xFFFFFF);
    return 0;
}

int PngCount(char** args) {
    image::Image picture;
    std::string error;
    if (!image::ReadPng(args[0], &picture, &error))
        return Fail(std::string("cannot read ") + args[0] + ": " + error);
    char* end = nullptr;
    const unsigned long colour = strtoul(args[1], &end, 16);
    int x, y, w, h;
    if (*end || colour > 0xFFFFFF || !ParseInt(args[2], 0, picture.width - 1, &x) ||
        !ParseInt(args[3], 0, picture.height - 1, &y) ||
        !ParseInt(args[4], 1, picture.width - x, &w) || !ParseInt(args[5], 1, picture.height - y, &h))
        return Fail("png-count needs IN.png RRGGBB X Y W H inside the picture");
    size_t count = 0;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            count += (picture.pixels[size_t(row) * picture.width + col] & 0xFFFFFF) == colour;
    printf("%zu\n", count);
    return 0;
}

int Find(const char* colourText) {
    char* end = nullptr;
    const unsigned long colour = strtoul(colourText, &end, 16);
    if (*end || end == colourText || colour > 0xFFFFFF) return Fail("find needs RRGGBB");
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the display");
    XWindowAttributes root;
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    XCloseDisplay(display);
    std::string error;
    std::vector<uint32_t> pixels(static_cast<size_t>(root.width) * root.height);
    if (!x11grab::ReadRoot(0, 0, root.width, root.height, pixels.data(), root.width, &error))
        return Fail(error);
    for (size_t i = 0; i < pixels.size(); ++i)
        if ((pixels[i] & 0xFFFFFF) == colour) {
            printf("%zu %zu\n", i % size_t(root.width), i / size_t(root.width));
            return 0;
        }
    return 1;
}

// The child of the root that holds window (its frame under a window
// manager); 0 when there is none.
Window TopFrame(Display* display, Window window) {
    for (int depth = 0; window && depth < 16; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
    return 0;
}

int StackedAbove(const char* idText, const char* otherText) {
    char* end = nullptr;
    const Window id = strtoul(idText, &end, 0);
    char* otherEnd = nullptr;
    const Window other = strtoul(otherText, &otherEnd, 0);
    if (*end || *otherEnd || !id || !other) return Fail("above needs two window ids");
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the display");
    const Window frame = TopFrame(display, id), otherFrame = TopFrame(display, other);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int at = -1, otherAt = -1;
    if (frame && otherFrame &&
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == frame) at = int(i);
            if (children[i] == otherFrame) otherAt = int(i);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    if (at < 0 || otherAt < 0) return Fail("no such windows on the screen");
    return at > otherAt ? 0 : 1;
}

int Managed() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the display");
    // Only a window manager redirects the root's children; the root's
    // attributes tell whether any client asks for that, without asking
    // for it ourselves (which would make a manager starting meanwhile
    // believe another one runs).
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes) ||
        !(attributes.all_event_masks & SubstructureRedirectMask)) {
        XCloseDisplay(display);
        return 1;
    }
    // One that is still starting may pass over a window mapped meanwhile:
    // it runs once it maps a window of ours (given half a second).
    XSetWindowAttributes probe = {};
    probe.event_mask = StructureNotifyMask;
    Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWEventMask, &probe);
    // At a place of its own, so that no manager asks where to put it.
    XSizeHints place = {};
    place.flags = USPosition | USSize;
    place.width = place.height = 1;
    XSetWMNormalHints(display, window, &place);
    XMapWindow(display, window);
    XFlush(display);
    bool mapped = false;
    for (int i = 0; i < 100 && !mapped; ++i) {
        while (!mapped && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = event.type == MapNotify && event.xmap.window == window;
        }
        if (!mapped) usleep(5000);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return mapped ? 0 : 1;
}

int CursorState() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the display");
    int event, error;
    if (!XFixesQueryExtension(display, &event, &error)) {
        XCloseDisplay(display);
        return Fail("the display has no XFixes");
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        XCloseDisplay(display);
        return Fail("cannot read the cursor");
    }
    bool visible = false;
    for (size_t i = 0; i < size_t(image->width) * image->height; ++i)
        if ((image->pixels[i] >> 24) & 0xFF) visible = true;
    XFree(image);
    XCloseDisplay(display);
    printf("%s\n", visible ? "shown" : "hidden");
    return 0;
}

int Shot(const char* path) {
    std::string error;
    int width, height;
    if (!x11grab::RootSize(&width, &height, &error)) return Fail(error);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (!x11grab::ReadRoot(0, 0, width, height, pixels.data(), width, &error))
        return Fail(error);
    if (!image::WritePng(path, pixels.data(), width, height, width, &error))
        return Fail(std::string("cannot write ") + path + ": " + error);
    return 0;
}

int SetRoot(const char* path) {
    image::Image picture;
    std::string error;
    if (!image::ReadPng(path, &picture, &error))
        return Fail(std::string("cannot read ") + path + ": " + error);
    if (!x11grab::SetRoot(picture.pixels.data(), picture.width, picture.height, picture.width,
                          &error))
        return Fail(error);
    return 0;
}

int Pixel(const char* xText, const char* yText) {
    std::string error;
    int width, height, x, y;
    if (!x11grab::RootSize(&width, &height, &error)) return Fail(error);
    if (!ParseInt(xText, 0, width - 1, &x) || !ParseInt(yText, 0, height - 1, &y))
        return Fail("pixel: the position must lie on the " + std::to_string(width) + "x" +
                    std::to_string(height) + " screen");
    uint32_t pixel;
    if (!x11grab::ReadRoot(x, y, 1, 1, &pixel, 1, &error)) return Fail(error);
    printf("%06X\n", pixel);
    return 0;
}

// A solid colour by name or as six hex digits.
bool ParseColour(const std::string& text, uint32_t* colour) {
    if (text == "white") *colour = 0xFFFFFF;
    else if (text == "black") *colour = 0x000000;
    else if (text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == text.npos)
        *colour = static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 16));
    else return false;
    return true;
}

int GenFixture(const char* path, const char* wText, const char* hText, const char* pattern) {
    int width, height;
    if (!ParseInt(wText, 1, kFixtureMaxSide, &width) ||
        !ParseInt(hText, 1, kFixtureMaxSide, &height))
        return Fail("gen-fixture: the size must be 1 to " + std::to_string(kFixtureMaxSide));
    const bool gradient = !pattern || strcmp(pattern, "gradient") == 0;
    uint32_t colour = 0;
    if (!gradient && !ParseColour(pattern, &colour))
        return Fail(std::string("gen-fixture: unknown pattern '") + pattern +
                    "' (gradient, white, black or RRGGBB)");
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
    if (gradient)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = FixturePixel(width, height, x, y);
    std::string error;
    if (!image::WritePng(path, pixels.data(), width, height, width, &error))
        return Fail(std::string("cannot write ") + path + ": " + error);
    return 0;
}

int FixturePixelCommand(char** args) {
    int width, height, x, y;
    if (!ParseInt(args[0], 1, kFixtureMaxSide, &width) ||
        !ParseInt(args[1], 1, kFixtureMaxSide, &height) ||
        !ParseInt(args[2], 0, width - 1, &x) || !ParseInt(args[3], 0, height - 1, &y))
        return Fail("fixture-pixel: want W H X Y with X < W and Y < H");
    printf("%06X\n", FixturePixel(width, height, x, y));
    return 0;
}

int Compare(const char* pathA, const char* pathB) {
    image::Image a, b;
    std::string error;
    if (!image::ReadPng(pathA, &a, &error))
        return Fail(std::string("cannot read ") + pathA + ": " + error);
    if (!image::ReadPng(pathB, &b, &error))
        return Fail(std::string("cannot read ") + pathB + ": " + error);
    if (a.width != b.width || a.height != b.height) {
        printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] == b.pixels[i]) continue;
        if (differ++ == 0) first = i;
    }
    if (differ == 0) return 0;
    const int x = static_cast<int>(first % a.width), y = static_cast<int>(first / a.width);
    printf("%zu pixels differ; the first at %d,%d: %06X and %06X\n", differ, x, y,
           a.pixels[first], b.pixels[first]);
    return 1;
}

void Usage() {
    fprintf(stderr,
            "usage: kelvora-x11 shot OUT.png\n"
            "       kelvora-x11 set-root IN.png\n"
            "       kelvora-x11 pixel X Y\n"
            "       kelvora-x11 count RRGGBB X Y W H\n"
            "       kelvora-x11 find RRGGBB\n"
            "       kelvora-x11 above ID OTHER\n"
            "       kelvora-x11 managed\n"
            "       kelvora-x11 gen-fixture OUT.png W H [gradient|white|black|RRGGBB]\n"
            "       kelvora-x11 fixture-pixel W H X Y\n"
            "       kelvora-x11 compare A.png B.png\n"
            "       kelvora-x11 make-window X Y W H RRGGBB\n"
            "       kelvora-x11 resize-window ID W H\n"
            "       kelvora-x11 destroy-window ID\n"
            "       kelvora-x11 set-screenshot root|ID IN.png\n"
            "       kelvora-x11 set-vroot ID VROOT\n"
            "       kelvora-x11 set-monitors WxH+X+Y...\n"
            "       kelvora-x11 make-dock|take-focus|hold-input X Y W H RRGGBB\n"
            "       kelvora-x11 png-pixel IN.png X Y\n"
            "       kelvora-x11 png-count IN.png RRGGBB X Y W H\n"
            "       kelvora-x11 hold-keyboard FILE\n"
            "       kelvora-x11 keyboard-held\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const int args = argc - 2;
    if (command == "shot" && args == 1) return Shot(argv[2]);
    if (command == "set-root" && args == 1) return SetRoot(argv[2]);
    if (command == "pixel" && args == 2) return Pixel(argv[2], argv[3]);
    if (command == "count" && args == 5) return Count(argv + 2);
    if (command == "find" && args == 1) return Find(argv[2]);
    if (command == "managed" && args == 0) return Managed();
    if (command == "above" && args == 2) return StackedAbove(argv[2], argv[3]);
    if (command == "cursor" && args == 0) return CursorState();
    if (command == "gen-fixture" && (args == 3 || args == 4))
        return GenFixture(argv[2], argv[3], argv[4], args == 4 ? argv[5] : nullptr);
    if (command == "fixture-pixel" && args == 4) return FixturePixelCommand(argv + 2);
    if (command == "compare" && args == 2) return Compare(argv[2], argv[3]);
    if (command == "make-window" && args == 5) return MakeWindowCommand(argv + 2);
    if (command == "resize-window" && args == 3) return ResizeWindowCommand(argv + 2);
    if (command == "destroy-window" && args == 1) return DestroyWindowCommand(argv + 2);
    if (command == "set-screenshot" && args == 2) return SetScreenshotCommand(argv + 2);
    if (command == "set-vroot" && args == 2) return SetVirtualRootCommand(argv + 2);
    if (command == "set-monitors" && args >= 1) return SetMonitorsCommand(args, argv + 2);
    if (command == "make-dock" && args == 5) return MakeDockCommand(argv + 2);
    if (command == "take-focus" && args == 5) return TakeFocusCommand(argv + 2);
    if (command == "hold-input" && args == 5) return HoldInputCommand(argv + 2);
    if (command == "png-pixel" && args == 3) return PngPixel(argv + 2);
    if (command == "png-count" && args == 6) return PngCount(argv + 2);
    if (command == "hold-keyboard" && args == 1) return HoldKeyboardCommand(argv + 2);
    if (command == "keyboard-held" && args == 0) return KeyboardHeldCommand();
    Usage();
    return 2;
}
