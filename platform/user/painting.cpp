// Invalidation and painting: the update area of each window (one bounding
// rectangle), InvalidateRect and ValidateRect, BeginPaint and EndPaint,
// UpdateWindow, and the device contexts GetDC lends and ReleaseDC takes
// back (made on the window's pixels by composition.cpp).  Which window is
// painted next is the queue's decision (messages.cpp).
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// --- invalidation ---------------------------------------------------------

void InvalidateBox(Window* w, const Box& box, bool erase) {
    Box b = Intersect(box, ClientBox(w));
    if (b.Empty()) return;
    w->update = Bound(w->update, b);
    w->erase = w->erase || erase;
    ++w->paintSerial;
    // Children draw into the same pixels as their parent, which paints over
    // them; they paint again afterwards, from their own background up.
    for (HWND ch : w->children) {
        Window* c = Find(ch);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        Box cb = Offset(Intersect(b, c->rect), -c->rect.left, -c->rect.top);
        if (!cb.Empty()) InvalidateBox(c, cb, true);
    }
}

void InvalidateAll(Window* w) {
    InvalidateBox(w, ClientBox(w), true);
}
}  // namespace user::detail

using namespace user::detail;

BOOL UpdateWindow(HWND window) {
    Window* w = Find(window);
    if (!w) return FALSE;
    HWND h = w->self;
    if (IsVisibleChain(w) && !w->update.Empty()) SendMessage(h, WM_PAINT, 0, 0);
    w = Find(h);
    if (!w) return TRUE;
    std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) UpdateWindow(*it);
    return TRUE;
}
// ===========================================================================
// Invalidation and painting
// ===========================================================================

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        // No window: every window is to be painted again, as after a
        // change of the whole display.
        for (HWND h : Layer().zorder)
            if (Window* top = Find(h)) InvalidateAll(top);
        return Layer().initialised ? TRUE : FALSE;
    }
    Window* w = Find(window);
    if (!w) return FALSE;
    Box b = rect ? BoxOf(*rect) : ClientBox(w);
    if (w->desktop) {
        MarkScreen(b);
        return TRUE;
    }
    InvalidateBox(w, b, erase != 0);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    Window* w = Find(window);
    if (!w) return FALSE;
    // One bounding rectangle is kept: it only shrinks when the validated
    // part covers it whole.
    bool covered = true;
    if (rect) {
        Box kept = Intersect(w->update, BoxOf(*rect));
        covered = kept.Width() == w->update.Width() && kept.Height() == w->update.Height();
    }
    if (covered) {
        w->update = Box{};
        w->erase = false;
        ++w->paintSerial;
    }
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = Find(window);
    if (!w || !paint) return nullptr;
    HWND h = w->self;
    Box area = w->update;
    bool erase = w->erase;
    w->update = Box{};
    w->erase = false;
    ++w->paintSerial;
    HDC dc = MakeWindowDC(w, &area);
    paint->hdc = dc;
    paint->rcPaint = RectOf(area);
    paint->fErase = FALSE;
    if (erase && dc) paint->fErase = SendMessage(h, WM_ERASEBKGND, WPARAM(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (!window) return MakeWindowDC(nullptr, nullptr);
    Window* w = Find(window);
    if (!w) return nullptr;
    return MakeWindowDC(w, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
    State& s = Layer();
    auto it = std::find_if(s.dcs.begin(), s.dcs.end(),
                           [&](const DcRecord& r) { return r.dc == dc; });
    if (it == s.dcs.end()) return 0;
    DeleteDC(dc);
    s.dcs.erase(it);
    return 1;
}
