// Creation and destruction of windows (the order of their messages, the
// records freed), visibility and enabling, and geometry: positions, sizes
// and the coordinate conversions.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/controls/controls.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

using platform::FromHandle;
using platform::ToHandle;

// --- geometry ----------------------------------------------------------------

bool MoveWindowRecord(Window* w, int x, int y, int width, int height, bool repaint,
                      bool moveSurface) {
    HWND h = w->self;
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);
    // The upper limit leaves room for the size, so that the right and bottom edges also fit 16
    // bits: a width of 800 limits x to 31967.
    x = std::clamp(x, -32768, 32767 - width);
    y = std::clamp(y, -32768, 32767 - height);
    Box old = w->rect;
    Box oldClient = w->client;
    Box now = {x, y, x + width, y + height};
    bool moved = old.left != x || old.top != y;
    bool sized = old.Width() != width || old.Height() != height;
    // Nothing changed, so no WM_MOVE or WM_SIZE is sent; a requested repaint still happens.
    if (!moved && !sized) {
        if (repaint) InvalidateAll(w);
        return true;
    }
    bool visible = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    if (!child) {
        // MarkShown runs here while the record holds the old rectangle and again below with the
        // new one, so it sees both areas.
        if (visible) MarkShown(w);
        w->rect = now;
        w->client = ClientAreaFor(w->style, w->exStyle, false, width, height);
        if (sized) ResizeBacking(w, old.Width(), old.Height());
        if (moveSurface) SyncSurfaceGeometry(w);
        if (visible) MarkShown(w);
        if (sized) RedrawFrame(w);
        // The look-up by handle guards against the window having been destroyed during
        // RedrawFrame, which would leave w dangling.
        w = Find(h);
        if (!w) return true;
        if (sized && (repaint || (w->cls->style & (CS_HREDRAW | CS_VREDRAW)))) InvalidateAll(w);
    } else {
        w->rect = now;
        // A child's client area is its whole rectangle; the frame calculation above is for
        // top-level windows.
        w->client = SizeBox(width, height);
        if (repaint && visible) {
            if (Window* p = Find(w->parent)) {
                // Both boxes are in the parent's client coordinates, as a child's rectangle is:
                // the old one uncovers the parent, the new one needs drawing.
                InvalidateBox(p, old, true);
                InvalidateBox(p, now, true);
            }
        }
    }
    // WM_MOVE tells where the client area now is: in the parent's client
    // area for a child, on the screen for a top-level window.
    if (moved) SendMessage(h, WM_MOVE, 0, MAKELPARAM(x + w->client.left, y + w->client.top));
    // The WM_MOVE handler may destroy the window or resize it again. WM_SIZE therefore needs a
    // live record and compares the client size of now with the one saved at the start.
    w = Find(h);
    if (sized && w &&
        (oldClient.Width() != w->client.Width() || oldClient.Height() != w->client.Height()))
        SendMessage(h, WM_SIZE, 0, MAKELPARAM(w->client.Width(), w->client.Height()));
    return true;
}

// --- destruction ------------------------------------------------------------

