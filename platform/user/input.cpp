// Input routing: each backend event goes to what handles it.  Mouse
// events become messages for the window that gets them: the capture
// window or the window under the cursor, its frame getting the non-client
// messages; events name their surface, whose local coordinates become the
// screen's here.  Keys go to keyboard.cpp, a surface's focus to the
// activation policy (activation.cpp); a surface's close button is that
// window's Close, and a move, an exposure or the end of the program reach
// the windows from here.
#include <algorithm>
#include <cstdlib>

#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

static constexpr uint64_t kDoubleClickMs = 500;
static constexpr int kDoubleClickPixels = 4;
static constexpr uintptr_t kArrowCursor = (uintptr_t(platform::kTagCursor) << 24) | 32512;

static void Queue(const MSG& m) {
    QueuedInput q;
    q.msg = m;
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

// --- the surfaces -----------------------------------------------------------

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

}  // namespace user::detail
