// Surfaces: where each top-level window is shown.  A topmost popup that
// covers the screen (the saver) gets the full-screen surface, which shows
// the composed screen: the desktop picture with that window and every
// window owned by it composed in, frames drawn by us.  Any other top-level
// window gets a surface of its own while it is visible: a framed window
// (caption or dialog frame) a Window surface, a bare popup (a list, a
// menu) a Popup surface, transient for its owner's surface.  Where the
// desktop draws frames itself, a Window surface shows the client area
// only and its caption is the surface's title.  Presentation sends only
// the changed parts of each surface.
#include <algorithm>

#include "platform/common/module.h"
#include "platform/common/report_once.h"
#include "platform/gdi/gdi_seam.h"
#include "platform/user/controls/controls.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// The part of the window's pixels its surface shows, in window coordinates.
static Box PresentedArea(const Window* w) {
    return w->presentsFrame ? SizeBox(w->rect.Width(), w->rect.Height()) : w->client;
}

static bool HasModalFrame(const Window* w) {
    return (w->exStyle & WS_EX_DLGMODALFRAME) ||
           ((w->style & DS_MODALFRAME) && (w->style & (WS_CAPTION | WS_DLGFRAME)));
}

static bool IsFramed(const Window* w) {
    return (w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_DLGFRAME) || HasModalFrame(w);
}

static bool CoversScreen(const Window* w) { return w->rect.Covers(ScreenBox()); }

// The window on the full-screen surface that this one's owner chain leads
// to, if any.
static bool OwnedByComposed(const Window* w) {
    Window* o = Find(w->owner);
    for (int guard = 0; o && guard < 64; ++guard) {
        if (o->composed) return true;
        o = Find(o->owner);
    }
    return false;
}

// The icon a native window shows: its class's, else the module's own.
// The picture is copied by the backend at once.
static const uint32_t* IconFor(const Window* w) {
    static uint32_t pixels[32 * 32];
    if (w->cls && w->cls->icon && IconPixels(w->cls->icon, pixels)) return pixels;
    if (IconPixels(platform::IconHandle(100), pixels)) return pixels;
    return nullptr;
}

void AttachSurface(Window* w) {
    State& s = Layer();
    if (!s.initialised || w->surface || w->composed || (w->style & WS_CHILD) || w->desktop) return;
    const backend::Backend* b = s.backend;
    if (!s.fullScreenSurface && (w->exStyle & WS_EX_TOPMOST) && !IsFramed(w) && CoversScreen(w)) {
        backend::SurfaceSpec spec;
        spec.kind = backend::SurfaceKind::FullScreen;
        spec.width = s.width;
        spec.height = s.height;
        spec.title = w->text.c_str();
        spec.icon = IconFor(w);
        backend::SurfaceId id = b->create_surface(&spec);
        if (!id) {
            platform::ReportOnce("user:surface",
                                 "platform: the display could not make the full-screen surface");
            return;
        }
        s.fullScreenSurface = id;
        s.fullScreenWindow = w->self;
        HoldInputFor(id);
        w->surface = id;
        w->surfaceKind = backend::SurfaceKind::FullScreen;
        w->composed = true;
        w->presentsFrame = true;
        UseSurfaceMemory(w);
        // The first present shows the whole screen.
        MarkScreen(ScreenBox());
        return;
    }
    if (s.fullScreenSurface && (OwnedByComposed(w) || (w->exStyle & WS_EX_TOPMOST))) {
        w->composed = true;
        w->presentsFrame = true;
        return;
    }
    backend::SurfaceSpec spec;
    spec.kind = IsFramed(w) ? backend::SurfaceKind::Window : backend::SurfaceKind::Popup;
    w->surfaceKind = spec.kind;
    w->presentsFrame = !(spec.kind == backend::SurfaceKind::Window && b->nativeFrames);
    Box area = Offset(PresentedArea(w), w->rect.left, w->rect.top);
    spec.x = area.left;
    spec.y = area.top;
    spec.width = std::max(1, area.Width());
    spec.height = std::max(1, area.Height());
    spec.title = w->text.c_str();
    spec.icon = IconFor(w);
    if (Window* o = Find(w->owner)) {
        Window* top = TopLevelOf(o);
        spec.transientFor = top->composed ? s.fullScreenSurface : top->surface;
        spec.modal = (top->style & WS_DISABLED) || HasModalFrame(w);
    }
    w->surface = b->create_surface(&spec);
    if (!w->surface) {
        // One report for a display that cannot make surfaces, whichever.
        platform::ReportOnce("user:surface", "platform: the display could not make a window");
        return;
    }
    w->surfaceShown = false;
    w->surfaceDirty.clear();
}

void DetachSurface(Window* w) {
    State& s = Layer();
    if (w->surface && s.backend) {
        if (w->surface == s.fullScreenSurface) {
            s.fullScreenSurface = 0;
            s.fullScreenWindow = nullptr;
            s.toPresent.clear();
        }
        s.backend->destroy_surface(w->surface);
        if (w->surface == s.pointerHeld) s.pointerHeld = 0;  // let go with it
    }
    w->surface = 0;
    w->composed = false;
    w->surfaceShown = false;
    w->surfaceDirty.clear();
}

