// Input, focus and activation: backend events become keyboard and mouse
// messages for the focus window or the window under the cursor (its frame
// getting the non-client messages); events name their surface, whose
// local coordinates become the screen's here; focus and activation move
// with their messages, a surface's focus with the activation of its
// window; a surface's close button is that window's Close.  The cursor's
// position and shape are tracked here and shown by the backend.
#include <algorithm>
#include <cstdlib>

#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

static constexpr uint64_t kDoubleClickMs = 500;
static constexpr int kDoubleClickPixels = 4;
static constexpr uintptr_t kArrowCursor = (uintptr_t(platform::kTagCursor) << 24) | 32512;

static void Queue(const MSG& m, char ch = 0, bool hasChar = false) {
    QueuedInput q;
    q.msg = m;
    q.ch = ch;
    q.hasChar = hasChar;
    Layer().input.push_back(q);
}

void ResetInput() {
    State& s = Layer();
    std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
    std::fill(std::begin(s.buttonDown), std::end(s.buttonDown), false);
    s.cursorX = s.width / 2;
    s.cursorY = s.height / 2;
    s.pointerReported = false;
    s.lastClick = State::Click{};
    s.lastKey = QueuedInput{};
    s.cursor = platform::ToHandle<HCURSOR>(kArrowCursor);
    s.showCount = 0;
    s.cursorShownToBackend = true;
    s.messageTime = 0;
    s.quitPending = false;
    s.quitCode = 0;
}

// --- keyboard -------------------------------------------------------------

// Keys go to the focus window, or to the active window when nothing has
// the focus; a disabled window gets nothing.
static HWND KeyTarget() {
    State& s = Layer();
    Window* w = Find(s.focus ? s.focus : s.active);
    if (!w || !IsEnabledChain(w)) return nullptr;
    return w->self;
}

static void OnKey(const backend::Event& e, bool down) {
    State& s = Layer();
    if (e.vk <= 0 || e.vk > 255) return;
    bool repeat = down && (e.repeat || s.keyDown[e.vk]);
    s.keyDown[e.vk] = down;
    char ch = 0;
    bool hasChar = false;
    if (down) {
        // The character a key makes arrives as a text event right after it.
        backend::Event next;
        if (s.lookahead.empty() && s.backend->wait_event(Now(), &next)) {
            if (next.kind == backend::EventKind::Text) {
                ch = next.text;
                hasChar = true;
            } else {
                s.lookahead.push_back(next);
            }
        }
    }
    HWND target = KeyTarget();
    if (!target) return;
    bool alt = s.keyDown[VK_MENU];
    bool sys = alt || e.vk == VK_MENU;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    uint32_t lParam = 1;
    if (alt) lParam |= 1u << 29;
    if (repeat || !down) lParam |= 1u << 30;  // the key was down before
    if (!down) lParam |= 1u << 31;
    Queue(MakeMsg(target, message, WPARAM(e.vk), LPARAM(int32_t(lParam))), ch, hasChar);
}

static void OnText(const backend::Event& e) {
    // Text that follows no key (an input method's) still reaches the window.
    HWND target = KeyTarget();
    if (!target || !e.text) return;
    bool alt = Layer().keyDown[VK_MENU];
    Queue(MakeMsg(target, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(uint8_t(e.text)),
                   LPARAM(alt ? (1 | (1 << 29)) : 1)));
}

// --- mouse ----------------------------------------------------------------

// The deepest visible child under a point of w's client area.  A control
// of the platform's classes that answers WM_NCHITTEST with -1 (transparent:
// a group box, a label) lets the mouse through to the windows below it.
static HWND ChildAt(Window* w, int x, int y) {
    for (HWND c : w->children) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        if (cw->rect.Contains(x, y)) {
            if (cw->cls->system && SendMessage(c, WM_NCHITTEST, 0, 0) == -1) continue;
            cw = Find(c);
            if (!cw) return w->self;
            return ChildAt(cw, x - cw->rect.left - cw->client.left,
                           y - cw->rect.top - cw->client.top);
        }
    }
    return w->self;
}

