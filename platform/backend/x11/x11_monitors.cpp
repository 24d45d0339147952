// Every monitor under the saver, for the X11 backend: the list of monitors,
// the windows over the ones the saver does not run on, and the copies of
// its frames.  See x11_monitors.h.
//
// Only the start waits for the server (RandR's list, the desktop picture
// under the other monitors).  Afterwards every call only queues requests:
// a frame's copies go out with the caller's flush, with no round trip a
// tick.  On one monitor nothing is kept and nothing is drawn.
#include "platform/backend/x11/x11_monitors.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/backend/monitors.h"
#include "platform/backend/x11/x11_link.h"
#include "platform/backend/x11/x11_monitor_list.h"

namespace x11monitors {
namespace {


// ---- pixels of the root's visual -------------------------------------------

struct Format {
    Visual* visual = nullptr;
    int depth = 0;
    bool trueColor = false;
    bool hostRgb = false;  // 32-bit 0x00RRGGBB words in the host's byte order
};

Format RootFormat(Display* display) {
    Format f;
    const int screen = DefaultScreen(display);
    f.visual = DefaultVisual(display, screen);
    f.depth = DefaultDepth(display, screen);
    f.trueColor = f.visual && f.visual->c_class == TrueColor;
    if (f.trueColor) f.hostRgb = x11link::HostOrderRgb(display, f.visual, f.depth);
    return f;
}

// Reads rect of the root into out (rows of the rect's width); what lies
// beyond the root, or cannot be read, stays black.  Only the part inside
// the root is asked for: outside it the server would refuse the request.
void ReadRoot(Display* display, const Format& f, platform::Box rect, uint32_t* out) {
    const int screen = DefaultScreen(display);
    const platform::Box inside = platform::Intersect(
        rect, platform::SizeBox(DisplayWidth(display, screen), DisplayHeight(display, screen)));
    if (!f.trueColor || inside.Empty()) return;
    XImage* image = XGetImage(display, RootWindow(display, screen), inside.left, inside.top,
                              unsigned(inside.Width()), unsigned(inside.Height()), AllPlanes,
                              ZPixmap);
    if (!image) return;
    x11link::ImageToRgb(
        image, f.visual,
        out + ptrdiff_t(inside.top - rect.top) * rect.Width() + (inside.left - rect.left),
        rect.Width());
    XDestroyImage(image);
}

// Puts rect of pixels (0x00RRGGBB, stride a row) on target at the same
// place.  Xlib has taken the bytes when the call returns.
void Put(Display* display, Drawable target, GC gc, const Format& f, const uint32_t* pixels,
         int stride, platform::Box r) {
    x11link::PutThroughSocket(display, target, gc, f.visual, f.depth, f.hostRgb, pixels, stride, r);
}

// ---- the covering windows -------------------------------------------------

struct Covering {
    platform::Box bounds{};  // root coordinates
    Window window = 0;
    // With copies: its part of the desktop picture, and what it shows
    // (both rows of its width).
    std::vector<uint32_t> desktop;
    std::vector<uint32_t> shown;
};

struct State {
    bool copies = false;
    platform::Box primary{};
    std::vector<Covering> covers;
    std::vector<uint32_t> primaryDesktop;  // with copies: rows of the primary's width
    Format format;
    GC gc = nullptr;
};
State g;

bool ShowsCopies() { return g.copies && g.format.trueColor; }

// With copies, every cover has its pictures, black where none was noted
// (the saver then runs over black too).
void EnsurePictures() {
    const size_t primarySize = size_t(g.primary.Width()) * size_t(g.primary.Height());
    if (g.primaryDesktop.size() != primarySize) g.primaryDesktop.assign(primarySize, 0);
    for (Covering& c : g.covers) {
        const size_t size = size_t(c.bounds.Width()) * size_t(c.bounds.Height());
        if (c.desktop.size() != size) c.desktop.assign(size, 0);
        if (c.shown.size() != size) c.shown = c.desktop;
    }
}

// Draws rect of a cover (its own coordinates) from what it shows.
void Draw(Display* display, const Covering& c, platform::Box r) {
    r = platform::Intersect(r, platform::SizeBox(c.bounds.Width(), c.bounds.Height()));
    if (r.Empty() || !c.window) return;
    if (ShowsCopies())
        Put(display, c.window, g.gc, g.format, c.shown.data(), c.bounds.Width(), r);
    else
        XFillRectangle(display, c.window, g.gc, r.left, r.top, unsigned(r.Width()),
                       unsigned(r.Height()));
}

}  // namespace

bool CopiesFrame() { return ShowsCopies(); }

void SetCopies(bool copies) { g.copies = copies; }

platform::Box Primary(Display* display) {
    // What was listed before is forgotten, on whatever display it was.
    const bool copies = g.copies;
    g = State{};
    g.copies = copies;
    g.format = RootFormat(display);
    const int screen = DefaultScreen(display);
    monitors::Arrangement found = monitors::Arrange(RandrMonitors(display));
    g.primary = found.found ? found.primary
                            : platform::Box{0, 0, DisplayWidth(display, screen),
                                            DisplayHeight(display, screen)};
    for (const platform::Box& r : found.others) {
        Covering c;
        c.bounds = r;
        g.covers.push_back(std::move(c));
    }
    return g.primary;
}

void NoteDesktop(Display* display, const uint32_t* pixels, int width, int height, int stride) {
    // Black covers need no picture, and one monitor none at all.
    if (g.covers.empty() || !ShowsCopies() || !pixels) return;
    const int w = g.primary.Width();
    g.primaryDesktop.assign(size_t(w) * size_t(g.primary.Height()), 0);
    for (int y = 0; y < std::min(height, g.primary.Height()); ++y)
        std::copy_n(pixels + ptrdiff_t(y) * stride, std::min(width, w),
                    g.primaryDesktop.data() + size_t(y) * size_t(w));
    for (Covering& c : g.covers) {
        c.desktop.assign(size_t(c.bounds.Width()) * size_t(c.bounds.Height()), 0);
        ReadRoot(display, g.format, c.bounds, c.desktop.data());
        c.shown = c.desktop;
    }
}

void Cover(Display* display, Cursor cursor) {
    if (g.covers.empty()) return;
    const Window root = DefaultRootWindow(display);
    if (!g.gc) {
        XGCValues values;
        values.foreground = BlackPixel(display, DefaultScreen(display));
        values.graphics_exposures = False;
        g.gc = XCreateGC(display, root, GCForeground | GCGraphicsExposures, &values);
    }
    if (ShowsCopies()) EnsurePictures();
    for (Covering& c : g.covers) {
        if (c.window) continue;
        // Over everything and out of the window manager's hands; no
        // background, so that nothing is painted before our own pixels.
        // The pointer's events come to the saver through ToPrimary; the
        // keyboard stays with the saver's window.
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        attributes.background_pixmap = None;
        attributes.cursor = cursor;
        attributes.event_mask = ExposureMask | PointerMotionMask | ButtonPressMask |
                                ButtonReleaseMask;
        c.window = XCreateWindow(display, root, c.bounds.left, c.bounds.top,
                                 unsigned(c.bounds.Width()), unsigned(c.bounds.Height()), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixmap | CWCursor | CWEventMask,
                                 &attributes);
        if (!c.window) continue;
        XMapRaised(display, c.window);
        // Black at once.  A copy is drawn on the Expose that the mapping
        // brings (a window without a background always gets one): until
        // then it shows what the screen showed there, the very picture it
        // starts from, and the saver's first frame does not wait for a
        // whole monitor's pixels to go down the socket.
        if (!ShowsCopies())
            Draw(display, c, platform::Box{0, 0, c.bounds.Width(), c.bounds.Height()});
    }
}

void Uncover(Display* display) {
    for (Covering& c : g.covers)
        if (c.window) {
            XDestroyWindow(display, c.window);
            c.window = 0;
        }
    if (g.gc) {
        XFreeGC(display, g.gc);
        g.gc = nullptr;
    }
}

void SetCursor(Display* display, Cursor cursor) {
    for (const Covering& c : g.covers)
        if (c.window) XDefineCursor(display, c.window, cursor);
}

void Present(Display* display, const uint32_t* frame, int stride, const platform::Box* rects,
             int count) {
    if (!ShowsCopies() || !frame || g.covers.empty()) return;
    EnsurePictures();
    const int fw = g.primary.Width(), fh = g.primary.Height();
    for (Covering& c : g.covers) {
        const int w = c.bounds.Width(), h = c.bounds.Height();
        for (int i = 0; i < count; ++i) {
            const platform::Box r = platform::Intersect(rects[i], platform::SizeBox(w, h));
            if (r.Empty()) continue;
            // A cover not yet shown keeps the newest picture all the same.
            monitors::ComposeCopy(frame, stride, g.primaryDesktop.data(), fw, fh,
                                  c.desktop.data(), c.shown.data(), w, w, h, r);
            Draw(display, c, r);
        }
    }
}

bool ToPrimary(Window window, int* x, int* y) {
    if (!window) return false;
    for (const Covering& c : g.covers)
        if (c.window == window) {
            monitors::PointOnPrimary(c.bounds, g.primary, x, y);
            return true;
        }
    return false;
}

bool RootToPrimary(int* x, int* y) {
    for (const Covering& c : g.covers)
        if (monitors::DesktopPointOnPrimary(c.bounds, g.primary, x, y)) return true;
    return false;
}

bool HandleExpose(Display* display, const XExposeEvent& event) {
    if (!event.window) return false;
    for (const Covering& c : g.covers)
        if (c.window == event.window) {
            Draw(display, c,
                 platform::Box{event.x, event.y, event.x + event.width, event.y + event.height});
            return true;
        }
    return false;
}

}  // namespace x11monitors
