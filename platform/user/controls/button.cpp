// The "BUTTON" class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (plain and automatic) and group
// boxes, with the dialog helpers that set and read their checks.
//
// A button is pressed by the left mouse button (it looks pushed while the
// mouse is down inside it) or by Space (pushed while held); it acts when
// released inside, or when Space comes up.  Acting toggles an automatic
// check box, checks an automatic radio button (unchecking the others of its
// group) and tells the parent BN_CLICKED.
#include <algorithm>
#include <string>

#include "platform/user/controls/controls.h"

namespace user::detail {

namespace {

struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // the pushed look
    bool focus = false;
    bool tracking = false;  // the mouse went down inside and is held
    bool spaceDown = false;
    HFONT font = nullptr;
};

ControlRecords<Button>& Records() {
    static ControlRecords<Button> records;
    return records;
}

DWORD Kind(HWND w) { return DWORD(GetWindowLong(w, GWL_STYLE)) & 0x0F; }

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}

std::string TextOf(HWND w) {
    std::string text(size_t(SendMessage(w, WM_GETTEXTLENGTH, 0, 0)), '\0');
    if (!text.empty()) {
        int n = GetWindowText(w, text.data(), int(text.size()) + 1);
        text.resize(size_t(std::max(0, n)));
    }
    return text;
}

void Redraw(HWND w) { InvalidateRect(w, nullptr, FALSE); }

void SetPushed(HWND w, Button* b, bool pushed) {
    if (b->pushed == pushed) return;
    b->pushed = pushed;
    Redraw(w);
}

// --- drawing ----------------------------------------------------------------

constexpr COLORREF kBlack = RGB(0, 0, 0);

// The radio button's circle: '#' the outline, 'o' its white inside.
constexpr int kRadioSize = 12;
constexpr const char* kRadio[kRadioSize] = {
    "....####....", "..##oooo##..", ".#oooooooo#.", ".#oooooooo#.",
    "#oooooooooo#", "#oooooooooo#", "#oooooooooo#", "#oooooooooo#",
    ".#oooooooo#.", ".#oooooooo#.", "..##oooo##..", "....####....",
};
constexpr const char* kRadioDot[4] = {".##.", "####", "####", ".##."};
constexpr int kCheckSize = 12;
constexpr int kTextGap = 3;  // between the box and the text, when there is room

// One pixel of a picture, k x k pixels on the screen.
void Dot(HDC dc, int x, int y, int k, COLORREF colour) {
    if (k == 1) {
        SetPixel(dc, x, y, colour);
    } else {
        FillSolid(dc, x, y, x + k, y + k, colour);
    }
}

// The text with the mnemonic underlined, greyed when disabled; returns
// the rectangle the text took (for the focus mark).
RECT DrawLabel(HDC dc, HWND w, const std::string& text, RECT area, UINT format) {
    RECT measured = area;
    DrawText(dc, text.c_str(), int(text.size()), &measured, format | DT_CALCRECT);
    int tw = measured.right - measured.left, th = measured.bottom - measured.top;
    RECT shown = area;
    if (format & DT_CENTER) {
        shown.left = int16_t(area.left + (area.right - area.left - tw) / 2);
    } else if (format & DT_RIGHT) {
        shown.left = int16_t(area.right - tw);
    }
    shown.right = int16_t(shown.left + tw);
    if (format & DT_VCENTER) shown.top = int16_t(area.top + (area.bottom - area.top - th) / 2);
    shown.bottom = int16_t(shown.top + th);
    int old = SetBkMode(dc, TRANSPARENT);
    if (IsWindowEnabled(w)) {
        DrawText(dc, text.c_str(), int(text.size()), &area, format);
    } else {
        DrawGrayText(dc, text.c_str(), int(text.size()), &area, format);
    }
    SetBkMode(dc, old);
    return shown;
}

