// The "COMBOBOX" class, of the drop-down list kind: a box showing the
// selected entry, with an arrow button that opens the list of entries in a
// pop-up window below it (above when the screen ends first).
//
// The window is created with its height as the list open (as a dialog
// template gives it) and shrinks at once to the box; that height is kept to
// size the list.  While the list is open the focus stays on the box, which
// takes the keys: arrows move the highlight, Enter (and F4, Alt+Up) take
// it, Escape closes without a change.  While closed, the arrows, Home, End,
// Page Up and Page Down change the selection, and a typed character selects
// the next entry that starts with it.
#include <algorithm>
#include <cstring>

#include "platform/user/controls/combo.h"
#include "platform/user/user_seam.h"

namespace user::detail {

namespace {

// Insert turns an entry away at this count, so the highest index is 32766 and no index can be
// mistaken for 0xFFFF, which the messages below read as -1.
constexpr int kMaxItems = 32767;
constexpr int kShowNoActivate = 4;  // ShowWindow: shown, the dialog stays active

// A record lives from WM_NCCREATE to WM_NCDESTROY. Code that calls out to the parent or to other
// windows must look the record up again afterwards, as it may be gone.
ControlRecords<Combo>& Records() {
    static ControlRecords<Combo> records;
    return records;
}

void Redraw(HWND w) { InvalidateRect(w, nullptr, FALSE); }

// Signed, so that it compares properly with a selection of -1 and so that Count - 1 is -1 for an
// empty list.
int Count(const Combo& c) { return int(c.items.size()); }

// The box's sunken edge: two rings, one edge thick each.
int Border() { return 2 * Scaled(1); }

// The closed box: one line of text inside the edge.
int BoxHeight(const Combo& c) { return c.itemHeight + 2 * Border() + Scaled(4); }

// Takes the row height from the current font. Without a device context the former height stays.
// The height is at least 1 because rows are counted by dividing by it.
void Measure(HWND w, Combo* c) {
    HDC dc = GetDC(w);
    if (!dc) return;
    {
        // The inner block ends the font scope while the device context is still held.
        FontScope scope(dc, c->font);
        c->itemHeight = std::max(1, int(HIWORD(GetTextExtent(dc, "x", 1))));
    }
    ReleaseDC(w, dc);
}

void FitBox(HWND w, Combo* c) {
    RECT r;
    GetWindowRect(w, &r);
    POINT p = {r.left, r.top};
    // MoveWindow wants parent coordinates for a child window but screen coordinates otherwise.
    // GetParent also returns the owner of a pop-up, hence the test of WS_CHILD.
    if (HWND parent = GetParent(w); parent && (GetWindowLong(w, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &p);
    MoveWindow(w, p.x, p.y, r.right - r.left, BoxHeight(*c), TRUE);
}

// The next entry after `after` (wrapping) whose text starts with prefix,
// ignoring case; -1 when none does.
int FindPrefix(const Combo& c, int after, const char* prefix) {
    int n = Count(c);
    size_t len = std::strlen(prefix);
    if (n == 0) return -1;
    // An index out of range starts the search at entry 0, since (-1 + 1) % n is 0. With 5 entries
    // and after = 3 the order is 4, 0, 1, 2, 3: the starting entry comes last, so it is found
    // again when it is the only match.
    int start = (after < 0 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        // An entry shorter than the prefix gives a short head, which the size test rejects. An
        // empty prefix matches the first entry tried.
        std::string head = c.items[size_t(i)].substr(0, len);
        if (head.size() == len && lstrcmpi(head.c_str(), prefix) == 0) return i;
    }
    return -1;
}

// A change of the selection by the user: the parent hears of it.
void Choose(HWND w, Combo* c, int index) {
    index = std::clamp(index, 0, Count(*c) - 1);
    if (Count(*c) == 0 || index == c->sel) return;
    // The selection is stored before the parent is told, so a handler that asks for it gets the
    // new one. The record is not touched after Notify.
    c->sel = index;
    Redraw(w);
    Notify(w, CBN_SELCHANGE);
}

void Open(HWND w, Combo* c) {
    if (c->list || !IsWindowEnabled(w)) return;
    Notify(w, CBN_DROPDOWN);
    // The parent may fill the list, open it or destroy the box while handling CBN_DROPDOWN, so the
    // record and its state are checked afresh.
    c = ComboOf(w);
    if (!c || c->list) return;
    c->hot = c->sel;
    // Starting from the top, ShowHot scrolls only as far as needed: with 6 rows and entry 9
    // selected, the first row becomes entry 4.
    c->top = 0;
    ShowHot(c);
    RECT box;
    GetWindowRect(w, &box);
    int rows = ComboRows(*c);
    int height = rows * c->itemHeight + 2 * Scaled(1);
    int width = box.right - box.left;
    int y = box.bottom;
    int screen = GetSystemMetrics(SM_CYSCREEN);
    // The list goes above only if it would pass the bottom of the screen and fits there. For a box
    // from 400 to 420, a list 100 high and a screen of 480, 520 is too low, so y becomes 300. If
    // neither side has room it stays below.
    if (screen > 0 && y + height > screen && box.top - height >= 0) y = box.top - height;
    // The last argument reaches ComboListProc as the creation parameter and ties the list to this
    // box. Creating a window sends messages, so the record is looked up again afterwards.
    HWND list = CreateWindowEx(0, kComboListClass, "", WS_POPUP, box.left, y, width, height, w,
                               nullptr, nullptr, w);
    c = ComboOf(w);
    if (!c || !list) return;
    c->list = list;
    ShowWindow(list, kShowNoActivate);
    // The list takes the mouse: a click outside it closes it.
    SetCapture(list);
    Redraw(w);
}

// The take flag matters only when the list is open; a closed list is simply opened.
void Toggle(HWND w, Combo* c, bool take) {
    if (c->list) {
        CloseComboList(w, take);
    } else {
        Open(w, c);
    }
}

void KeyDown(HWND w, Combo* c, WPARAM vk) {
    int n = Count(*c);
    bool open = c->list != nullptr;
    // A page is one entry less than the rows shown, so one entry stays in view from page to page.
    int page = std::max(1, ComboRows(*c) - 1);
    // An open list moves its highlight and leaves the selection alone until it is closed with
    // take. That is why Escape needs nothing restored.
    int from = open ? c->hot : c->sel;
    int to = from;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = from + 1; break;
    case VK_PRIOR: to = from < 0 ? 0 : from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_F4: Toggle(w, c, true); return;
    case VK_RETURN:
        if (open) CloseComboList(w, true);
        return;
    case VK_ESCAPE:
        if (open) CloseComboList(w, false);
        return;
    default: return;
    }
    if (n == 0) return;
    // The ends stop the movement instead of wrapping: Up on entry 0 gives -1 and comes back to 0.
    // An empty list has already returned, so the upper bound is valid.
    to = std::clamp(to, 0, n - 1);
    if (open) {
        c->hot = to;
        ShowHot(c);
        Redraw(c->list);
    } else {
        Choose(w, c, to);
    }
}

void TypeChar(HWND w, Combo* c, unsigned char ch) {
    // Enter, Escape, Tab and Backspace also arrive as characters; as control codes they must not
    // start a search.
    if (ch < 0x20) return;
    char prefix[2] = {char(ch), 0};
    if (c->list) {
        int i = FindPrefix(*c, c->hot, prefix);
        if (i < 0) return;
        c->hot = i;
        ShowHot(c);
        Redraw(c->list);
    } else {
        int i = FindPrefix(*c, c->sel, prefix);
        if (i >= 0) Choose(w, c, i);
    }
}

// --- painting -------------------------------------------------------------------

// The arrow button: a raised face with a black arrow over a bar (a
// picture, k x k pixels to each of its own).
void PaintArrow(HDC dc, const RECT& r, bool enabled) {
    const int e = Scaled(1), k = PictureScale();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    Edge(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), shadow, e);
    // A second shadow line inside the edge makes the bottom and right sides thicker.
    FillSolid(dc, r.left + e, r.bottom - 2 * e, r.right - e, r.bottom - e, shadow);
    FillSolid(dc, r.right - 2 * e, r.top + e, r.right - e, r.bottom - e, shadow);
    COLORREF ink = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
    // The picture is 7 x 6, its left column at x, its top row at y.
    int x = (r.left + r.right - 7 * k) / 2;
    int y = (r.top + r.bottom) / 2 - 3 * k;
    // The arrow's rows are 7, 5, 3 and 1 cells wide. Row 4 stays empty and the bar fills row 5.
    for (int i = 0; i < 4; ++i)
        FillSolid(dc, x + i * k, y + i * k, x + (7 - i) * k, y + (i + 1) * k, ink);
    FillSolid(dc, x, y + 5 * k, x + 7 * k, y + 6 * k, ink);
}

void Paint(HWND w, Combo* c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    RECT all;
    GetClientRect(w, &all);
    {
        FontScope font(dc, c->font);
        ControlColours colours(w, dc, CTLCOLOR_EDIT);
        // WM_ERASEBKGND paints nothing, so the whole client area has to be filled here.
        colours.Fill(all);
        const int e = Scaled(1), border = Border();
        Edge(dc, all, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), e);
        RECT inner = {int16_t(all.left + e), int16_t(all.top + e), int16_t(all.right - e),
                      int16_t(all.bottom - e)};
        Edge(dc, inner, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE), e);
        const bool enabled = IsWindowEnabled(w);
        // A narrow box shrinks the button rather than letting it run over the left edge.
        int aw = std::min(ScrollBarWidth(), std::max(0, all.right - 2 * border));
        RECT arrow = {int16_t(all.right - border - aw), int16_t(border),
                      int16_t(all.right - border), int16_t(all.bottom - border)};
        PaintArrow(dc, arrow, enabled);
        RECT field = {int16_t(border + e), int16_t(border + e), int16_t(arrow.left - e),
                      int16_t(all.bottom - border - e)};
        COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        // The selection colours show only while the list is closed; once it is open, the highlight
        // belongs to the list.
        if (c->focus && !c->list && enabled) {
            FillSolid(dc, field, GetSysColor(COLOR_HIGHLIGHT));
            ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (c->sel >= 0 && c->sel < Count(*c)) {
            const std::string& text = c->items[size_t(c->sel)];
            RECT t = {int16_t(field.left + Scaled(2)), field.top, int16_t(field.right - e),
                      field.bottom};
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ink);
            DrawText(dc, text.c_str(), int(text.size()), &t,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (c->focus && enabled) {
            SetTextColor(dc, c->list ? RGB(0, 0, 0) : GetSysColor(COLOR_HIGHLIGHTTEXT));
            FocusRect(dc, field);
        }
    }
    EndPaint(w, &ps);
}

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    int n = int(size);
    if (!out || n <= 0) return 0;
    // The size counts the closing zero: "Hello!" into 5 bytes stores "Hell" and returns 4.
    int count = std::min(int(text.size()), n - 1);
    std::memcpy(out, text.data(), size_t(count));
    out[count] = 0;
    return count;
}

int Insert(HWND w, Combo* c, int at, const char* text) {
    if (Count(*c) >= kMaxItems) return CB_ERRSPACE;
    std::string s = text ? text : "";
    if (at < 0 || at > Count(*c)) return CB_ERR;
    c->items.insert(c->items.begin() + at, s);
    // The selection follows its entry: with entry 2 selected, an insertion at 2 makes it 3.
    if (c->sel >= at) ++c->sel;
    if (c->list) Redraw(c->list);
    Redraw(w);
    return at;
}

}  // namespace

