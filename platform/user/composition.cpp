// Composition: the desktop picture, each top-level window's backing bitmap
// (frame included), the device contexts made on them, and the composed
// screen (the desktop with the composed windows over it) that the
// full-screen surface shows.  Changed parts are collected here and
// presented, per surface, by surfaces.cpp.  The raster work itself is the
// raster engine's (platform/gdi); the backend puts the pixels on a display.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/common/report_once.h"
#include "platform/gdi/gdi_seam.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// A list grown long becomes its bounding rectangle, which is cheaper to
// compose than many small ones.
void AddBox(std::vector<Box>& list, Box b, const Box& limit) {
    b = Intersect(b, limit);
    if (b.Empty()) return;
    for (const Box& e : list)
        if (e.Covers(b)) return;
    std::erase_if(list, [&](const Box& e) { return b.Covers(e); });
    list.push_back(b);
    if (list.size() > 64) {
        Box all;
        for (const Box& e : list) all = Bound(all, e);
        list.assign(1, all);
    }
}

void MarkScreen(const Box& box) {
    if (!Layer().initialised) return;
    AddBox(Layer().toCompose, box, ScreenBox());
}

void MarkShown(Window* w) {
    if (w->composed) MarkScreen(ScreenRectOf(w));
    if (w->surface && !w->composed) MarkWindow(w, SizeBox(w->rect.Width(), w->rect.Height()));
}

// Pixels written behind the raster engine's back are not drawing to show.
static void DiscardDirty(HBITMAP bitmap) {
    RECT rects[4];
    gdi::TakeDirtyRects(bitmap, rects, 4);
}

static bool PixelsOf(HBITMAP bitmap, gdi::Pixels* out) {
    return bitmap && gdi::BitmapPixels(bitmap, out);
}

// Fills pixels with the backend's desktop picture, or black where there is
// none; black over memory that holds zeros (zeroed) is not written.  True
// when the memory holds zeros alone after.
static bool GrabInto(const gdi::Pixels& px, bool zeroed = false) {
    State& s = Layer();
    if (s.backend->grab_desktop && s.backend->grab_desktop(px.data, px.width, px.height, px.stride))
        return false;
    if (!zeroed)
        for (int y = 0; y < px.height; ++y)
            std::fill_n(px.data + size_t(y) * size_t(px.stride), px.width, 0u);
    return true;
}

bool TakeDesktopPicture() {
    State& s = Layer();
    gdi::Pixels px;
    if (!PixelsOf(s.desktopBitmap, &px) || px.width != s.width || px.height != s.height) {
        // The placeholder made at the start gives way to the whole picture.
        HBITMAP whole = gdi::CreateColourBitmap(s.width, s.height);
        if (!whole) {
            platform::ReportOnce("user:desktop-memory",
                                 "platform: no memory for the desktop picture");
            return false;
        }
        if (s.desktopBitmap) {
            DropDcsOf(s.desktopBitmap);
            DeleteObject(s.desktopBitmap);
        }
        s.desktopBitmap = whole;
    }
    if (!PixelsOf(s.desktopBitmap, &px)) return false;
    GrabInto(px);
    DiscardDirty(s.desktopBitmap);
    s.desktopGrabbed = true;
    return true;
}