static void FreeWindow(HWND window) {
    // Takes the handle out of the shared lists and fields while the record can still be read, and
    // removes the record last, since that ends the life of w. It sends no destroy messages itself;
    // SendDestroy does that first.
    State& s = Layer();
    Window* w = Find(window);
    if (!w) return;
    HWND h = w->self;
    KillTimersOf(h);
    PurgeMessagesOf(h);
    for (size_t i = 0; i < s.dcs.size();) {
        // After an erase the next record moves into position i, so the index advances only when
        // nothing was removed.
        if (s.dcs[i].window == h) {
            DeleteDC(s.dcs[i].dc);
            s.dcs.erase(s.dcs.begin() + long(i));
        } else {
            ++i;
        }
    }
    if (w->surface || w->composed) DetachSurface(w);
    if (w->systemMenu) DropSystemMenu(w);
    if (w->backing) DropBacking(w);
    if ((w->style & WS_CHILD) && w->parent) {
        if (Window* p = Find(w->parent)) std::erase(p->children, h);
    } else {
        std::erase(s.zorder, h);
    }
    // Windows it owned that outlived it (created during its destruction)
    // lose their owner rather than point at a dead one.
    for (HWND o : s.zorder)
        if (Window* ow = Find(o); ow && ow->owner == h) ow->owner = nullptr;
    // Balances the increment in CreateWindowEx; UnregisterClass refuses the class until the count
    // is back to 0.
    if (w->cls) --w->cls->windows;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
    if (s.lastActive == h) s.lastActive = nullptr;
    if (s.capture == h) s.capture = nullptr;
    if (s.lastClick.window == h) s.lastClick = State::Click{};
    // This is the slot CreateWindowEx filled. Emptying it keeps a WORD-sized handle from leading
    // Find to the dead window.
    BySlot()[FromHandle(h) & 0xFFFF] = nullptr;
    s.windows.Remove(FromHandle(h));
}

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after them.
static void SendDestroy(HWND window) {
    SendMessage(window, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler is application code, so the record is looked up again before its
    // children are read.
    Window* w = Find(window);
    if (!w) return;
    // A copy is walked because FreeWindow erases each child from the parent's own list during the
    // loop.
    std::vector<HWND> children = w->children;
    for (HWND c : children) SendDestroy(c);
    SendMessage(window, WM_NCDESTROY, 0, 0);
    FreeWindow(window);
}

// Marks the whole subtree before SendDestroy starts, so that a handler calling DestroyWindow on
// one of these windows gets FALSE instead of starting a second destruction.
static void MarkDestroying(Window* w) {
    w->destroying = true;
    for (HWND c : w->children)
        if (Window* cw = Find(c)) MarkDestroying(cw);
}

// Clears the layer in bulk, without WM_DESTROY or WM_NCDESTROY. Device contexts, surfaces and
// backings are released while the records that refer to them still exist; the slots and the
// state's handles are reset after the records are gone.
void DropAllWindows() {
    State& s = Layer();
    for (DcRecord& r : s.dcs) DeleteDC(r.dc);
    s.dcs.clear();
    DropAllSurfaces();
    s.windows.ForEach([](uintptr_t, Window& w) {
        if (w.backing) DeleteObject(w.backing);
        w.backing = nullptr;
    });
    ResetMenus();
    s.windows.Clear();
    std::fill(BySlot().begin(), BySlot().end(), nullptr);
    s.zorder.clear();
    s.desktopWindow = nullptr;
    s.focus = s.active = s.lastActive = s.capture = nullptr;
    s.appActive = false;
}
}  // namespace user::detail

using namespace user::detail;
using platform::FromHandle;
using platform::ToHandle;

