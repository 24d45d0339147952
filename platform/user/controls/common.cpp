// What the standard controls share: their registration as system classes,
// the colours they ask of their parent, 3-D edges, the focus rectangle,
// fonts and notifications.  Each control kind lives in a file of its own.
#include <algorithm>

#include "platform/user/controls/controls.h"
#include "platform/user/user_state.h"

namespace user::detail {

// A class of the platform's own: the application can neither unregister
// it nor see it in the live counts.
static void RegisterSystemClass(const WNDCLASS* wc) {
    // A refused registration returns before the lookup, so a class already registered under that
    // name is not marked by mistake.
    if (!RegisterClass(wc)) return;
    if (Class* c = FindClass(wc->lpszClassName)) c->system = true;
}

void RegisterControlClasses() {
    ResetButtons();
    ResetStatics();
    ResetEdits();
    ResetCombos();
    ResetComboLists();
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
        uintptr_t cursor;
    };
    // The edit field shows the text cursor over it, the others the arrow.
    const Entry entries[] = {
        {"BUTTON", ButtonProc, CS_DBLCLKS, 32512},
        {"STATIC", StaticProc, 0, 32512},
        {"EDIT", EditProc, CS_DBLCLKS, 32513},
        {"COMBOBOX", ComboProc, CS_DBLCLKS, 32512},
        {kComboListClass, ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 32512},
    };
    for (const Entry& e : entries) {
        WNDCLASS wc = {};
        wc.style = e.style;
        wc.lpfnWndProc = e.proc;
        // The number itself travels in the pointer argument; with a null instance, LoadCursor
        // takes it as a predefined cursor's id, not as the address of a name.
        wc.hCursor = LoadCursor(nullptr, reinterpret_cast<const char*>(e.cursor));
        wc.lpszClassName = e.name;
        RegisterSystemClass(&wc);
    }
}

// The division drops the fraction, so 144 dpi gives 1 and 192 gives 2; below 96 dpi the maximum
// keeps pictures from vanishing.
int PictureScale() { return std::max(1, DisplayDpi() / 96); }

int Scaled(int pixelsAt96) {
    // Zero has to leave here, because the last line would turn it into -1.
    if (pixelsAt96 == 0) return 0;
    int dpi = DisplayDpi();
    // Division truncates towards zero, so half the divisor is added away from zero first: at 144
    // dpi, 3 becomes (432 + 48) / 96 = 5, and -3 becomes -5.
    int scaled = (pixelsAt96 * dpi + (pixelsAt96 > 0 ? 48 : -48)) / 96;
    return pixelsAt96 > 0 ? std::max(1, scaled) : std::min(-1, scaled);
}

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour,
               const RECT* clip) {
    if (clip) {
        left = std::max(left, int(clip->left));
        top = std::max(top, int(clip->top));
        right = std::min(right, int(clip->right));
        bottom = std::min(bottom, int(clip->bottom));
    }
    if (right <= left || bottom <= top) return;
    // RECT holds 16-bit coordinates: a plain cast would wrap 40000 round to -25536, so the ends
    // are clamped instead.
    RECT r = {int16_t(std::clamp(left, -32768, 32767)), int16_t(std::clamp(top, -32768, 32767)),
              int16_t(std::clamp(right, -32768, 32767)),
              int16_t(std::clamp(bottom, -32768, 32767))};
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        int l = r.left + i, t = r.top + i, rr = r.right - i, b = r.bottom - i;
        // Stops once the rings have met in the middle: a 3 x 3 rectangle takes two rings, whatever
        // the width asked for.
        if (rr - l < 1 || b - t < 1) return;
        FillSolid(dc, l, t, rr, t + 1, topLeft);          // top
        FillSolid(dc, l, t, l + 1, b, topLeft);           // left
        FillSolid(dc, l, b - 1, rr, b, bottomRight);      // bottom
        // Starting one row down leaves the top right corner to topLeft, while the bottom line has
        // already painted over the left side's last pixel.
        FillSolid(dc, rr - 1, t + 1, rr, b, bottomRight);  // right
    }
}

void FocusRect(HDC dc, const RECT& r) {
    COLORREF ink = GetTextColor(dc);
    int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    if (rr < l || b < t) return;
    // One dot every other pixel, counted round the outline so that the
    // dots run on evenly round the corners.
    int i = 0;
    // Skipped pixels are counted too, which carries the rhythm from side to side: a 3 x 3 outline
    // has 8 pixels and gets its 4 dots on the corners.
    auto dot = [&](int x, int y) {
        if (i++ % 2 == 0) SetPixel(dc, x, y, ink);
    };
    for (int x = l; x <= rr; ++x) dot(x, t);
    for (int y = t + 1; y <= b; ++y) dot(rr, y);
    // The extra conditions here and below keep an outline one pixel high or wide from being walked
    // back over, which would fill its gaps.
    for (int x = rr - 1; x >= l && b > t; --x) dot(x, b);
    for (int y = b - 1; y > t && rr > l; --y) dot(l, y);
}

ControlColours::ControlColours(HWND control, HDC dc, int type) : dc_(dc) {
    bool window = type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX;
    COLORREF face = GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE);
    // Set before the parent is asked, so that its handler can replace them.
    SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, face);
    HWND parent = GetParent(control);
    if (parent && (GetWindowLong(control, GWL_STYLE) & WS_CHILD))
        brush_ = reinterpret_cast<HBRUSH>(SendMessage(
            parent, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), MAKELONG(HandleWord(control), type)));
    // The parent may have changed the colours and still answered 0, so they are set again. Only a
    // brush made here is owned; the parent's is never deleted.
    if (!brush_) {
        SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, face);
        brush_ = CreateSolidBrush(face);
        owned_ = true;
    }
}

ControlColours::~ControlColours() {
    if (owned_) DeleteObject(brush_);
}

FontScope::FontScope(HDC dc, HFONT font) : dc_(dc) {
    old_ = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // If the control's font cannot be selected, the system font stands in.
    if (!old_) old_ = SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

FontScope::~FontScope() {
    if (old_) SelectObject(dc_, old_);
}

SystemFont::SystemFont() {
    int cell = Scaled(16);
    // Sizes that round to 16 keep the stock font, as at 98 dpi; 144 dpi gives a cell of 24.
    if (cell != 16)
        own_ = CreateFont(cell, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "System");
}

SystemFont::~SystemFont() {
    if (own_) DeleteObject(own_);
}

LRESULT DefControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR) &&
        (GetWindowLong(control, GWL_STYLE) & WS_CHILD))
        if (HWND parent = GetParent(control))
            return SendMessage(parent, message, wParam, lParam);
    return DefWindowProc(control, message, wParam, lParam);
}

void Notify(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    // SendMessage returns only after the parent has handled the message, and the parent may
    // destroy the control meanwhile; callers must check IsWindow before touching its record again.
    SendMessage(parent, WM_COMMAND, WPARAM(GetWindowWord(control, GWW_ID)),
                MAKELONG(HandleWord(control), code));
}

}  // namespace user::detail