// Copies the screen's pixels inside box (screen coordinates) into dest,
// whose (0, 0) is the screen's (destX, destY): the desktop picture, then
// every visible top-level window from the bottom up (only the composed ones
// when composedOnly), stopping below `below` when given.
static void ComposeBox(uint32_t* dest, int destStride, int destX, int destY, Box box,
                       HWND below, bool composedOnly) {
    State& s = Layer();
    box = Intersect(box, ScreenBox());
    if (box.Empty()) return;
    auto copy = [&](const gdi::Pixels& src, int srcX, int srcY, const Box& part) {
        int n = part.Width();
        for (int y = part.top; y < part.bottom; ++y) {
            const uint32_t* from =
                src.data + size_t(y - srcY) * size_t(src.stride) + size_t(part.left - srcX);
            uint32_t* to = dest + size_t(y - destY) * size_t(destStride) + size_t(part.left - destX);
            std::memcpy(to, from, size_t(n) * sizeof(uint32_t));
        }
    };
    size_t stop = 0;
    if (below) {
        auto it = std::find(s.zorder.begin(), s.zorder.end(), below);
        if (it != s.zorder.end()) stop = size_t(it - s.zorder.begin()) + 1;
    }
    // Windows are opaque: the highest one that covers the whole box hides
    // everything under it, which then need not be copied at all.
    size_t from = s.zorder.size();  // the layers above the bottom one, from here up
    bool covered = false;
    auto takes = [&](Window* w) {
        return w && (w->style & WS_VISIBLE) && (!composedOnly || w->composed);
    };
    for (size_t i = stop; i < s.zorder.size() && !covered; ++i) {
        Window* w = Find(s.zorder[i]);
        gdi::Pixels px;
        if (!takes(w) || !PixelsOf(w->backing, &px)) continue;
        if (w->rect.left <= box.left && w->rect.top <= box.top && w->rect.right >= box.right &&
            w->rect.bottom >= box.bottom && px.width >= w->rect.Width() &&
            px.height >= w->rect.Height()) {
            copy(px, w->rect.left, w->rect.top, box);
            from = i;
            covered = true;
        }
    }
    gdi::Pixels desk;
    // Without a desktop picture and with none of our windows over the
    // whole screen, a backend that reads parts of the screen gives the part
    // in question (dialogs on a desktop need no more); otherwise the whole
    // picture is taken once.
    const bool part = !covered && !s.desktopGrabbed && !s.fullScreenSurface &&
                      s.backend->read_screen &&
                      s.backend->read_screen(box.left, box.top,
                                             dest + size_t(box.top - destY) * size_t(destStride) +
                                                 size_t(box.left - destX),
                                             box.Width(), box.Height(), destStride);
    if (!covered && !part && !s.desktopGrabbed) TakeDesktopPicture();
    if (!covered && !part && PixelsOf(s.desktopBitmap, &desk))
        copy(desk, 0, 0, Intersect(box, Box{0, 0, desk.width, desk.height}));
    for (size_t i = from; i-- > stop;) {
        Window* w = Find(s.zorder[i]);
        if (!takes(w)) continue;
        gdi::Pixels px;
        if (!PixelsOf(w->backing, &px)) continue;
        Box part = Intersect(box, w->rect);
        part = Intersect(part, Box{w->rect.left, w->rect.top, w->rect.left + px.width,
                                   w->rect.top + px.height});
        if (!part.Empty()) copy(px, w->rect.left, w->rect.top, part);
    }
}

void CollectAndCompose() {
    State& s = Layer();
    if (!s.initialised) return;
    RECT rects[32];
    for (HWND h : s.zorder) {
        Window* w = Find(h);
        if (!w || !w->backing) continue;
        int n = gdi::TakeDirtyRects(w->backing, rects, 32);
        if (!(w->style & WS_VISIBLE)) continue;  // shown later, whole
        for (int i = 0; i < n; ++i) {
            if (w->composed)
                MarkScreen(Intersect(Offset(BoxOf(rects[i]), w->rect.left, w->rect.top), w->rect));
            else if (w->surface)
                MarkWindow(w, BoxOf(rects[i]));
        }
    }
    if (s.desktopBitmap) {
        int n = gdi::TakeDirtyRects(s.desktopBitmap, rects, 32);
        for (int i = 0; i < n; ++i) MarkScreen(BoxOf(rects[i]));
    }
    // The composed screen is needed only while a composed window is over
    // the full-screen one; until then that window's pixels are the
    // surface's, and nothing is copied.  The first time it is needed it is
    // composed whole, as it has not followed the window's drawing.
    bool direct = DirectPresentable();
    if (!direct && s.fullScreenSurface && (s.presentDirect || s.screen.empty())) {
        if (s.screen.size() != size_t(s.width) * size_t(s.height))
            s.screen.assign(size_t(s.width) * size_t(s.height), 0);
        ComposeBox(s.screen.data(), s.width, 0, 0, ScreenBox(), nullptr, true);
        s.presentDirect = false;
        for (const Box& b : s.toCompose) AddBox(s.toPresent, b, ScreenBox());
        s.toCompose.clear();
        return;
    }
    s.presentDirect = direct;
    for (const Box& b : s.toCompose) {
        // Without a full-screen surface the composed screen is shown
        // nowhere: only what changed is remembered.
        if (!direct && s.fullScreenSurface) ComposeBox(s.screen.data(), s.width, 0, 0, b, nullptr, true);
        AddBox(s.toPresent, b, ScreenBox());
    }
    s.toCompose.clear();
}