// ===========================================================================
// Creation and destruction
// ===========================================================================

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
    // Class, parent and owner are checked before anything is stored, so these failures leave no
    // trace. After that the record is added, linked to its parent or the z-order, and only then
    // told of its creation by messages.
    State& s = Layer();
    if (!s.initialised) return nullptr;
    Class* cls = FindClass(className);
    if (!cls) return nullptr;

    HWND parentHandle = nullptr, ownerHandle = nullptr;
    if (style & WS_CHILD) {
        Window* p = Find(parent);
        if (!p) return nullptr;
        if (p->desktop) {
            style &= ~DWORD(WS_CHILD);  // a child of the desktop is a top-level window
        } else {
            parentHandle = p->self;
        }
    } else if (parent) {
        Window* o = Find(parent);
        if (!o) return nullptr;
        // An owner is a top-level window: if the caller passes a child, the top-level window above
        // it becomes the owner.
        if (!o->desktop) ownerHandle = TopLevelOf(o)->self;
    }

    auto record = std::make_unique<Window>();
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);
    x = std::clamp(x, -32768, 32767 - width);
    y = std::clamp(y, -32768, 32767 - height);
    record->cls = cls;
    record->proc = cls->proc;
    record->style = style & ~DWORD(WS_VISIBLE);  // shown once WM_CREATE has run
    record->exStyle = exStyle;
    record->parent = parentHandle;
    record->owner = ownerHandle;
    record->rect = {x, y, x + width, y + height};
    record->client = ClientAreaFor(style, exStyle, (style & WS_CHILD) != 0, width, height);
    record->text = windowName ? windowName : "";
    // For a child the menu argument carries the control's number, cut to 16 bits, so 0x10005 is
    // stored as 5. A top-level window gets 0.
    record->id = (style & WS_CHILD) ? WORD(reinterpret_cast<uintptr_t>(menu)) : 0;
    record->instance = instance;
    record->extra.assign(size_t(cls->windowExtra), 0);
    // Ownership passes to the table here and record is empty afterwards, so the window is reached
    // again through its handle.
    uintptr_t value = s.windows.Add(std::move(record));
    if (!value) return nullptr;
    HWND h = ToHandle<HWND>(value);
    Window* w = Find(h);
    w->self = h;
    // The low word of the handle is its slot, which lets Find accept a handle cut to a WORD:
    // 0x30012 is found again from 0x0012.
    BySlot()[value & 0xFFFF] = h;
    ++cls->windows;

    if (parentHandle) {
        // Children are kept in creation order, the first on top: that order
        // is the order of keyboard navigation.
        Find(parentHandle)->children.push_back(h);
    } else {
        // BandTop gives 0 for a window in the topmost band and otherwise the first place behind
        // that band: with two topmost windows in front, an ordinary one goes in at index 2.
        s.zorder.insert(s.zorder.begin() + long(BandTop(w)), h);
        if (!MakeBacking(w)) {
            // No message has reached the window yet, so it is freed without destroy messages; this
            // also undoes the class count and the z-order entry.
            FreeWindow(h);
            return nullptr;
        }
        w->fresh = true;
        FillFromBelow(w);
    }

    // The fields follow the platform's order, height before width and y before x. The geometry is
    // the clamped one, and style still has WS_VISIBLE if the caller asked for it, although the
    // record does not.
    CREATESTRUCT cs = {param, instance, menu, parent, height, width, y, x, LONG(style),
                       windowName, className, exStyle};
    // The two messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. The look-up
    // between them skips WM_CREATE if the first handler destroyed the window.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        (Find(h) && SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    // Showing the window runs handlers too, so a handle is returned only if the window survived
    // them.
    return Find(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window) {
    State& s = Layer();
    Window* w = Find(window);
    if (!w || w->desktop || w->destroying) return FALSE;
    HWND h = w->self;
    if (!(w->style & WS_CHILD)) {
        // Owned windows are collected first because each DestroyWindow changes the z-order being
        // walked. They go before their owner.
        std::vector<HWND> owned;
        for (HWND o : s.zorder)
            if (Window* ow = Find(o); ow && ow->owner == h) owned.push_back(o);
        for (HWND o : owned) DestroyWindow(o);
        w = Find(h);
        // A handler of an owned window may already have destroyed this one, or begun to; the
        // caller's wish is then met.
        if (!w || w->destroying) return TRUE;
    }
    bool visible = IsVisibleChain(w);
    // The order matters: visibility is read first, the subtree is marked before code that may call
    // back, and the uncovered area is reported while the rectangle can still be read.
    MarkDestroying(w);
    OnWindowGone(h);
    w = Find(h);
    if (!w) return TRUE;
    if (visible) {
        if (w->style & WS_CHILD) {
            if (Window* p = Find(w->parent)) InvalidateBox(p, w->rect, true);
        } else {
            MarkShown(w);
        }
    }
    SendDestroy(h);
    return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }
