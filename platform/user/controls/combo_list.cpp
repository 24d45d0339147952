// The pop-up list of a drop-down list box: a top-level window owned by the
// box's dialog, showing the box's entries with the highlighted one in the
// highlight colours, and a vertical scroll bar (arrows, track and thumb,
// all clickable) when the entries do not fit.  It holds the mouse while it
// is open: a click on an entry takes it, a click outside closes the list
// without a change.  The keys stay with the box (combobox.cpp).
#include <algorithm>

#include "platform/user/controls/combo.h"

namespace user::detail {

namespace {

struct List {
    HWND combo = nullptr;
    bool dragging = false;  // the thumb follows the mouse
    int grab = 0;           // where in the thumb it was taken
};

ControlRecords<List>& Records() {
    static ControlRecords<List> records;
    return records;
}

struct Layout {
    RECT items;       // where the entries show
    bool scroll = false;
    RECT up, down;    // the arrow buttons
    RECT track;       // between them
    RECT thumb;
};

Layout LayoutOf(HWND w, const Combo& c) {
    Layout l;
    RECT all;
    GetClientRect(w, &all);
    const int e = Scaled(1);  // the list's outline
    l.items = {int16_t(all.left + e), int16_t(all.top + e), int16_t(all.right - e),
               int16_t(all.bottom - e)};
    int rows = ComboRows(c);
    l.scroll = int(c.items.size()) > rows;
    if (!l.scroll) return l;
    int sw = std::min(ScrollBarWidth(), std::max(0, l.items.right - l.items.left - 8));
    int left = l.items.right - sw;
    int top = l.items.top, bottom = l.items.bottom;
    int arrow = std::min(sw, (bottom - top) / 2);
    l.up = {int16_t(left), int16_t(top), l.items.right, int16_t(top + arrow)};
    l.down = {int16_t(left), int16_t(bottom - arrow), l.items.right, int16_t(bottom)};
    l.track = {int16_t(left), l.up.bottom, l.items.right, l.down.top};
    int span = std::max(0, l.track.bottom - l.track.top);
    int thumb = std::min(sw, span);
    int most = std::max(1, int(c.items.size()) - rows);
    int y = l.track.top + (span - thumb) * std::clamp(c.top, 0, most) / most;
    l.thumb = {int16_t(left), int16_t(y), l.items.right, int16_t(y + thumb)};
    l.items.right = int16_t(left);
    return l;
}

bool In(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A raised square with an arrow pointing up or down (a picture 7 x 4,
// k x k pixels to each of its own).
void PaintArrowBox(HDC dc, const RECT& r, bool up) {
    const int k = PictureScale();
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    Edge(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), Scaled(1));
    int x = (r.left + r.right - 7 * k) / 2, y = (r.top + r.bottom) / 2 - 2 * k;
    for (int i = 0; i < 4; ++i) {
        int row = y + (up ? i : 3 - i) * k;
        FillSolid(dc, x + (3 - i) * k, row, x + (4 + i) * k, row + k, RGB(0, 0, 0));
    }
}

void Paint(HWND w, const List& l) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    Combo* c = ComboOf(l.combo);
    if (c) {
        RECT all;
        GetClientRect(w, &all);
        FontScope font(dc, c->font);
        ControlColours colours(l.combo, dc, CTLCOLOR_LISTBOX);
        colours.Fill(all);
        Edge(dc, all, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME), Scaled(1));
        Layout lay = LayoutOf(w, *c);
        const COLORREF ink = GetTextColor(dc);
        SetBkMode(dc, TRANSPARENT);
        int rows = ComboRows(*c);
        for (int k = 0; k < rows; ++k) {
            int i = c->top + k;
            if (i >= int(c->items.size())) break;
            RECT row = {lay.items.left, int16_t(lay.items.top + k * c->itemHeight),
                        lay.items.right, int16_t(lay.items.top + (k + 1) * c->itemHeight)};
            bool hot = i == c->hot;
            if (hot) FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
            RECT text = {int16_t(row.left + Scaled(2)), row.top, int16_t(row.right - Scaled(1)),
                         row.bottom};
            const std::string& s = c->items[size_t(i)];
            DrawText(dc, s.c_str(), int(s.size()), &text,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (lay.scroll) {
            // The track is the button face dotted with white, as the
            // classic scroll bar is; its dots grow with the pictures.
            const int k = PictureScale();
            for (int y = lay.track.top; y < lay.track.bottom; ++y)
                for (int x = lay.track.left; x < lay.track.right; ++x)
                    SetPixel(dc, x, y, ((x / k + y / k) & 1) ? GetSysColor(COLOR_BTNFACE)
                                                             : RGB(255, 255, 255));
            PaintArrowBox(dc, lay.up, true);
            PaintArrowBox(dc, lay.down, false);
            FillSolid(dc, lay.thumb, GetSysColor(COLOR_BTNFACE));
            Edge(dc, lay.thumb, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),
                 Scaled(1));
        }
    }
    EndPaint(w, &ps);
}

void ScrollTo(HWND w, Combo* c, int top) {
    int rows = ComboRows(*c);
    int most = std::max(0, int(c->items.size()) - rows);
    top = std::clamp(top, 0, most);
    if (top == c->top) return;
    c->top = top;
    InvalidateRect(w, nullptr, FALSE);
}

int ItemAt(const Combo& c, const Layout& lay, int y) {
    int i = c.top + (y - lay.items.top) / std::max(1, c.itemHeight);
    return std::clamp(i, 0, int(c.items.size()) - 1);
}

void Down(HWND w, List* l, Combo* c, int x, int y) {
    RECT all;
    GetClientRect(w, &all);
    if (!In(all, x, y)) {
        // A click anywhere else closes the list and changes nothing.
        CloseComboList(l->combo, false);
        return;
    }
    Layout lay = LayoutOf(w, *c);
    int rows = ComboRows(*c);
    if (lay.scroll && In(lay.up, x, y)) {
        ScrollTo(w, c, c->top - 1);
    } else if (lay.scroll && In(lay.down, x, y)) {
        ScrollTo(w, c, c->top + 1);
    } else if (lay.scroll && In(lay.thumb, x, y)) {
        l->dragging = true;
        l->grab = y - lay.thumb.top;
    } else if (lay.scroll && In(lay.track, x, y)) {
        ScrollTo(w, c, c->top + (y < lay.thumb.top ? -rows : rows));
    } else if (In(lay.items, x, y) && !c->items.empty()) {
        c->hot = ItemAt(*c, lay, y);
        InvalidateRect(w, nullptr, FALSE);
    }
}

void Move(HWND w, List* l, Combo* c, int x, int y) {
    Layout lay = LayoutOf(w, *c);
    if (l->dragging) {
        int span = (lay.track.bottom - lay.track.top) - (lay.thumb.bottom - lay.thumb.top);
        int most = std::max(0, int(c->items.size()) - ComboRows(*c));
        if (span > 0)
            ScrollTo(w, c, ((y - l->grab - lay.track.top) * most + span / 2) / span);
        return;
    }
    // The highlight follows the mouse over the entries.
    if (In(lay.items, x, y) && !c->items.empty()) {
        int i = ItemAt(*c, lay, y);
        if (i != c->hot) {
            c->hot = i;
            InvalidateRect(w, nullptr, FALSE);
        }
    }
}

void Up(HWND w, List* l, Combo* c, int x, int y) {
    if (l->dragging) {
        l->dragging = false;
        return;
    }
    Layout lay = LayoutOf(w, *c);
    // Released on an entry (also after pressing on the box and dragging
    // down to it): that entry is taken.  Released elsewhere: the list stays.
    if (In(lay.items, x, y) && !c->items.empty()) {
        c->hot = ItemAt(*c, lay, y);
        CloseComboList(l->combo, true);
    }
}

}  // namespace

void ResetComboLists() { Records().Clear(); }

LRESULT ComboListProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        List* l = Records().Make(w);
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs) l->combo = static_cast<HWND>(cs->lpCreateParams);
        return DefWindowProc(w, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        Records().Drop(w);
        return DefWindowProc(w, message, wParam, lParam);
    }
    List* l = Records().Get(w);
    Combo* c = l ? ComboOf(l->combo) : nullptr;
    if (!l || !c) return DefWindowProc(w, message, wParam, lParam);
    int x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, *l); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Down(w, l, c, x, y); return 0;
    case WM_MOUSEMOVE: Move(w, l, c, x, y); return 0;
    case WM_LBUTTONUP: Up(w, l, c, x, y); return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
    }
}

}  // namespace user::detail