// True when the full-screen window alone makes the full-screen surface's
// picture: it is shown, its pixels cover the screen, and no other composed
// window is shown over it.
bool DirectPresentable() {
    State& s = Layer();
    Window* full = s.fullScreenSurface ? Find(s.fullScreenWindow) : nullptr;
    int width = 0, height = 0;
    if (!full || !(full->style & WS_VISIBLE) || !full->backing ||
        !gdi::BitmapSize(full->backing, &width, &height))
        return false;
    if (full->rect.left > 0 || full->rect.top > 0 || full->rect.left + width < s.width ||
        full->rect.top + height < s.height || !full->rect.Covers(ScreenBox()))
        return false;
    for (HWND h : s.zorder) {
        Window* w = Find(h);
        if (w == full) break;  // what is below it does not show
        if (w && w->composed && (w->style & WS_VISIBLE)) return false;
    }
    return true;
}

const uint32_t* FullScreenPixels(int* stride) {
    State& s = Layer();
    if (s.presentDirect) {
        Window* full = Find(s.fullScreenWindow);
        gdi::Pixels px;
        if (full && PixelsOf(full->backing, &px)) {
            *stride = px.stride;
            return px.data + size_t(-full->rect.top) * size_t(px.stride) + size_t(-full->rect.left);
        }
    }
    *stride = s.width;
    return s.screen.empty() ? nullptr : s.screen.data();
}

bool FullScreenBlack() {
    State& s = Layer();
    Window* full = s.presentDirect ? Find(s.fullScreenWindow) : nullptr;
    return full && gdi::BlackOverZeroedMemory(full->backing);
}

// True when nothing shown lies under the window: what is below it is the
// desktop alone.
static bool OverDesktopAlone(Window* w) {
    State& s = Layer();
    auto it = std::find(s.zorder.begin(), s.zorder.end(), w->self);
    if (it == s.zorder.end()) return false;
    for (++it; it != s.zorder.end(); ++it) {
        Window* below = Find(*it);
        if (below && !below->desktop && (below->style & WS_VISIBLE) &&
            !Intersect(below->rect, w->rect).Empty())
            return false;
    }
    return true;
}

static bool GrabPending(void*, const gdi::Pixels& px, bool zeroed) {
    return GrabInto(px, zeroed);
}

void FillFromBelow(Window* w) {
    State& s = Layer();
    // A window over the whole screen with nothing under it but the desktop
    // (the saver) takes the desktop picture straight into its own pixels,
    // the only place it is needed, and only when they are first used: a
    // window that begins by filling itself whole never waits for it.
    if (!s.desktopGrabbed && w->backing && w->rect.left == 0 && w->rect.top == 0 &&
        w->rect.Width() == s.width && w->rect.Height() == s.height && OverDesktopAlone(w)) {
        gdi::DeferFill(w->backing, GrabPending, nullptr);
        return;
    }
    gdi::Pixels px;
    if (!PixelsOf(w->backing, &px)) return;
    for (int y = 0; y < px.height; ++y)
        std::fill_n(px.data + size_t(y) * size_t(px.stride), px.width, 0u);
    // What the user sees under the window: every window below it, whichever
    // surface shows it.
    ComposeBox(px.data, px.stride, w->rect.left, w->rect.top, w->rect, w->self, false);
    DiscardDirty(w->backing);
}

bool MakeBacking(Window* w) {
    w->backing = gdi::CreateColourBitmap(std::max(1, w->rect.Width()), std::max(1, w->rect.Height()));
    return w->backing != nullptr;
}

void ResizeBacking(Window* w, int oldWidth, int oldHeight) {
    HBITMAP old = w->backing;
    if (!MakeBacking(w)) {
        // Keep the old pixels rather than none; the window draws clipped.
        w->backing = old;
        return;
    }
    FillFromBelow(w);
    gdi::Pixels from, to;
    if (PixelsOf(old, &from) && PixelsOf(w->backing, &to)) {
        int cw = std::min({oldWidth, from.width, to.width});
        int ch = std::min({oldHeight, from.height, to.height});
        for (int y = 0; y < ch; ++y)
            std::memcpy(to.data + size_t(y) * size_t(to.stride),
                        from.data + size_t(y) * size_t(from.stride), size_t(cw) * 4);
    }
    DropDcsOf(old);
    DeleteObject(old);
}

