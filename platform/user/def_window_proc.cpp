// The default processing of messages (DefWindowProc) and CallWindowProc.
// The keyboard's system commands (Alt+F4, Alt+Space) go to the top-level
// window whichever window has the focus; the frame's messages are drawn and
// answered by nonclient.cpp, the system menu by system_menu.cpp.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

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
    case WM_SYSKEYDOWN: {
        bool alt = (lParam & (LPARAM(1) << 29)) || Layer().keyDown[VK_MENU];
        HWND top = TopLevelOf(w)->self;
        if (alt && wParam == VK_F4 && CloseAllowed(top))
            SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (alt && wParam == VK_SPACE)
            SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    }
    case WM_SYSCHAR:
        // Alt+Space's character is the menu's, already opened by its key.
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (CloseAllowed(h)) SendMessage(h, WM_CLOSE, 0, 0);
            break;
        case SC_KEYMENU:
            if (lParam == ' ') TrackSystemMenu(h);
            break;
        case SC_MOVE: MoveWindowByKeyboard(h); break;
        default: break;
        }
        return 0;
    case WM_NCPAINT: PaintFrame(w); return 0;
    case WM_NCACTIVATE:
        w->captionActive = wParam != 0;
        if (HasCaption(w)) PaintFrame(w);
        return TRUE;
    case WM_NCHITTEST:
        return HitTest(w, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU) TrackSystemMenu(h);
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
            RECT r = RectOf(ClientBox(w));
            FillRect(reinterpret_cast<HDC>(wParam), &r, w->cls->background);
        }
        return 1;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!(w->style & WS_CHILD) && !w->desktop) {
            SyncSurfaceTitle(w);
            if (HasCaption(w)) RedrawFrame(w);
        }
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