BOOL IsWindowVisible(HWND window) {
    Window* w = Find(window);
    return w && IsVisibleChain(w);
}
BOOL IsWindowEnabled(HWND window) {
    Window* w = Find(window);
    // Only the window's own bit counts here: a child of a disabled parent still reports enabled,
    // whereas IsWindowVisible follows the parent chain.
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    State& s = Layer();
    Window* w = Find(window);
    if (!w) return FALSE;
    HWND h = w->self;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // The result is the earlier disabled state, not success. Enabling an enabled window returns
    // FALSE and sends no WM_ENABLE.
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~DWORD(WS_DISABLED);
    } else {
        w->style |= WS_DISABLED;
        // IsDescendant also holds for the window itself, so capture and focus are given up whether
        // the window or a child inside it has them.
        if (s.capture && IsDescendant(s.capture, h)) s.capture = nullptr;
        if (s.focus && IsDescendant(s.focus, h)) SetFocus(nullptr);
    }
    SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL ShowWindow(HWND window, int command) {
    State& s = Layer();
    Window* w = Find(window);
    if (!w || w->desktop) return FALSE;
    HWND h = w->self;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // "No activate" forms of the command: show-no-activate, minimised, show-NA.
    bool activate = show && command != SW_SHOWNOACTIVATE && command != 7 && command != SW_SHOWNA &&
                    command != 2 && command != 6;
    bool topLevel = !(w->style & WS_CHILD);
    if (show != was) {
        // Sent only on a real change, and before the style bit flips, so the handler still sees
        // the old state.
        SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = Find(h);
        if (!w) return was;
    }
    if (show && !was) {
        if (topLevel) AttachSurface(w);
        // A window that has not been shown since its creation is filled again, as what lies below
        // may have changed meanwhile. Clearing fresh makes later shows skip this.
        if (topLevel && w->fresh) FillFromBelow(w);
        w->fresh = false;
        w->style |= WS_VISIBLE;
        if (topLevel) {
            MarkShown(w);
            RedrawFrame(w);
            w = Find(h);
            if (!w) return was;
        }
        InvalidateAll(w);
    } else if (!show && was) {
        w->style &= ~DWORD(WS_VISIBLE);
        if (topLevel) {
            // The visible bit is already off at this point, and the surface is detached only after
            // the area has been marked.
            MarkShown(w);
            DetachSurface(w);
        } else if (Window* p = Find(w->parent)) {
            InvalidateBox(p, w->rect, true);
        }
        OnWindowGone(h);
    }
    w = Find(h);
    // Activation does not require a change of visibility: SW_SHOW on a visible but inactive
    // top-level window still activates it, unless it is disabled.
    if (w && topLevel && activate && s.active != h && IsVisibleChain(w) &&
        !(w->style & WS_DISABLED))
        Activate(h, true);
    return was;
}
// ===========================================================================
// Geometry
// ===========================================================================

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* w = Find(window);
    if (!w || !rect) return FALSE;
    *rect = RectOf(ClientBox(w));
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Window* w = Find(window);
    if (!w || !rect) return FALSE;
    *rect = RectOf(ScreenRectOf(w));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Find(window);
    if (!w || w->desktop) return FALSE;
    // The size and position limits are applied in MoveWindowRecord, which returns true even if a
    // handler destroys the window on the way.
    return MoveWindowRecord(w, x, y, width, height, repaint != 0, true) ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    Window* w = Find(window);
    if (!w || !point) return FALSE;
    Box r = ClientScreenRect(w);
    // The cast wraps to 16 bits where RectOf clamps: 32760 with an origin of 20 gives -32756.
    point->x = int16_t(point->x + r.left);
    point->y = int16_t(point->y + r.top);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    Window* w = Find(window);
    if (!w || !point) return FALSE;
    Box r = ClientScreenRect(w);
    // Subtracts the origin that ClientToScreen adds. The wrap cancels out as well: -32756 less 20
    // comes back as 32760.
    point->x = int16_t(point->x - r.left);
    point->y = int16_t(point->y - r.top);
    return TRUE;
}

// The sizes of the frame's parts, on the scale of a 640 x 480 display of
// the time, grown with the display's resolution (the icon pixel for pixel);
// everything drawn in nonclient.cpp follows them.
int GetSystemMetrics(int index) {
    const State& s = Layer();
    switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return Scaled(17);
    case SM_CYCAPTION: return Scaled(20);
    case SM_CXBORDER:
    case SM_CYBORDER: return Scaled(1);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return Scaled(4);
    case SM_CXFRAME:
    case SM_CYFRAME: return Scaled(4);
    case SM_CXICON:
    // Icons grow by the picture scale rather than by Scaled, so a scale of 2 gives 64.
    case SM_CYICON: return 32 * PictureScale();
    case SM_CYMENU: return Scaled(19);
    case SM_CXSIZE:
    case SM_CYSIZE: return Scaled(19);
    case SM_PENWINDOWS: return 0;
    default: return 0;
    }
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return FALSE;
    // The frame's sizes do not depend on the window's size: measure them on
    // a window large enough to hold any frame.
    const int kProbe = 1000;
    // The gaps between the probe's edges and its client area are the frame's thickness. If the
    // client area is 4, 24, 996, 996, a rectangle of 0, 0, 300, 200 becomes -4, -24, 304, 204.
    Box client = ClientAreaFor(style, exStyle, (style & WS_CHILD) != 0, kProbe, kProbe);
    Box r = BoxOf(*rect);
    r.left -= client.left;
    r.top -= client.top;
    r.right += kProbe - client.right;
    r.bottom += kProbe - client.bottom;
    *rect = RectOf(r);
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}