Combo* ComboOf(HWND combo) { return Records().Get(combo); }

int ComboRows(const Combo& c) {
    // With Scaled(n) equal to n, a row height of 13 makes the box 21 high. A dropped height of 100
    // leaves 77 after the list's outline, room for 5 rows; 3 entries then show 3 rows and 20 show
    // 5. An empty list still gets one row.
    int room = (c.droppedHeight - BoxHeight(c) - 2 * Scaled(1)) / std::max(1, c.itemHeight);
    return std::max(1, std::min(Count(c), std::max(1, room)));
}

void ShowHot(Combo* c) {
    int rows = ComboRows(*c);
    if (c->hot >= 0) {
        if (c->hot < c->top) c->top = c->hot;
        if (c->hot >= c->top + rows) c->top = c->hot - rows + 1;
    }
    // Keeps the last page full, also when there is no highlight.
    c->top = std::clamp(c->top, 0, std::max(0, Count(*c) - rows));
}

int ScrollBarWidth() {
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return w > 0 ? w : 17;
}

void CloseComboList(HWND combo, bool take) {
    Combo* c = ComboOf(combo);
    if (!c || !c->list) return;
    HWND list = c->list;
    // Cleared before anything is sent, so a nested call, such as one from a loss of focus, finds
    // no open list and returns.
    c->list = nullptr;
    int chosen = c->hot;
    ReleaseCapture();
    DestroyWindow(list);
    Redraw(combo);
    Notify(combo, CBN_CLOSEUP);
    // CBN_CLOSEUP comes before any CBN_SELCHANGE, and its handler may destroy the box.
    c = ComboOf(combo);
    if (c && take && chosen >= 0) Choose(combo, c, chosen);
}