// The top-level window under a screen point: among the composed windows
// on the full-screen surface, or among all where there is none.
static Window* TopLevelAt(int x, int y, bool composedOnly) {
    for (HWND h : Layer().zorder) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || (composedOnly && !w->composed)) continue;
        if (w->rect.Contains(x, y)) return w;
    }
    return nullptr;
}

// Which part of a top-level window the point is on: frameless windows are
// all client area, framed ones are asked.
static LRESULT HitOf(Window* top, int x, int y) {
    if (top->client.left == 0 && top->client.top == 0 && top->client.Width() == top->rect.Width() &&
        top->client.Height() == top->rect.Height())
        return top->rect.Contains(x, y) ? HTCLIENT : HTNOWHERE;
    return SendMessage(top->self, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

static WPARAM MouseKeys() {
    const State& s = Layer();
    WPARAM k = 0;
    if (s.buttonDown[0]) k |= MK_LBUTTON;
    if (s.buttonDown[1]) k |= MK_RBUTTON;
    if (s.buttonDown[2]) k |= MK_MBUTTON;
    if (s.keyDown[VK_SHIFT]) k |= MK_SHIFT;
    if (s.keyDown[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

// A bare popup owned by another window (a list, a menu) works for that
// window and does not take the activation from it.
static bool ActivatesOnClick(const Window* w) {
    // A border alone does not make a frame; a caption or a dialog frame does.
    bool framed = (w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME);
    return framed || !w->owner;
}

// Activates, or brings to the front, the window that works in place of
// the one on surface when that cannot be active (a modal dialog in place
// of its disabled owner).
static void BringUpInstead(backend::SurfaceId surface);

// Sends WM_SETCURSOR and queues the mouse message for the window under the
// cursor (or the capture window); on the frame, the non-client message for
// the top-level window.  button < 0: a move.  on: the window whose surface
// the event came from, when it has a surface of its own.
static void RouteMouse(bool moved, int button, bool down, Window* on = nullptr) {
    State& s = Layer();
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    if (s.capture) {
        target = s.capture;
    } else {
        Window* top = on ? on : TopLevelAt(s.cursorX, s.cursorY, s.fullScreenSurface != 0);
        if (top) {
            HWND topHandle = top->self;
            hit = HitOf(top, s.cursorX, s.cursorY);
            top = Find(topHandle);
            if (!top) return;
            if (hit == HTCLIENT) {
                Box c = ClientScreenRect(top);
                target = ChildAt(top, s.cursorX - c.left, s.cursorY - c.top);
            } else if (hit != HTNOWHERE) {
                target = topHandle;
            }
        }
    }
    Window* w = Find(target);
    if (w && button >= 0 && down && !IsEnabledChain(w)) {
        // A press on a window disabled by its modal dialog brings that
        // dialog up instead.
        if (Window* top = TopLevelOf(w); top && !top->composed) BringUpInstead(top->surface);
        return;
    }
    if (!w || !IsEnabledChain(w)) return;
    static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    if (hit != HTCLIENT) {
        // The frame: a move, and the left button, become non-client messages.
        LPARAM at = MAKELPARAM(s.cursorX, s.cursorY);
        if (button == 0 && down) {
            Window* top = TopLevelOf(w);
            if (top && s.active != top->self && ActivatesOnClick(top)) Activate(top->self, true);
        }
        if (!Find(target)) return;
        if (moved) Queue(MakeMsg(target, WM_NCMOUSEMOVE, WPARAM(hit), at));
        if (button == 0) Queue(MakeMsg(target, down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, WPARAM(hit), at));
        return;
    }
    UINT buttonMessage = 0;
    if (button >= 0) {
        buttonMessage = down ? kDown[button] : kUp[button];
        if (down) {
            State::Click& last = s.lastClick;
            uint64_t now = Now();
            bool isDouble = (w->cls->style & CS_DBLCLKS) && last.window == target &&
                            last.button == button && now - last.time <= kDoubleClickMs &&
                            std::abs(s.cursorX - last.x) <= kDoubleClickPixels &&
                            std::abs(s.cursorY - last.y) <= kDoubleClickPixels;
            if (isDouble) {
                buttonMessage = kDouble[button];
                last = State::Click{};  // a third press starts a new pair
            } else {
                last = State::Click{target, button, now, s.cursorX, s.cursorY};
            }
            // A press in an inactive window activates it first.
            Window* top = TopLevelOf(w);
            if (top && s.active != top->self && !s.capture && ActivatesOnClick(top) &&
                !(top->style & WS_DISABLED)) {
                Activate(top->self, true);
                if (!Find(target)) return;
            }
        }
    }
    UINT first = moved ? WM_MOUSEMOVE : buttonMessage;
    if (!first) return;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELONG(1, first));
    w = Find(target);
    if (!w) return;
    Box r = ClientScreenRect(w);
    LPARAM where = MAKELPARAM(s.cursorX - r.left, s.cursorY - r.top);
    if (moved) Queue(MakeMsg(target, WM_MOUSEMOVE, MouseKeys(), where));
    if (buttonMessage) Queue(MakeMsg(target, buttonMessage, MouseKeys(), where));
}

// The window of an event's own surface (not the full-screen one, whose
// windows are found by position), and the event's point on the screen.
static Window* EventWindow(const backend::Event& e, int* x, int* y) {
    *x = e.x;
    *y = e.y;
    if (!e.surface) return nullptr;
    SurfaceToScreen(e.surface, x, y);
    Window* w = WindowOfSurface(e.surface);
    return (w && !w->composed) ? w : nullptr;
}

static void MouseMoved(int x, int y, bool fromBackend, Window* on) {
    State& s = Layer();
    x = std::clamp(x, 0, std::max(0, s.width - 1));
    y = std::clamp(y, 0, std::max(0, s.height - 1));
    bool moved = x != s.cursorX || y != s.cursorY;
    // The backend's first report of the pointer goes to the window under it
    // even when it finds the pointer where the layer assumed it (the screen's
    // centre): that window then sets its cursor, and learns where the
    // pointer really is, before the user moves it.
    bool first = fromBackend && !s.pointerReported;
    if (fromBackend) s.pointerReported = true;
    s.cursorX = x;
    s.cursorY = y;
    if (moved || first) RouteMouse(true, -1, false, on);
}

void MouseMovedTo(int x, int y, bool fromBackend) { MouseMoved(x, y, fromBackend, nullptr); }

static void OnMouseMove(const backend::Event& e) {
    int x, y;
    Window* on = EventWindow(e, &x, &y);
    MouseMoved(x, y, true, on);
}

static void OnButton(const backend::Event& e, bool down) {
    State& s = Layer();
    if (e.button < 0 || e.button > 2) return;
    int x, y;
    Window* on = EventWindow(e, &x, &y);
    x = std::clamp(x, 0, std::max(0, s.width - 1));
    y = std::clamp(y, 0, std::max(0, s.height - 1));
    bool moved = x != s.cursorX || y != s.cursorY;
    s.cursorX = x;
    s.cursorY = y;
    s.buttonDown[e.button] = down;
    RouteMouse(moved, e.button, down, on);
}

// --- focus and activation ---------------------------------------------------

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

static void BringUpInstead(backend::SurfaceId surface) {
    State& s = Layer();
    Window* w = WindowOfSurface(surface);
    Window* target = ActivationFor(surface);
    if (!w || w->composed || !target || target == w) return;
    if (s.active == target->self && s.appActive)
        RaiseSurfaceOf(target);
    else
        Activate(target->self, true);
}

static void OnFocusGained(backend::SurfaceId surface) {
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

static void OnFocusLost(backend::SurfaceId surface) {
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

static void OnCloseRequest(backend::SurfaceId surface) {
    Window* w = WindowOfSurface(surface);
    if (!w) return;
    if (w->composed && Layer().fullScreenWindow) w = Find(Layer().fullScreenWindow);
    if (!w || (w->style & WS_DISABLED) || !CloseAllowed(w->self)) return;
    PostMessage(w->self, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The desktop moved a surface: the window follows, the surface stays.
static void OnMoved(const backend::Event& e) {
    Window* w = WindowOfSurface(e.surface);
    if (!w || w->composed) return;
    int x = e.x, y = e.y;
    if (!w->presentsFrame) {
        x -= w->client.left;
        y -= w->client.top;
    }
    MoveWindowRecord(w, x, y, w->rect.Width(), w->rect.Height(), false, false);
}

static void OnExposed(backend::SurfaceId surface) {
    Window* w = WindowOfSurface(surface);
    if (!w) return;
    if (w->composed) {
        MarkScreen(SizeBox(Layer().width, Layer().height));
    } else {
        w->surfaceShown = false;  // presented whole again
    }
}

// --- the events -------------------------------------------------------------

// The program is asked to end: every top-level window is asked to close,
// as its Close would, and then the program to quit.  The quit comes after
// the closes (posted messages go first), so that a window that closes
// does its work first; it ends whatever loop is running then (a modal
// dialog's, a menu's, a keyboard move's), and each loop passes it on to
// the loop outside it, so that a window that stays open against Close, or
// a loop that waits for its own key, never holds the program.
static void OnTerminate() {
    State& s = Layer();
    std::vector<HWND> windows = s.zorder;
    for (HWND h : windows) PostMessage(h, WM_CLOSE, 0, 0);
    PostQuitMessage(0);
}

void HandleEvent(const backend::Event& e) {
    using backend::EventKind;
    switch (e.kind) {
    case EventKind::KeyDown: OnKey(e, true); break;
    case EventKind::KeyUp: OnKey(e, false); break;
    case EventKind::Text: OnText(e); break;
    case EventKind::MouseMove: OnMouseMove(e); break;
    case EventKind::ButtonDown: OnButton(e, true); break;
    case EventKind::ButtonUp: OnButton(e, false); break;
    case EventKind::FocusLost: OnFocusLost(e.surface); break;
    case EventKind::FocusGained: OnFocusGained(e.surface); break;
    case EventKind::CloseRequest: OnCloseRequest(e.surface); break;
    case EventKind::Moved: OnMoved(e); break;
    case EventKind::Resized:
    case EventKind::Exposed: OnExposed(e.surface); break;
    case EventKind::DisplayLost:
        // Nothing can be shown any more; the windows still close the normal
        // way, in memory.
        Layer().displayLost = true;
        OnTerminate();
        break;
    case EventKind::Terminate: OnTerminate(); break;
    case EventKind::None: break;
    }
}

bool SetCursorVisible() {
    State& s = Layer();
    bool want = s.cursor != nullptr && s.showCount >= 0;
    if (s.initialised && want != s.cursorShownToBackend && s.backend->show_cursor) {
        s.backend->show_cursor(want);
        s.cursorShownToBackend = want;
    }
    return want;
}

}  // namespace user::detail

using namespace user::detail;

namespace user {
bool IsKeyDown(int vk) { return vk > 0 && vk < 256 && Layer().keyDown[vk]; }
}  // namespace user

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

HWND SetCapture(HWND window) {
    State& s = Layer();
    HWND old = s.capture;
    Window* w = Find(window);
    s.capture = w ? w->self : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    Layer().capture = nullptr;
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    const State& s = Layer();
    point->x = int16_t(s.cursorX);
    point->y = int16_t(s.cursorY);
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    State& s = Layer();
    if (!s.initialised) return FALSE;
    x = std::clamp(x, 0, std::max(0, s.width - 1));
    y = std::clamp(y, 0, std::max(0, s.height - 1));
    if (s.backend->set_cursor_pos) s.backend->set_cursor_pos(x, y);
    // As on the original system, moving the cursor by program is a mouse move.
    MouseMovedTo(x, y, false);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = Layer();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    SetCursorVisible();
    return old;
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // The system's cursors are numbered 32512 (the arrow) to 32650; the
    // module has none of its own.
    if (instance || id < 32512 || id > 32650) return nullptr;
    return platform::ToHandle<HCURSOR>((uintptr_t(platform::kTagCursor) << 24) | id);
}

int ShowCursor(BOOL show) {
    State& s = Layer();
    s.showCount += show ? 1 : -1;
    SetCursorVisible();
    return s.showCount;
}
