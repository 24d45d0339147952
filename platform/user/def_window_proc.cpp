// The default processing of messages (DefWindowProc) and CallWindowProc.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/user/user_internal.h"
#include "platform/user/user_private.h"

using namespace user::detail;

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
