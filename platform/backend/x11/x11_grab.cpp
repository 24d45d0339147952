// The X11 root window's picture: reading and setting it through Xlib.  See
// x11_grab.h; what the pixels are for is left to the callers.
#include "platform/backend/x11/x11_grab.h"

#include "platform/backend/x11/x11_link.h"
#include "platform/backend/x11/xft_dpi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace x11grab {
namespace {

// ---- errors -------------------------------------------------------------

// Xlib's default error handler ends the process.  While a trap is alive,
// errors are recorded instead; Xlib's handler is process-wide, so the trap
// keeps whatever handler was there before (SDL installs its own) and puts
// it back.
int g_trappedError = 0;

// Keeps the first error of a run, since later ones often only follow from it: when XCreatePixmap
// fails with BadAlloc, the requests that use the pixmap fail too. Xlib ignores the return value.
int RecordError(Display*, XErrorEvent* event) {
    if (g_trappedError == 0) g_trappedError = event->error_code;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        // Requests are buffered and their errors come back later, so this round trip delivers
        // errors of earlier requests to the old handler before the record is cleared and the
        // handler swapped.
        XSync(display_, False);
        g_trappedError = 0;
        previous_ = XSetErrorHandler(RecordError);
    }
    ~ErrorTrap() {
        // Flushes out errors of requests made under the trap while RecordError still stands; after
        // the swap they would reach the previous handler.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    // A copy would put the handler back twice. Traps must not be nested either: they share
    // g_trappedError, which an inner one resets.
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The first error since the trap was set (0 for none), after a round trip.
    int Check() {
        XSync(display_, False);
        return g_trappedError;
    }
    // Words the recorded error, so it belongs after Check, whose round trip brings the error in.
    std::string Describe(const char* what) {
        char text[160] = "";
        XGetErrorText(display_, g_trappedError, text, sizeof text);
        return std::string(what) + ": " + text;
    }

private:
    Display* display_;
    XErrorHandler previous_;
};

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// ---- connection ---------------------------------------------------------

struct Root {
    // Owned, and closed by the destructor on each return path. The visual is Xlib's and stays
    // valid only while this connection is open.
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0, height = 0;

    Root() = default;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root() {
        if (display) XCloseDisplay(display);
    }
};

// Fills root step by step; on a failure after XOpenDisplay the connection stays in root, and the
// caller's Root closes it.
bool OpenRoot(Root* root, std::string* error) {
    // With a null argument this yields the DISPLAY variable's value, or an empty string when it is
    // unset.
    const char* name = XDisplayName(nullptr);
    if (!name || !*name) {
        SetError(error, "no X display (DISPLAY is not set)");
        return false;
    }
    root->display = XOpenDisplay(nullptr);
    if (!root->display) {
        SetError(error, std::string("cannot open the X display \"") + name + "\"");
        return false;
    }
    root->window = DefaultRootWindow(root->display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(root->display, root->window, &attributes)) {
        SetError(error, "cannot read the root window's attributes");
        return false;
    }
    root->visual = attributes.visual;
    root->depth = attributes.depth;
    root->width = attributes.width;
    root->height = attributes.height;
    if (!root->visual || root->visual->c_class != TrueColor) {
        SetError(error, "the root window's visual is not TrueColor");
        return false;
    }
    return true;
}

}  // namespace

// Opens the display directly and not through OpenRoot, so a root window that is not TrueColor
// still gives its resource.
int XftDpi() {
    const char* name = XDisplayName(nullptr);
    if (!name || !*name) return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    // The string belongs to Xlib's data for this display, so it is turned into a number before the
    // connection closes.
    const int dpi = x11link::XftDpiFromResource(XGetDefault(display, "Xft", "dpi"));
    XCloseDisplay(display);
    return dpi;
}

namespace {

}  // namespace

// On failure width and height are left as they were.
bool RootSize(int* width, int* height, std::string* error) {
    Root root;
    if (!OpenRoot(&root, error)) return false;
    *width = root.width;
    *height = root.height;
    return true;
}

bool ReadRoot(int x, int y, int width, int height, uint32_t* pixels, int stride,
              std::string* error) {
    if (width <= 0 || height <= 0) return true;
    // Blackens the whole target first, so parts outside the root, and the whole picture on a later
    // failure, are already right.
    for (int row = 0; row < height; ++row)
        std::fill_n(pixels + static_cast<ptrdiff_t>(row) * stride, width, 0u);

    Root root;
    if (!OpenRoot(&root, error)) return false;
    // Clips to the root, because XGetImage fails with BadMatch for a rectangle reaching beyond it.
    // With x = -10, width = 100 and a root 1920 wide, left is 0 and right 90: 90 columns are read,
    // and they land from column 10 (left - x) of each target row.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, root.width), bottom = std::min(y + height, root.height);
    if (left >= right || top >= bottom) return true;

    XImage* image;
    {
        // The inner block ends the trap before the pixels are converted, and before root closes
        // the display the trap syncs on.
        ErrorTrap trap(root.display);
        image = XGetImage(root.display, root.window, left, top, right - left, bottom - top,
                          AllPlanes, ZPixmap);
        if (trap.Check() || !image) {
            SetError(error, trap.Describe("cannot read the root window"));
            if (image) XDestroyImage(image);
            return false;
        }
    }
    x11link::ImageToRgb(image, root.visual, pixels + ptrdiff_t(top - y) * stride + (left - x),
                        stride);
    XDestroyImage(image);
    return true;
}

