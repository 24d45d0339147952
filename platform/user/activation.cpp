// Activation and the keyboard focus: which window is active and which has
// the focus, moved with their messages (WM_NCACTIVATE, WM_ACTIVATE,
// WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS) by the application's calls,
// by a window going away, and by the display: a surface getting the focus
// activates its window (or, for the owner of a modal dialog, the dialog);
// the application losing it deactivates the active window.  A pop-up that
// works for its owner (a list, a menu) never takes the activation.
#include "platform/user/user_state.h"

namespace user::detail {

bool ActivatesOnClick(const Window* w) {
    // A border alone does not make a frame; a caption or a dialog frame does.
    bool framed = (w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME);
    return framed || !w->owner;
}

void Activate(HWND window, bool) {
    State& s = Layer();
    Window* w = Find(window);
    if (!w) return;
    HWND h = w->self;
    HWND old = s.active;
    if (old == h && s.appActive) return;
    if (old && old != h && Find(old)) {
        // A window that answers 0 to its deactivation stays active (a
        // password dialog, the saver while no password is asked for), as
        // long as it is still shown and not going away.
        bool mayRefuse = !Find(old)->destroying && (Find(old)->style & WS_VISIBLE);
        if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0) && mayRefuse && Find(old)) return;
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
    }
    if (!Find(h)) return;
    s.active = h;
    s.lastActive = h;
    BringWindowToTopInternal(h);
    RaiseSurfaceOf(w);
    if (!s.appActive) {
        s.appActive = true;
        SendMessage(h, WM_ACTIVATEAPP, TRUE, 0);
    }
    SendMessage(h, WM_NCACTIVATE, TRUE, 0);
    SendMessage(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old == h ? nullptr : old));
    // A procedure that put the focus on one of its children keeps it there.
    if (s.active == h && Find(h) && !(s.focus && IsDescendant(s.focus, h))) SetFocus(h);
}

static bool CanActivate(Window* w, HWND leaving) {
    return w && !w->desktop && !w->destroying && (w->style & WS_VISIBLE) &&
           !(w->style & WS_DISABLED) && !(w->style & WS_CHILD) && w->self != leaving;
}

void ChooseNewActive(HWND leaving) {
    State& s = Layer();
    Window* gone = Find(leaving);
    Window* next = nullptr;
    if (gone && CanActivate(Find(gone->owner), leaving)) next = Find(gone->owner);
    for (size_t i = 0; !next && i < s.zorder.size(); ++i)
        if (Window* w = Find(s.zorder[i]); CanActivate(w, leaving)) next = w;
    if (next) {
        HWND n = next->self;
        s.active = nullptr;  // the window leaving gets no deactivation
        s.appActive = true;
        Activate(n, false);
    } else {
        s.active = nullptr;
        s.lastActive = nullptr;
        s.appActive = false;
    }
}