// The focus mark goes a pixel round the text, kept inside limit.
void FocusAround(HDC dc, RECT text, const RECT& limit) {
    const int x = Scaled(2), y = Scaled(1);
    RECT r = {int16_t(std::max(text.left - x, int(limit.left))),
              int16_t(std::max(text.top - y, int(limit.top))),
              int16_t(std::min(text.right + x, int(limit.right))),
              int16_t(std::min(text.bottom + y, int(limit.bottom)))};
    COLORREF old = SetTextColor(dc, kBlack);
    FocusRect(dc, r);
    SetTextColor(dc, old);
}

void PaintPush(HWND w, HDC dc, const Button& b, const RECT& all, const ControlColours& colours) {
    colours.Fill(all);
    int W = all.right, H = all.bottom;
    if (W < 2 || H < 2) return;
    bool def = Kind(w) == BS_DEFPUSHBUTTON;
    const int e = std::min(Scaled(1), std::min(W, H) / 2);  // one edge
    int frame = def ? 2 * e : e;
    // The black outline leaves the corners out: a rounded look.
    FillSolid(dc, e, 0, W - e, frame, kBlack);
    FillSolid(dc, e, H - frame, W - e, H, kBlack);
    FillSolid(dc, 0, e, frame, H - e, kBlack);
    FillSolid(dc, W - frame, e, W, H - e, kBlack);
    if (def) {
        FillSolid(dc, e, e, 2 * e, 2 * e, kBlack);
        FillSolid(dc, W - 2 * e, e, W - e, 2 * e, kBlack);
        FillSolid(dc, e, H - 2 * e, 2 * e, H - e, kBlack);
        FillSolid(dc, W - 2 * e, H - 2 * e, W - e, H - e, kBlack);
    }
    RECT face = {int16_t(frame), int16_t(frame), int16_t(W - frame), int16_t(H - frame)};
    FillSolid(dc, face, GetSysColor(COLOR_BTNFACE));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    int shift = 0;
    if (b.pushed) {
        FillSolid(dc, face.left, face.top, face.right, face.top + e, shadow);
        FillSolid(dc, face.left, face.top, face.left + e, face.bottom, shadow);
        shift = e;
    } else {
        Edge(dc, face, light, shadow, e);
        RECT inner = {int16_t(face.left + e), int16_t(face.top + e), int16_t(face.right - e),
                      int16_t(face.bottom - e)};
        FillSolid(dc, inner.left, inner.bottom - e, inner.right, inner.bottom, shadow);
        FillSolid(dc, inner.right - e, inner.top, inner.right, inner.bottom, shadow);
    }
    RECT area = {int16_t(face.left + 2 * e + shift), int16_t(face.top + e + shift),
                 int16_t(face.right - 2 * e + shift), int16_t(face.bottom - e + shift)};
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = DrawLabel(dc, w, TextOf(w), area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (b.focus) {
        RECT limit = {int16_t(face.left + 2 * e), int16_t(face.top + 2 * e),
                      int16_t(face.right - 2 * e), int16_t(face.bottom - 2 * e)};
        FocusAround(dc, text, limit);
    }
}

void PaintCheckOrRadio(HWND w, HDC dc, const Button& b, const RECT& all,
                       const ControlColours& colours) {
    colours.Fill(all);
    DWORD kind = Kind(w);
    bool radio = IsRadio(kind);
    bool leftText = (GetWindowLong(w, GWL_STYLE) & BS_LEFTTEXT) != 0;
    bool enabled = IsWindowEnabled(w);
    // The box is a picture: k x k screen pixels to each of its pixels.
    const int k = PictureScale();
    const int cells = radio ? kRadioSize : kCheckSize;
    int size = cells * k;
    int bx = leftText ? all.right - size : 0;
    int by = (all.bottom - size) / 2;
    const COLORREF outline = enabled ? kBlack : GetSysColor(COLOR_BTNSHADOW);
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    if (radio) {
        for (int y = 0; y < kRadioSize; ++y)
            for (int x = 0; x < kRadioSize; ++x) {
                char c = kRadio[y][x];
                if (c == '#') Dot(dc, bx + x * k, by + y * k, k, outline);
                if (c == 'o') Dot(dc, bx + x * k, by + y * k, k, paper);
            }
        if (b.check)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if (kRadioDot[y][x] == '#')
                        Dot(dc, bx + (4 + x) * k, by + (4 + y) * k, k, outline);
    } else {
        RECT box = {int16_t(bx), int16_t(by), int16_t(bx + size), int16_t(by + size)};
        FillSolid(dc, box, paper);
        Edge(dc, box, outline, outline, k);
        // A check is a cross from corner to corner, grey when indeterminate.
        if (b.check) {
            COLORREF ink = b.check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNSHADOW) : outline;
            for (int i = 0; i < cells - 2; ++i) {
                Dot(dc, bx + (1 + i) * k, by + (1 + i) * k, k, ink);
                Dot(dc, bx + (cells - 2 - i) * k, by + (1 + i) * k, k, ink);
            }
        }
    }
    // A label a little too long for its control gives up some of the gap
    // rather than its last letter.
    std::string label = TextOf(w);
    RECT measured = all;
    DrawText(dc, label.c_str(), int(label.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    int gap = std::clamp(all.right - size - (measured.right - measured.left), 1, Scaled(kTextGap));
    RECT area = all;
    if (leftText) {
        area.right = int16_t(bx - gap);
    } else {
        area.left = int16_t(size + gap);
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = DrawLabel(dc, w, label, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (b.focus) FocusAround(dc, text, all);
}

void PaintGroup(HWND w, HDC dc, const RECT& all, const ControlColours& colours) {
    // The group box paints its frame and title only: the controls inside
    // it are its siblings and paint themselves.
    std::string text = TextOf(w);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int top = tm.tmHeight / 2;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    int W = all.right, H = all.bottom;
    // An etched line: shadow with the light just inside and below it.
    const int e = Scaled(1);
    RECT outer = {0, int16_t(top), int16_t(W - e), int16_t(H - e)};
    RECT inner = {int16_t(e), int16_t(top + e), int16_t(W), int16_t(H)};
    Edge(dc, inner, light, light, e);
    Edge(dc, outer, shadow, shadow, e);
    if (text.empty()) return;
    const int indent = Scaled(8), clear = Scaled(6);
    RECT title = {int16_t(indent), 0, int16_t(W - indent), int16_t(tm.tmHeight)};
    RECT measured = title;
    DrawText(dc, text.c_str(), int(text.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    RECT gap = {int16_t(clear), 0, int16_t(std::min(int(measured.right) + Scaled(2), W - clear)),
                int16_t(tm.tmHeight)};
    colours.Fill(gap);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawLabel(dc, w, text, title, DT_LEFT | DT_SINGLELINE);
}

void Paint(HWND w, Button* b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    RECT all;
    GetClientRect(w, &all);
    {
        FontScope font(dc, b->font);
        ControlColours colours(w, dc, CTLCOLOR_BTN);
        DWORD kind = Kind(w);
        if (kind == BS_GROUPBOX) {
            PaintGroup(w, dc, all, colours);
        } else if (IsCheck(kind) || IsRadio(kind)) {
            PaintCheckOrRadio(w, dc, *b, all, colours);
        } else {
            PaintPush(w, dc, *b, all, colours);
        }
    }
    EndPaint(w, &ps);
}

// --- acting -------------------------------------------------------------------

// The siblings of a radio button in its group: from the closest WS_GROUP
// control at or before it up to the next WS_GROUP control.
void UncheckGroupOf(HWND w) {
    HWND first = w;
    while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        if (h == w) continue;
        if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Act(HWND w) {
    Button* b = Records().Get(w);
    if (!b) return;
    switch (Kind(w)) {
    case BS_AUTOCHECKBOX: SendMessage(w, BM_SETCHECK, b->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessage(w, BM_SETCHECK, (b->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessage(w, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroupOf(w);
        break;
    default: break;
    }
    if (IsWindow(w)) Notify(w, BN_CLICKED);
}

bool Inside(HWND w, LPARAM where) {
    RECT r;
    GetClientRect(w, &r);
    int x = int16_t(LOWORD(where)), y = int16_t(HIWORD(where));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

void ResetButtons() { Records().Clear(); }

LRESULT ButtonProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    Button* b = Records().Get(w);
    if (message == WM_NCCREATE) {
        Records().Make(w);
        return DefWindowProc(w, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        Records().Drop(w);
        return DefWindowProc(w, message, wParam, lParam);
    }
    if (!b) return DefWindowProc(w, message, wParam, lParam);
    DWORD kind = Kind(w);
    bool group = kind == BS_GROUPBOX;
    switch (message) {
    case WM_GETDLGCODE:
        if (group) return DLGC_STATIC;
        if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_ERASEBKGND: return 1;  // the paint covers it all
    case WM_PAINT: Paint(w, b); return 0;
    case WM_SETFONT:
        b->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Redraw(w);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(w, message, wParam, lParam);
        Redraw(w);
        return r;
    }
    case WM_ENABLE: Redraw(w); return 0;
    case WM_NCHITTEST:
        // A group box lets the mouse through to the controls it frames.
        return group ? -1 : 1;
    case WM_SETFOCUS:
        b->focus = true;
        Redraw(w);
        return 0;
    case WM_KILLFOCUS:
        b->focus = false;
        if (b->tracking) ReleaseCapture();
        b->tracking = b->spaceDown = false;
        b->pushed = false;
        Redraw(w);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (group || !IsWindowEnabled(w)) return 0;
        SetFocus(w);
        SetCapture(w);
        b = Records().Get(w);
        if (!b) return 0;
        b->tracking = true;
        SetPushed(w, b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->tracking) SetPushed(w, b, Inside(w, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (!b->tracking) return 0;
        b->tracking = false;
        ReleaseCapture();
        if (Inside(w, lParam)) {
            SetPushed(w, b, false);
            Act(w);
        } else {
            SetPushed(w, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !group && !(lParam & (LPARAM(1) << 30))) {
            b->spaceDown = true;
            SetPushed(w, b, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            SetPushed(w, b, false);
            if (!b->tracking) Act(w);
        }
        return 0;
    case WM_CHAR:
        return 0;  // Space acts through its key; no character is wanted
    case BM_GETCHECK: return (IsCheck(kind) || IsRadio(kind)) ? b->check : 0;
    case BM_SETCHECK: {
        if (!IsCheck(kind) && !IsRadio(kind)) return 0;
        UINT check = UINT(wParam);
        if (check > BST_INDETERMINATE) check = BST_CHECKED;
        if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE)
            check = BST_CHECKED;
        if (b->check != check) {
            b->check = check;
            Redraw(w);
        }
        return 0;
    }
    case BM_GETSTATE:
        return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focus ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(w, b, wParam != 0); return 0;
    case BM_CLICK:
        if (!group) Act(w);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = DWORD(GetWindowLong(w, GWL_STYLE));
        SetWindowLong(w, GWL_STYLE, LONG((style & ~DWORD(0x0F)) | (DWORD(wParam) & 0x0F)));
        if (LOWORD(lParam)) Redraw(w);
        return 0;
    }
    default: return DefControlProc(w, message, wParam, lParam);
    }
}

}  // namespace user::detail

// ===========================================================================
// Dialog helpers for buttons
// ===========================================================================

// The helpers look the button up among the dialog's children themselves,
// so that they need nothing of the dialog manager.
static HWND ButtonOf(HWND dialog, int id) {
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (GetWindowWord(h, GWW_ID) == WORD(id)) return h;
    return nullptr;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND b = ButtonOf(dialog, id);
    if (!b) return FALSE;
    SendMessage(b, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND b = ButtonOf(dialog, id);
    if (!b) return 0;
    return UINT(SendMessage(b, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    bool found = false;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        int id = GetWindowWord(h, GWW_ID);
        if (id < firstId || id > lastId) continue;
        SendMessage(h, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        found = found || id == checkId;
    }
    return found ? TRUE : FALSE;
}
