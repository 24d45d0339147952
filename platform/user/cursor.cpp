// The cursor and the mouse capture: the cursor's shape and show count
// (shown or hidden by the backend), its position (moved by program as a
// mouse move), the system's cursors, and the window that gets every mouse
// message while it holds the capture.
#include <algorithm>

#include "platform/user/user_state.h"

namespace user::detail {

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