bool SetRoot(const uint32_t* pixels, int width, int height, int stride, std::string* error) {
    if (width <= 0 || height <= 0) {
        SetError(error, "the picture is empty");
        return false;
    }
    Root root;
    if (!OpenRoot(&root, error)) return false;
    Display* display = root.display;

    // Zero bytes per line lets Xlib work out the row length, padded to 32 bits: 3 pixels of 16
    // bits take 6 bytes, rounded up to 8.
    XImage* image = XCreateImage(display, root.visual, root.depth, ZPixmap, 0, nullptr,
                                 width, height, 32, 0);
    if (!image) {
        SetError(error, "cannot make an image of the root window's format");
        return false;
    }
    // Allocated with malloc because XDestroyImage releases the data with free.
    image->data = static_cast<char*>(malloc(static_cast<size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        SetError(error, "out of memory");
        return false;
    }
    const bool direct = x11link::HostOrderRgb(display, root.visual, root.depth);
    for (int row = 0; row < height; ++row) {
        const uint32_t* in = pixels + static_cast<ptrdiff_t>(row) * stride;
        if (direct) {
            // Copies only the pixels' 4 bytes each; the two row lengths may differ, so each row is
            // placed by its own stride.
            memcpy(image->data + static_cast<ptrdiff_t>(row) * image->bytes_per_line, in,
                   static_cast<size_t>(width) * 4);
        } else {
            for (int col = 0; col < width; ++col)
                XPutPixel(image, col, row, x11link::RgbToPixel(in[col], root.visual));
        }
    }

    // The convention among desktop-picture setters: a pixmap named by both
    // properties belongs to a retained client of an earlier setter, which
    // may be killed to free it.  One named by _XROOTPMAP_ID alone may belong
    // to a running desktop and is left alone.
    const Atom rootPmap = XInternAtom(display, "_XROOTPMAP_ID", False);
    const Atom esetrootPmap = XInternAtom(display, "ESETROOT_PMAP_ID", False);
    auto readPixmapProperty = [&](Atom property) -> Pixmap {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap result = 0;
        // Xlib hands format 32 items over as C longs, whatever their size, which is why the data
        // can be read as a Pixmap. A missing property or another type leaves the result 0.
        if (XGetWindowProperty(display, root.window, property, 0, 1, False, XA_PIXMAP, &type,
                               &format, &count, &after, &data) == Success &&
            data && type == XA_PIXMAP && format == 32 && count == 1)
            result = *reinterpret_cast<Pixmap*>(data);
        if (data) XFree(data);
        return result;
    };
    const Pixmap previous = readPixmapProperty(rootPmap);
    // Read before the properties are overwritten below. Both must name the same nonzero pixmap; if
    // they differ, nothing is killed.
    const bool previousIsRetained = previous != 0 && previous == readPixmapProperty(esetrootPmap);

    // Declared after root, so it is destroyed first, while the display is still open.
    ErrorTrap trap(display);
    Pixmap pixmap = XCreatePixmap(display, root.window, width, height, root.depth);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(display, gc);
    // XPutImage has already taken the pixels into the request stream, so the image can go at once.
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, root.window, pixmap);
    // A new background shows only where the window is next painted; clearing it paints the picture
    // now.
    XClearWindow(display, root.window);
    XChangeProperty(display, root.window, rootPmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pixmap), 1);
    XChangeProperty(display, root.window, esetrootPmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pixmap), 1);
    if (trap.Check()) {
        SetError(error, trap.Describe("cannot set the root window's picture"));
        return false;
    }
    // Set only after success: on the failure return above, the default mode frees the new pixmap
    // when root closes the connection. From here on it survives that close.
    XSetCloseDownMode(display, RetainPermanent);
    if (previousIsRetained && previous != pixmap) {
        // Takes a resource id and ends the client that made it, freeing what it retained. This
        // comes last, when the background and both properties already name the new pixmap.
        XKillClient(display, previous);
        // The earlier setter's client may be gone already; that is fine.
        trap.Check();
    }
    return true;
}

}  // namespace x11grab
