// The "STATIC" class: text labels (left, centred or right, word-wrapped or
// not, with line breaks and mnemonic underlines), icons and black
// rectangles.  A static control takes no input; a dialog moves the focus
// past it on its mnemonic.
#include <algorithm>
#include <string>

#include "platform/common/module.h"
#include "platform/user/controls/controls.h"

namespace user::detail {

namespace {

struct Static {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

ControlRecords<Static>& Records() {
    static ControlRecords<Static> records;
    return records;
}

DWORD Kind(HWND w) { return DWORD(GetWindowLong(w, GWL_STYLE)) & 0x0F; }

// "#100" names icon 100 of the module; anything else names none.
HICON IconNamed(const char* text) {
    if (!text || text[0] != '#') return nullptr;
    unsigned id = 0;
    const char* p = text + 1;
    if (!*p) return nullptr;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9' || id > 0xFFFF) return nullptr;
        id = id * 10 + unsigned(*p - '0');
    }
    return id <= 0xFFFF ? platform::IconHandle(id) : nullptr;
}

void Paint(HWND w, Static* st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    RECT all;
    GetClientRect(w, &all);
    {
        FontScope font(dc, st->font);
        ControlColours colours(w, dc, CTLCOLOR_STATIC);
        DWORD style = DWORD(GetWindowLong(w, GWL_STYLE));
        DWORD kind = style & 0x0F;
        if (kind == SS_BLACKRECT) {
            FillSolid(dc, all, GetSysColor(COLOR_WINDOWFRAME));
        } else if (kind == SS_ICON) {
            colours.Fill(all);
            if (st->icon) DrawIcon(dc, 0, 0, st->icon);
        } else {
            colours.Fill(all);
            std::string text(size_t(SendMessage(w, WM_GETTEXTLENGTH, 0, 0)), '\0');
            if (!text.empty())
                text.resize(size_t(GetWindowText(w, text.data(), int(text.size()) + 1)));
            UINT format = DT_EXPANDTABS;
            if (kind == SS_CENTER) {
                format |= DT_CENTER | DT_WORDBREAK;
            } else if (kind == SS_RIGHT) {
                format |= DT_RIGHT | DT_WORDBREAK;
            } else if (kind == SS_LEFT) {
                format |= DT_WORDBREAK;
            }
            if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
            SetBkMode(dc, TRANSPARENT);
            if (IsWindowEnabled(w)) {
                DrawText(dc, text.c_str(), int(text.size()), &all, format);
            } else {
                DrawGrayText(dc, text.c_str(), int(text.size()), &all, format);
            }
        }
    }
    EndPaint(w, &ps);
}

void GrowToIcon(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    const int iconW = GetSystemMetrics(SM_CXICON), iconH = GetSystemMetrics(SM_CYICON);
    if (width >= iconW && height >= iconH) return;
    POINT at = {r.left, r.top};
    if (HWND parent = GetParent(w)) ScreenToClient(parent, &at);
    MoveWindow(w, at.x, at.y, std::max(width, iconW), std::max(height, iconH), TRUE);
}

}  // namespace

void ResetStatics() { Records().Clear(); }

LRESULT StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Static* st = Records().Make(w);
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && (DWORD(cs->style) & 0x0F) == SS_ICON) st->icon = IconNamed(cs->lpszName);
        return DefWindowProc(w, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        Records().Drop(w);
        return DefWindowProc(w, message, wParam, lParam);
    }
    Static* st = Records().Get(w);
    if (!st) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // An icon named by the text shows whole, as one set later does.
        if (st->icon) GrowToIcon(w);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return -1;  // the mouse passes through to what lies below
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, st); return 0;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(w, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ENABLE: InvalidateRect(w, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        if (Kind(w) == SS_ICON) st->icon = IconNamed(reinterpret_cast<const char*>(lParam));
        InvalidateRect(w, nullptr, FALSE);
        return r;
    }
    case STM_SETICON: {
        // The icon is drawn at the control's corner; a control smaller than
        // an icon (a template may give it no size at all) grows to show it
        // whole.
        HICON old = st->icon;
        st->icon = reinterpret_cast<HICON>(wParam);
        if (st->icon) GrowToIcon(w);
        InvalidateRect(w, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(st->icon);
    default: return DefControlProc(w, message, wParam, lParam);
    }
}

}  // namespace user::detail