void DropAllSurfaces() {
    State& s = Layer();
    s.windows.ForEach([](uintptr_t, Window& w) {
        if (w.surface || w.composed) DetachSurface(&w);
    });
    s.fullScreenSurface = 0;
    s.fullScreenWindow = nullptr;
    s.pointerHeld = 0;
}

Window* WindowOfSurface(backend::SurfaceId surface) {
    if (!surface) return nullptr;
    for (HWND h : Layer().zorder)
        if (Window* w = Find(h); w && w->surface == surface) return w;
    return nullptr;
}

void SurfaceToScreen(backend::SurfaceId surface, int* x, int* y) {
    Window* w = WindowOfSurface(surface);
    if (!w || w->surfaceKind == backend::SurfaceKind::FullScreen) return;
    Box area = PresentedArea(w);
    *x += w->rect.left + area.left;
    *y += w->rect.top + area.top;
}

void SyncSurfaceGeometry(Window* w) {
    State& s = Layer();
    if (!w->surface || w->composed || !s.backend) return;
    Box area = Offset(PresentedArea(w), w->rect.left, w->rect.top);
    s.backend->move_surface(w->surface, area.left, area.top, std::max(1, area.Width()),
                            std::max(1, area.Height()));
    // A new size is shown whole.
    MarkWindow(w, SizeBox(w->rect.Width(), w->rect.Height()));
}

void SyncSurfaceTitle(Window* w) {
    State& s = Layer();
    if (w->surface && !w->composed && s.backend) s.backend->set_title(w->surface, w->text.c_str());
}

void RaiseSurfaceOf(Window* w) {
    State& s = Layer();
    if (w->surface && !w->composed && s.backend) s.backend->raise_surface(w->surface);
}

void MarkWindow(Window* w, const Box& box) {
    if (!w->surface || w->composed) return;
    AddBox(w->surfaceDirty, box, SizeBox(w->rect.Width(), w->rect.Height()));
}

static void PresentWindow(Window* w) {
    State& s = Layer();
    gdi::Pixels px;
    if (!w->backing || !gdi::BitmapPixels(w->backing, &px)) return;
    Box area = Intersect(PresentedArea(w), SizeBox(px.width, px.height));
    if (area.Empty()) return;
    std::vector<Box> rects;
    if (!w->surfaceShown) {
        rects.push_back(SizeBox(area.Width(), area.Height()));
    } else {
        for (const Box& d : w->surfaceDirty) {
            Box part = Offset(Intersect(d, area), -area.left, -area.top);
            if (!part.Empty()) rects.push_back(part);
        }
    }
    w->surfaceDirty.clear();
    if (rects.empty()) return;
    w->surfaceShown = true;
    const uint32_t* origin =
        px.data + size_t(area.top) * size_t(px.stride) + size_t(area.left);
    s.backend->present(w->surface, origin, px.stride, rects.data(), int(rects.size()));
}

// A pop-up of ours that has the capture (an open list) holds the display's
// pointer, so that a press anywhere, outside our windows too, comes to it
// (and closes the list) as on Windows; it lets it go with the capture.
static void SyncPointerHold() {
    State& s = Layer();
    backend::SurfaceId want = 0;
    if (Window* c = Find(s.capture)) {
        Window* top = TopLevelOf(c);
        if (top && top->surface && !top->composed && (top->style & WS_VISIBLE) &&
            top->surfaceKind == backend::SurfaceKind::Popup)
            want = top->surface;
    }
    if (want == s.pointerHeld || !s.backend->grab_input) return;
    if (s.pointerHeld) s.backend->grab_input(s.pointerHeld, false);
    s.pointerHeld = want;
    if (want) s.backend->grab_input(want, true);
}

void PresentSurfaces() {
    State& s = Layer();
    if (!s.initialised || s.displayLost) {
        s.toPresent.clear();
        return;
    }
    if (s.fullScreenSurface && !s.toPresent.empty()) {
        int stride = 0;
        if (FullScreenBlack())
            s.backend->present(s.fullScreenSurface, nullptr, 0, s.toPresent.data(),
                               int(s.toPresent.size()));
        else if (const uint32_t* pixels = FullScreenPixels(&stride))
            s.backend->present(s.fullScreenSurface, pixels, stride, s.toPresent.data(),
                               int(s.toPresent.size()));
    }
    s.toPresent.clear();
    // Bottom up, so that a backend that lays surfaces out shows them in order.
    for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it) {
        Window* w = Find(*it);
        if (w && w->surface && !w->composed && (w->style & WS_VISIBLE)) PresentWindow(w);
    }
    SyncPointerHold();
}

}  // namespace user::detail

namespace user {

backend::SurfaceId SurfaceOf(HWND window) {
    using namespace detail;
    Window* w = Find(window);
    if (!w) return 0;
    w = TopLevelOf(w);
    if (w->composed) return Layer().fullScreenSurface;
    return w->surface;
}

}  // namespace user