void ResetCombos() { Records().Clear(); }

LRESULT ComboProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Combo* c = Records().Make(w);
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // This is the only moment the full height is known, as WM_CREATE shrinks the window to the
        // box.
        if (cs) c->droppedHeight = cs->cy;
        return DefWindowProc(w, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        Records().Drop(w);
        return DefWindowProc(w, message, wParam, lParam);
    }
    Combo* c = Records().Get(w);
    if (!c) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // Measuring comes first because FitBox derives the box's height from the row height.
        Measure(w, c);
        FitBox(w, c);
        return 0;
    case WM_DESTROY:
        // A box being destroyed closes its list without telling the parent and without changing
        // the selection.
        if (c->list) {
            HWND list = c->list;
            c->list = nullptr;
            ReleaseCapture();
            DestroyWindow(list);
        }
        return 0;
    case WM_GETDLGCODE: {
        // While the list is open, Enter and Escape are the list's, not the
        // dialog's.
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (c->list && (!msg || (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN ||
                                                               msg->wParam == VK_ESCAPE))))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, c); return 0;
    case WM_SETFONT:
        c->font = reinterpret_cast<HFONT>(wParam);
        Measure(w, c);
        FitBox(w, c);
        if (LOWORD(lParam)) Redraw(w);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_ENABLE:
        if (!wParam) CloseComboList(w, false);
        Redraw(w);
        return 0;
    case WM_SETFOCUS:
        c->focus = true;
        Redraw(w);
        Notify(w, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Leaving the box discards the highlight. The parent hears CBN_CLOSEUP, if the list was
        // open, before CBN_KILLFOCUS.
        c->focus = false;
        CloseComboList(w, false);
        Redraw(w);
        Notify(w, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != w) SetFocus(w);
        // Moving the focus runs other handlers, which may destroy the box or send the focus
        // elsewhere; the list opens only if the focus really arrived.
        c = ComboOf(w);
        if (c && GetFocus() == w) Toggle(w, c, false);
        return 0;
    case WM_KEYDOWN: KeyDown(w, c, wParam); return 0;
    case WM_CHAR: TypeChar(w, c, static_cast<unsigned char>(wParam)); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            Toggle(w, c, true);
            return 0;
        }
        return DefControlProc(w, message, wParam, lParam);
    case WM_SETTEXT: {
        // The box shows an entry: text selects the entry it names.
        const char* text = reinterpret_cast<const char*>(lParam);
        int i = -1;
        // The search runs to the end, so among entries equal but for case the last one is
        // selected. The parent gets no CBN_SELCHANGE.
        for (int k = 0; text && k < Count(*c); ++k)
            if (lstrcmpi(c->items[size_t(k)].c_str(), text) == 0) i = k;
        if (i < 0) return CB_ERR;
        c->sel = i;
        Redraw(w);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(c->sel >= 0 ? c->items[size_t(c->sel)] : std::string(), wParam, lParam);
    case WM_GETTEXTLENGTH: return c->sel >= 0 ? LRESULT(c->items[size_t(c->sel)].size()) : 0;
    case CB_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        int at = Count(*c);
        if (GetWindowLong(w, GWL_STYLE) & CBS_SORT) {
            at = 0;
            // A new entry goes after its equals. "Banana" added to "apple" and "pear" lands at 1,
            // because case is ignored.
            while (at < Count(*c) && lstrcmpi(c->items[size_t(at)].c_str(), text ? text : "") <= 0)
                ++at;
        }
        return Insert(w, c, at, text);
    }
    case CB_INSERTSTRING: {
        int at = int(intptr_t(wParam));
        // Both a 16-bit and a full-width -1 append. CBS_SORT plays no part here.
        if (WORD(wParam) == 0xFFFF || at < 0) at = Count(*c);
        return Insert(w, c, at, reinterpret_cast<const char*>(lParam));
    }
    case CB_DELETESTRING: {
        int at = int(wParam);
        if (at < 0 || at >= Count(*c)) return CB_ERR;
        c->items.erase(c->items.begin() + at);
        // With entry 3 selected, deleting entry 1 makes it 2, while deleting entry 3 leaves no
        // selection.
        if (c->sel == at) {
            c->sel = -1;
        } else if (c->sel > at) {
            --c->sel;
        }
        if (c->hot >= Count(*c)) c->hot = Count(*c) - 1;
        if (c->list) Redraw(c->list);
        Redraw(w);
        return Count(*c);
    }
    case CB_RESETCONTENT:
        c->items.clear();
        c->sel = c->hot = -1;
        c->top = 0;
        if (c->list) Redraw(c->list);
        Redraw(w);
        return 0;
    case CB_GETCOUNT: return Count(*c);
    case CB_GETLBTEXT: {
        int at = int(wParam);
        char* out = reinterpret_cast<char*>(lParam);
        if (at < 0 || at >= Count(*c) || !out) return CB_ERR;
        const std::string& s = c->items[size_t(at)];
        // No buffer size is passed, so the caller must provide the length from CB_GETLBTEXTLEN
        // plus one byte for the closing zero.
        std::memcpy(out, s.c_str(), s.size() + 1);
        return LRESULT(s.size());
    }
    case CB_GETLBTEXTLEN: {
        int at = int(wParam);
        if (at < 0 || at >= Count(*c)) return CB_ERR;
        return LRESULT(c->items[size_t(at)].size());
    }
    case CB_FINDSTRING:
    case CB_SELECTSTRING: {
        const char* prefix = reinterpret_cast<const char*>(lParam);
        // A start of -1 searches from the first entry; any other start is itself tried last.
        int after = WORD(wParam) == 0xFFFF ? -1 : int(wParam);
        int i = FindPrefix(*c, after, prefix ? prefix : "");
        if (i < 0) return CB_ERR;
        if (message == CB_SELECTSTRING) {
            c->sel = i;
            Redraw(w);
        }
        return i;
    }
    case CB_SETCURSEL: {
        // An entry that does not exist leaves no selection at all.
        int at = int(intptr_t(wParam));
        bool valid = WORD(wParam) != 0xFFFF && at >= 0 && at < Count(*c);
        c->sel = valid ? at : -1;
        Redraw(w);
        // Clearing the selection with -1 also returns CB_ERR, though it has taken effect.
        return valid ? at : CB_ERR;
    }
    case CB_GETCURSEL: return c->sel >= 0 ? c->sel : CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wParam) {
            Open(w, c);
        } else {
            // Closing through this message keeps the selection, whatever is highlighted.
            CloseComboList(w, false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return c->list ? TRUE : FALSE;
    default: return DefControlProc(w, message, wParam, lParam);
    }
}

}  // namespace user::detail