void OnWindowGone(HWND window) {
    State& s = Layer();
    Window* w = Find(window);
    if (!w) return;
    HWND h = w->self;
    if (s.capture && IsDescendant(s.capture, h)) s.capture = nullptr;
    if (s.focus && IsDescendant(s.focus, h)) {
        HWND old = s.focus;
        s.focus = nullptr;
        if (!w->destroying) SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    w = Find(h);
    if (w && s.active == h) ChooseNewActive(h);
    if (s.lastActive == h) s.lastActive = nullptr;
}

// The application as a whole lost the input focus.
static void DeactivateApp() {
    State& s = Layer();
    HWND h = s.active;
    if (!s.appActive) return;
    s.appActive = false;
    if (h && Find(h)) {
        SendMessage(h, WM_NCACTIVATE, FALSE, 0);
        SendMessage(h, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessage(h, WM_ACTIVATEAPP, FALSE, 0);
    }
    s.lastActive = h;
    s.active = nullptr;
    if (s.focus) {
        HWND old = s.focus;
        s.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
}

// The window to activate when a surface gets the focus: its window, or
// where that is disabled (the owner of a modal dialog) the window last
// active, or the first that can be.
static Window* ActivationFor(backend::SurfaceId surface) {
    State& s = Layer();
    Window* w = WindowOfSurface(surface);
    if (w && w->composed) w = nullptr;  // the full-screen surface: as before
    if (CanActivate(w, nullptr)) return w;
    Window* last = Find(s.lastActive);
    if (CanActivate(last, nullptr)) return last;
    for (HWND h : s.zorder)
        if (Window* c = Find(h); CanActivate(c, nullptr)) return c;
    return nullptr;
}

void BringUpInstead(backend::SurfaceId surface) {
    State& s = Layer();
    Window* w = WindowOfSurface(surface);
    Window* target = ActivationFor(surface);
    if (!w || w->composed || !target || target == w) return;
    if (s.active == target->self && s.appActive)
        RaiseSurfaceOf(target);
    else
        Activate(target->self, true);
}

void OnFocusGained(backend::SurfaceId surface) {
    State& s = Layer();
    // A pop-up of ours (a list, a menu) taking the display's focus works for
    // the window that opened it, which stays active.
    Window* shown = WindowOfSurface(surface);
    if (shown && !shown->composed && !ActivatesOnClick(shown)) {
        if (!s.appActive) {
            Window* owner = Find(shown->owner);
            if (owner && CanActivate(TopLevelOf(owner), nullptr)) Activate(TopLevelOf(owner)->self, true);
        }
        return;
    }
    Window* target = ActivationFor(surface);
    if (!target) return;
    // The display gave the focus to a window that cannot take it (the
    // owner of a modal dialog): the window that can comes to the front and
    // takes it, and the owner does not stay over it.
    if (Window* w = WindowOfSurface(surface); w && !w->composed && w != target) {
        BringUpInstead(surface);
        return;
    }
    if (s.appActive) {
        // Focus moving between our own surfaces: an activation the layer
        // made itself is only confirmed; one the user made is followed.
        Window* w = WindowOfSurface(surface);
        if (!w || w->composed || s.active == target->self) return;
        if (Window* active = Find(s.active); active && IsDescendant(active->self, w->self)) return;
        Activate(target->self, false);
        return;
    }
    Activate(target->self, true);
}

void OnFocusLost(backend::SurfaceId surface) {
    State& s = Layer();
    if (!s.appActive) return;
    if (surface) {
        // A surface losing the focus after the layer activated another of
        // its windows says nothing new.
        Window* active = Find(s.active);
        Window* w = WindowOfSurface(surface);
        bool popup = w && !w->composed && !ActivatesOnClick(w);
        if (active && w && !w->composed && TopLevelOf(active) != w && !popup) return;
        // The focus going straight to another of our surfaces keeps the
        // application active.
        backend::Event next;
        bool have = false;
        if (!s.lookahead.empty()) {
            next = s.lookahead.front();
            have = true;
        } else if (s.backend->wait_event(Now(), &next)) {
            s.lookahead.push_back(next);
            have = true;
        }
        if (have && next.kind == backend::EventKind::FocusGained && next.surface &&
            next.surface != surface && WindowOfSurface(next.surface)) {
            s.lookahead.pop_front();
            OnFocusGained(next.surface);
            return;
        }
    }
    DeactivateApp();
}

}  // namespace user::detail

using namespace user::detail;

HWND SetFocus(HWND window) {
    State& s = Layer();
    HWND old = s.focus;
    if (!window) {
        if (old) {
            s.focus = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = Find(window);
    if (!w || w->desktop || !IsEnabledChain(w)) return nullptr;
    HWND h = w->self;
    Window* top = TopLevelOf(w);
    if (top && s.active != top->self) {
        Activate(top->self, true);
        old = s.focus;
    }
    if (!Find(h) || old == h) return old;
    s.focus = h;
    if (old && Find(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    if (s.focus == h && Find(h)) SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return Layer().focus; }

HWND SetActiveWindow(HWND window) {
    State& s = Layer();
    Window* w = Find(window);
    if (!w || w->desktop || (w->style & WS_CHILD)) return nullptr;
    HWND old = s.active;
    Activate(w->self, true);
    return old;
}

HWND GetActiveWindow() { return Layer().active; }
