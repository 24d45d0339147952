// Window records and look-ups: the layer's state, handles to records
// (a handle squeezed into a WORD included), the parent chain, z-order,
// relations, window words and text, and procedure tokens.  Classes are in
// window_classes.cpp, creation, destruction and geometry in
// window_lifecycle.cpp, painting in painting.cpp, DefWindowProc in
// def_window_proc.cpp, the desktop window in desktop.cpp, the layer's
// start and end in layer.cpp.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

using platform::FromHandle;
using platform::ToHandle;

State& Layer() {
    static State state;
    return state;
}

// Window handles that the application squeezed into a WORD (GetWindowWord
// gives one) are found again through their slot, the handle's low word.
std::vector<HWND>& BySlot() {
    static std::vector<HWND> slots(65536, nullptr);
    return slots;
}

Window* Find(HWND window) {
    uintptr_t v = FromHandle(window);
    if (v != 0 && v <= 0xFFFF) v = FromHandle(BySlot()[v]);
    return Layer().windows.Get(v);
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

// A child's rectangle is in its parent's client area; the parent's client
// area is inside the parent's frame.
Box ScreenRectOf(Window* w) {
    Box r = SizeBox(w->rect.Width(), w->rect.Height());
    for (Window* cur = w; cur; ) {
        r = Offset(r, cur->rect.left, cur->rect.top);
        Window* p = (cur->style & WS_CHILD) ? Find(cur->parent) : nullptr;
        if (p) r = Offset(r, p->client.left, p->client.top);
        cur = p;
    }
    return r;
}

Box ClientScreenRect(Window* w) {
    Box r = ScreenRectOf(w);
    return Offset(ClientBox(w), r.left + w->client.left, r.top + w->client.top);
}

void SurfaceGeometry(Window* w, int* originX, int* originY, Box* clip) {
    // Walk up to the top-level window, keeping the window's client area in
    // each ancestor's client coordinates, clipped by that client area.
    Box c = ClientBox(w);
    int ox = 0, oy = 0;
    Window* cur = w;
    while ((cur->style & WS_CHILD) && cur->parent) {
        Window* p = Find(cur->parent);
        if (!p) break;
        int dx = cur->rect.left + cur->client.left, dy = cur->rect.top + cur->client.top;
        c = Intersect(Offset(c, dx, dy), ClientBox(p));
        ox += dx;
        oy += dy;
        cur = p;
    }
    // cur is the top-level window: its client area sits inside its frame.
    c = Intersect(c, ClientBox(cur));
    *clip = Offset(c, cur->client.left, cur->client.top);
    *originX = ox + cur->client.left;
    *originY = oy + cur->client.top;
}

RECT RectOf(const Box& b) {
    auto c = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return RECT{c(b.left), c(b.top), c(b.right), c(b.bottom)};
}

uint64_t Now() {
    const State& s = Layer();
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

size_t BandTop(Window* w) {
    if (InTopmostBand(w)) return 0;
    const State& s = Layer();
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
    State& s = Layer();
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
// --- procedure tokens ------------------------------------------------------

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
// Relations
// ===========================================================================

HWND GetDesktopWindow() { return Layer().desktopWindow; }

HWND GetParent(HWND window) {
    Window* w = Find(window);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND window, UINT relation) {
    State& s = Layer();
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
UserLiveCounts GetUserLiveCounts() {
    const State& s = Layer();
    UserLiveCounts c;
    c.windows = s.windows.Live() - (s.desktopWindow ? 1 : 0);
    c.timers = int(s.timers.size());
    c.classes = int(std::count_if(s.classes.begin(), s.classes.end(),
                                  [](const std::unique_ptr<Class>& k) { return !k->system; }));
    return c;
}