// The window's bitmap moves into the memory its full-screen surface's
// backend lends (see surface_memory in backend.h for what the backend
// promises): from then on the window draws where the display reads, and a
// present of this bitmap copies nothing.
void UseSurfaceMemory(Window* w) {
    State& s = Layer();
    if (!s.backend || !s.backend->surface_memory || !w->backing || !w->surface) return;
    const int width = w->rect.Width(), height = w->rect.Height();
    if (width <= 0 || height <= 0) return;
    bool zeroed = false;
    uint32_t* memory = s.backend->surface_memory(w->surface, width, height, &zeroed);
    if (!memory) return;
    HBITMAP lent = gdi::CreateColourBitmapOver(memory, width, height, zeroed);
    if (!lent) return;
    HBITMAP old = w->backing;
    w->backing = lent;
    // A window not drawn on yet gets its start from below when it shows,
    // as before; one drawn on already keeps what it drew.
    gdi::Pixels from, to;
    if (!w->fresh && PixelsOf(old, &from) && PixelsOf(lent, &to)) {
        for (int y = 0; y < std::min(from.height, to.height); ++y)
            std::memcpy(to.data + size_t(y) * size_t(to.stride),
                        from.data + size_t(y) * size_t(from.stride),
                        size_t(std::min(from.width, to.width)) * 4);
    }
    DropDcsOf(old);
    DeleteObject(old);
}

void DropDcsOf(HBITMAP target) {
    State& s = Layer();
    for (size_t i = 0; i < s.dcs.size();) {
        if (s.dcs[i].target == target) {
            DeleteDC(s.dcs[i].dc);
            s.dcs.erase(s.dcs.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void DropBacking(Window* w) {
    DropDcsOf(w->backing);
    DeleteObject(w->backing);
    w->backing = nullptr;
}

HDC MakeWindowDC(Window* w, const Box* limit) {
    State& s = Layer();
    if (!s.initialised) return nullptr;
    HBITMAP target;
    int ox = 0, oy = 0;
    Box clip;
    if (!w || w->desktop) {
        EnsureDesktop();
        target = s.desktopBitmap;
        clip = ScreenBox();
    } else {
        Window* top = TopLevelOf(w);
        if (!top || !top->backing) return nullptr;
        target = top->backing;
        SurfaceGeometry(w, &ox, &oy, &clip);
        top->fresh = false;
    }
    if (limit) clip = Intersect(clip, Offset(*limit, ox, oy));
    HDC dc = gdi::CreateSurfaceDC(target, ox, oy, RectOf(clip));
    if (!dc) return nullptr;
    s.dcs.push_back(DcRecord{dc, w && !w->desktop ? w->self : nullptr, target});
    return dc;
}

HDC MakeFrameDC(Window* w, const Box* clip) {
    State& s = Layer();
    if (!s.initialised || !w || !w->backing) return nullptr;
    Box whole = SizeBox(w->rect.Width(), w->rect.Height());
    if (clip) whole = Intersect(whole, *clip);
    HDC dc = gdi::CreateSurfaceDC(w->backing, 0, 0, RectOf(whole));
    if (!dc) return nullptr;
    s.dcs.push_back(DcRecord{dc, w->self, w->backing});
    return dc;
}

void EnsureDesktop() {
    if (!Layer().desktopGrabbed) user::ReloadDesktop();
}

void ResetComposition() {
    State& s = Layer();
    if (s.desktopBitmap) DeleteObject(s.desktopBitmap);
    s.desktopBitmap = nullptr;
    s.desktopGrabbed = false;
    std::vector<uint32_t>().swap(s.screen);
    s.presentDirect = false;
    s.toCompose.clear();
    s.toPresent.clear();
}

}  // namespace user::detail

using namespace user::detail;

namespace user {

void FlushScreen() {
    State& s = Layer();
    if (!s.initialised) return;
    s.lastFlush = Now();
    CollectAndCompose();
    PresentSurfaces();
}

const uint32_t* ScreenPixels(int* width, int* height, int* stride) {
    State& s = Layer();
    if (!s.initialised) return nullptr;
    CollectAndCompose();
    if (width) *width = s.width;
    if (height) *height = s.height;
    int rowStride = s.width;
    const uint32_t* direct = s.presentDirect ? FullScreenPixels(&rowStride) : nullptr;
    if (stride) *stride = rowStride;
    if (direct) return direct;
    // Read back without a full-screen surface: composed whole for the caller.
    if (!s.fullScreenSurface) {
        s.screen.assign(size_t(s.width) * size_t(s.height), 0);
        ComposeBox(s.screen.data(), s.width, 0, 0, ScreenBox(), nullptr, true);
    }
    return s.screen.empty() ? nullptr : s.screen.data();
}

}  // namespace user
