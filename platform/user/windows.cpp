// Windows and classes: the class registry, creation and destruction, the
// parent/owner tree and z-order, geometry, visibility, enabling, window
// text and words, invalidation and painting, and DefWindowProc.
// Composition of the pixels lives in composition.cpp, the queue in
// messages.cpp, input, focus and the cursor in input.cpp.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/user/user_internal.h"
#include "platform/user/user_private.h"

namespace user::detail {

using platform::FromHandle;
using platform::ToHandle;

State& S() {
    static State state;
    return state;
}

// Window handles that the application squeezed into a WORD (GetWindowWord
// gives one) are found again through their slot, the handle's low word.
static std::vector<HWND>& BySlot() {
    static std::vector<HWND> slots(65536, nullptr);
    return slots;
}

Window* Find(HWND window) {
    uintptr_t v = FromHandle(window);
    if (v != 0 && v <= 0xFFFF) v = FromHandle(BySlot()[v]);
    return S().windows.Get(v);
}

Window* TopLevelOf(Window* w) {
    while (w && (w->style & WS_CHILD) && w->parent) w = Find(w->parent);
    return w;
}

bool IsDescendant(HWND window, HWND ancestor) {
    Window* w = Find(window);
    Window* a = Find(ancestor);
    if (!w || !a) return false;
    for (; w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
        if (w == a) return true;
    return false;
}

bool IsVisibleChain(Window* w) {
    for (; w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

bool IsEnabledChain(Window* w) {
    for (; w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
        if (w->style & WS_DISABLED) return false;
    return true;
}

Box ScreenRectOf(Window* w) {
    Box r = {0, 0, w->rect.Width(), w->rect.Height()};
    for (Window* cur = w; cur; cur = (cur->style & WS_CHILD) ? Find(cur->parent) : nullptr)
        r = Offset(r, cur->rect.left, cur->rect.top);
    return r;
}

void SurfaceGeometry(Window* w, int* originX, int* originY, Box* clip) {
    Box c = {0, 0, w->rect.Width(), w->rect.Height()};
    int ox = 0, oy = 0;
    Window* cur = w;
    while ((cur->style & WS_CHILD) && cur->parent) {
        Window* p = Find(cur->parent);
        if (!p) break;
        c = Intersect(Offset(c, cur->rect.left, cur->rect.top),
                      Box{0, 0, p->rect.Width(), p->rect.Height()});
        ox += cur->rect.left;
        oy += cur->rect.top;
        cur = p;
    }
    *clip = Intersect(c, Box{0, 0, cur->rect.Width(), cur->rect.Height()});
    *originX = ox;
    *originY = oy;
}

Box Intersect(const Box& a, const Box& b) {
    Box r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (r.Empty()) return Box{};
    return r;
}

Box Bound(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Box Offset(Box b, int dx, int dy) {
    b.left += dx;
    b.right += dx;
    b.top += dy;
    b.bottom += dy;
    return b;
}

RECT RectOf(const Box& b) {
    auto c = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return RECT{c(b.left), c(b.top), c(b.right), c(b.bottom)};
}

uint64_t Now() {
    const State& s = S();
    return s.backend ? s.backend->now_ms() : 0;
}

// --- z-order ------------------------------------------------------------

// A window owned by a topmost window shares its band, so that it can never
// fall behind its owner.
static bool InTopmostBand(Window* w) {
    for (int guard = 0; w && guard < 64; ++guard) {
        if (w->exStyle & WS_EX_TOPMOST) return true;
        w = Find(w->owner);
    }
    return false;
}

static size_t BandTop(Window* w) {
    if (InTopmostBand(w)) return 0;
    const State& s = S();
    size_t i = 0;
    while (i < s.zorder.size() && InTopmostBand(Find(s.zorder[i]))) ++i;
    return i;
}

static bool IsOwnedBy(Window* w, HWND owner) {
    for (int guard = 0; w && guard < 64; ++guard) {
        if (w->owner == owner) return true;
        w = Find(w->owner);
    }
    return false;
}

// Puts the window on top of its band, with the windows it owns (in their
// order) above it.
static void BringToTop(HWND window) {
    State& s = S();
    Window* w = Find(window);
    if (!w || (w->style & WS_CHILD)) return;
    std::vector<HWND> group;
    for (HWND h : s.zorder)
        if (h != w->self && IsOwnedBy(Find(h), w->self)) group.push_back(h);
    group.push_back(w->self);
    std::erase_if(s.zorder, [&](HWND h) {
        return std::find(group.begin(), group.end(), h) != group.end();
    });
    size_t at = BandTop(w);
    s.zorder.insert(s.zorder.begin() + long(at), group.begin(), group.end());
}

void BringWindowToTopInternal(HWND window) { BringToTop(window); }

// --- invalidation ---------------------------------------------------------

void InvalidateBox(Window* w, const Box& box, bool erase) {
    Box b = Intersect(box, Box{0, 0, w->rect.Width(), w->rect.Height()});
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

static void InvalidateAll(Window* w) {
    InvalidateBox(w, Box{0, 0, w->rect.Width(), w->rect.Height()}, true);
}

// --- destruction ------------------------------------------------------------

static void FreeWindow(HWND window) {
    State& s = S();
    Window* w = Find(window);
    if (!w) return;
    HWND h = w->self;
    KillTimersOf(h);
    PurgeMessagesOf(h);
    for (size_t i = 0; i < s.dcs.size();) {
        if (s.dcs[i].window == h) {
            DeleteDC(s.dcs[i].dc);
            s.dcs.erase(s.dcs.begin() + long(i));
        } else {
            ++i;
        }
    }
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
    if (w->cls) --w->cls->windows;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
    if (s.lastActive == h) s.lastActive = nullptr;
    if (s.capture == h) s.capture = nullptr;
    if (s.lastClick.window == h) s.lastClick = State::Click{};
    BySlot()[FromHandle(h) & 0xFFFF] = nullptr;
    s.windows.Remove(FromHandle(h));
}

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after them.
static void SendDestroy(HWND window) {
    SendMessage(window, WM_DESTROY, 0, 0);
    Window* w = Find(window);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) SendDestroy(c);
    SendMessage(window, WM_NCDESTROY, 0, 0);
    FreeWindow(window);
}

static void MarkDestroying(Window* w) {
    w->destroying = true;
    for (HWND c : w->children)
        if (Window* cw = Find(c)) MarkDestroying(cw);
}

void DropAllWindows() {
    State& s = S();
    for (DcRecord& r : s.dcs) DeleteDC(r.dc);
    s.dcs.clear();
    s.windows.ForEach([](uintptr_t, Window& w) {
        if (w.backing) DeleteObject(w.backing);
        w.backing = nullptr;
    });
    s.windows.Clear();
    std::fill(BySlot().begin(), BySlot().end(), nullptr);
    s.zorder.clear();
    s.desktopWindow = nullptr;
    s.focus = s.active = s.lastActive = s.capture = nullptr;
    s.appActive = false;
}

// --- classes ----------------------------------------------------------------

static Class* FindClass(const char* name) {
    if (!name) return nullptr;
    for (auto& c : S().classes)
        if (lstrcmpi(c->name.c_str(), name) == 0) return c.get();
    return nullptr;
}

// Procedures become 32-bit tokens for GetWindowLong: a pointer does not fit
// a LONG.  A token sign-extends to an address no code ever has.
static std::vector<WNDPROC>& ProcTokens() {
    static std::vector<WNDPROC> tokens;
    return tokens;
}
static constexpr uint32_t kProcTokenBase = 0xFFFF0000u;

static LONG TokenOf(WNDPROC proc) {
    auto& t = ProcTokens();
    auto it = std::find(t.begin(), t.end(), proc);
    size_t i = size_t(it - t.begin());
    if (it == t.end()) {
        if (t.size() >= 0xFFFF) return 0;
        t.push_back(proc);
    }
    return LONG(kProcTokenBase + uint32_t(i) + 1);
}

WNDPROC ProcOfToken(uintptr_t value) {
    uint32_t low = uint32_t(value);
    bool looksLikeToken = (value >> 32) == 0xFFFFFFFFu || (value >> 32) == 0;
    if (!looksLikeToken || low <= kProcTokenBase) return nullptr;
    size_t i = size_t(low - kProcTokenBase - 1);
    auto& t = ProcTokens();
    return i < t.size() ? t[i] : nullptr;
}

}  // namespace user::detail

using namespace user::detail;
using platform::FromHandle;
using platform::ToHandle;

// ===========================================================================
// Classes
// ===========================================================================

ATOM RegisterClass(const WNDCLASS* wc) {
    State& s = S();
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    if (FindClass(wc->lpszClassName)) return 0;
    if (wc->cbWndExtra < 0 || wc->cbWndExtra > 4096 || wc->cbClsExtra < 0) return 0;
    auto c = std::make_unique<Class>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->classExtra = wc->cbClsExtra;
    c->windowExtra = wc->cbWndExtra;
    c->atom = s.nextAtom++;
    if (s.nextAtom == 0) s.nextAtom = 0xC000;
    ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    State& s = S();
    Class* c = FindClass(className);
    if (!c || c->windows > 0) return FALSE;
    std::erase_if(s.classes, [&](const std::unique_ptr<Class>& p) { return p.get() == c; });
    return TRUE;
}

// ===========================================================================
// Creation and destruction
// ===========================================================================

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
    State& s = S();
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
    record->text = windowName ? windowName : "";
    record->id = (style & WS_CHILD) ? WORD(reinterpret_cast<uintptr_t>(menu)) : 0;
    record->instance = instance;
    record->extra.assign(size_t(cls->windowExtra), 0);
    uintptr_t value = s.windows.Add(std::move(record));
    if (!value) return nullptr;
    HWND h = ToHandle<HWND>(value);
    Window* w = Find(h);
    w->self = h;
    BySlot()[value & 0xFFFF] = h;
    ++cls->windows;

    if (parentHandle) {
        // Children are kept in creation order, the first on top: that order
        // is the order of keyboard navigation.
        Find(parentHandle)->children.push_back(h);
    } else {
        s.zorder.insert(s.zorder.begin() + long(BandTop(w)), h);
        if (!MakeBacking(w)) {
            FreeWindow(h);
            return nullptr;
        }
        w->fresh = true;
        FillFromBelow(w);
    }

    CREATESTRUCT cs = {param, instance, menu, parent, height, width, y, x, LONG(style),
                       windowName, className, exStyle};
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        (Find(h) && SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return Find(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window) {
    State& s = S();
    Window* w = Find(window);
    if (!w || w->desktop || w->destroying) return FALSE;
    HWND h = w->self;
    if (!(w->style & WS_CHILD)) {
        std::vector<HWND> owned;
        for (HWND o : s.zorder)
            if (Window* ow = Find(o); ow && ow->owner == h) owned.push_back(o);
        for (HWND o : owned) DestroyWindow(o);
        w = Find(h);
        if (!w || w->destroying) return TRUE;
    }
    bool visible = IsVisibleChain(w);
    MarkDestroying(w);
    OnWindowGone(h);
    w = Find(h);
    if (!w) return TRUE;
    if (visible) {
        if (w->style & WS_CHILD) {
            if (Window* p = Find(w->parent)) InvalidateBox(p, w->rect, true);
        } else {
            MarkScreen(w->rect);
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
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    State& s = S();
    Window* w = Find(window);
    if (!w) return FALSE;
    HWND h = w->self;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~DWORD(WS_DISABLED);
    } else {
        w->style |= WS_DISABLED;
        if (s.capture && IsDescendant(s.capture, h)) s.capture = nullptr;
        if (s.focus && IsDescendant(s.focus, h)) SetFocus(nullptr);
    }
    SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL ShowWindow(HWND window, int command) {
    State& s = S();
    Window* w = Find(window);
    if (!w || w->desktop) return FALSE;
    HWND h = w->self;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // "No activate" forms of the command: show-no-activate, minimised, show-NA.
    bool activate = show && command != 4 && command != 7 && command != 8 && command != 2 &&
                    command != 6;
    bool topLevel = !(w->style & WS_CHILD);
    if (show != was) {
        SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = Find(h);
        if (!w) return was;
    }
    if (show && !was) {
        if (topLevel && w->fresh) FillFromBelow(w);
        w->fresh = false;
        w->style |= WS_VISIBLE;
        if (topLevel) MarkScreen(w->rect);
        InvalidateAll(w);
    } else if (!show && was) {
        w->style &= ~DWORD(WS_VISIBLE);
        if (topLevel) {
            MarkScreen(w->rect);
        } else if (Window* p = Find(w->parent)) {
            InvalidateBox(p, w->rect, true);
        }
        OnWindowGone(h);
    }
    w = Find(h);
    if (w && topLevel && activate && s.active != h && IsVisibleChain(w) &&
        !(w->style & WS_DISABLED))
        Activate(h, true);
    return was;
}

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
// Geometry
// ===========================================================================

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* w = Find(window);
    if (!w || !rect) return FALSE;
    *rect = RectOf(Box{0, 0, w->rect.Width(), w->rect.Height()});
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
    HWND h = w->self;
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);
    x = std::clamp(x, -32768, 32767 - width);
    y = std::clamp(y, -32768, 32767 - height);
    Box old = w->rect;
    Box now = {x, y, x + width, y + height};
    bool moved = old.left != x || old.top != y;
    bool sized = old.Width() != width || old.Height() != height;
    if (!moved && !sized) {
        if (repaint) InvalidateAll(w);
        return TRUE;
    }
    bool visible = (w->style & WS_VISIBLE) != 0;
    if (!(w->style & WS_CHILD)) {
        if (visible) MarkScreen(old);
        w->rect = now;
        if (sized) ResizeBacking(w, old.Width(), old.Height());
        if (visible) MarkScreen(now);
        if (sized && (repaint || (w->cls->style & (CS_HREDRAW | CS_VREDRAW)))) InvalidateAll(w);
    } else {
        w->rect = now;
        if (repaint && visible) {
            if (Window* p = Find(w->parent)) {
                InvalidateBox(p, old, true);
                InvalidateBox(p, now, true);
            }
        }
    }
    if (moved) SendMessage(h, WM_MOVE, 0, MAKELPARAM(x, y));
    if (sized && Find(h)) SendMessage(h, WM_SIZE, 0, MAKELPARAM(width, height));
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    Window* w = Find(window);
    if (!w || !point) return FALSE;
    Box r = ScreenRectOf(w);
    point->x = int16_t(point->x + r.left);
    point->y = int16_t(point->y + r.top);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    Window* w = Find(window);
    if (!w || !point) return FALSE;
    Box r = ScreenRectOf(w);
    point->x = int16_t(point->x - r.left);
    point->y = int16_t(point->y - r.top);
    return TRUE;
}

int GetSystemMetrics(int index) {
    const State& s = S();
    switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_PENWINDOWS: return 0;
    default: return 0;
    }
}

// ===========================================================================
// Relations
// ===========================================================================

HWND GetDesktopWindow() { return S().desktopWindow; }

HWND GetParent(HWND window) {
    Window* w = Find(window);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND window, UINT relation) {
    State& s = S();
    Window* w = Find(window);
    if (!w) return nullptr;
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
    if (relation == GW_CHILD) {
        if (w->desktop) return s.zorder.empty() ? nullptr : s.zorder.front();
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (w->desktop) return nullptr;
    const std::vector<HWND>* siblings = &s.zorder;
    if (w->style & WS_CHILD) {
        Window* p = Find(w->parent);
        if (!p) return nullptr;
        siblings = &p->children;
    }
    if (siblings->empty()) return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), w->self);
    switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT:
        return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

// ===========================================================================
// Words and text
// ===========================================================================

LONG GetWindowLong(HWND window, int index) {
    Window* w = Find(window);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWL_WNDPROC: return TokenOf(w->proc);
    default:
        if (index >= 0 && size_t(index) + 4 <= w->extra.size()) {
            LONG v;
            std::memcpy(&v, w->extra.data() + index, 4);
            return v;
        }
        return 0;
    }
}

LONG SetWindowLong(HWND window, int index, LONG value) {
    Window* w = Find(window);
    if (!w) return 0;
    LONG old = GetWindowLong(window, index);
    switch (index) {
    case GWL_STYLE: w->style = DWORD(value); break;
    case GWL_EXSTYLE: w->exStyle = DWORD(value); break;
    case GWL_WNDPROC: {
        WNDPROC proc = ProcOfToken(uintptr_t(intptr_t(value)));
        if (!proc) return 0;
        w->proc = proc;
        break;
    }
    default:
        if (index >= 0 && size_t(index) + 4 <= w->extra.size())
            std::memcpy(w->extra.data() + index, &value, 4);
        else
            return 0;
    }
    return old;
}

WORD GetWindowWord(HWND window, int index) {
    Window* w = Find(window);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return WORD(FromHandle(w->instance));
    case GWW_HWNDPARENT:
        return WORD(FromHandle((w->style & WS_CHILD) ? w->parent : w->owner));
    case GWW_ID: return w->id;
    default:
        if (index >= 0 && size_t(index) + 2 <= w->extra.size()) {
            WORD v;
            std::memcpy(&v, w->extra.data() + index, 2);
            return v;
        }
        return 0;
    }
}

BOOL SetWindowText(HWND window, const char* text) {
    if (!Find(window)) return FALSE;
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND window, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!Find(window)) return 0;
    return int(SendMessage(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

// ===========================================================================
// Invalidation and painting
// ===========================================================================

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        // No window: every window is to be painted again, as after a
        // change of the whole display.
        for (HWND h : S().zorder)
            if (Window* top = Find(h)) InvalidateAll(top);
        return S().initialised ? TRUE : FALSE;
    }
    Window* w = Find(window);
    if (!w) return FALSE;
    Box b = rect ? BoxOf(*rect) : Box{0, 0, w->rect.Width(), w->rect.Height()};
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

// ===========================================================================
// Default processing
// ===========================================================================

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w) return 0;
    HWND h = w->self;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && ((lParam & (LPARAM(1) << 29)) || S().keyDown[VK_MENU]))
            SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR: {
        // The parent may decide first; a window sets the cursor only for
        // itself, so that a child under the cursor gets its own.
        if ((w->style & WS_CHILD) && w->parent &&
            SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        w = Find(h);
        if (!w) return FALSE;
        HWND under = reinterpret_cast<HWND>(wParam);
        if (under && Find(under) != w) return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (w->cls->background) {
            RECT r = RectOf(Box{0, 0, w->rect.Width(), w->rect.Height()});
            FillRect(reinterpret_cast<HDC>(wParam), &r, w->cls->background);
        }
        return 1;
    }
    case WM_NCACTIVATE: return TRUE;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        int size = int(wParam);
        if (!buffer || size <= 0) return 0;
        int n = std::min(int(w->text.size()), size - 1);
        std::memcpy(buffer, w->text.data(), size_t(n));
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC real = ProcOfToken(reinterpret_cast<uintptr_t>(proc));
    if (!real) real = proc;
    if (!real) return 0;
    return real(window, message, wParam, lParam);
}

UserLiveCounts GetUserLiveCounts() {
    const State& s = S();
    UserLiveCounts c;
    c.windows = s.windows.Live() - (s.desktopWindow ? 1 : 0);
    c.timers = int(s.timers.size());
    c.classes = int(s.classes.size());
    return c;
}

namespace user::detail {

// The desktop window stands for the screen: it covers it, draws on the
// desktop picture and is never destroyed by the application.
void MakeDesktopWindow() {
    State& s = S();
    static Class desktopClass = [] {
        Class c;
        c.name = "#desktop";
        c.proc = DefWindowProc;
        return c;
    }();
    auto record = std::make_unique<Window>();
    record->cls = &desktopClass;
    record->proc = DefWindowProc;
    record->style = WS_VISIBLE | WS_POPUP;
    record->rect = {0, 0, s.width, s.height};
    record->desktop = true;
    uintptr_t value = s.windows.Add(std::move(record));
    s.desktopWindow = ToHandle<HWND>(value);
    Find(s.desktopWindow)->self = s.desktopWindow;
    BySlot()[value & 0xFFFF] = s.desktopWindow;
}

}  // namespace user::detail
