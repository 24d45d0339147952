// The "EDIT" class: a single-line edit field.  It keeps its own text, a
// caret and a selection (anchor and caret ends), scrolls sideways to keep
// the caret in view (ES_AUTOHSCROLL; without it, text stops at the
// width), masks a password (one mask character per character, no copy or
// cut), keeps to a text limit, and cuts, copies and pastes through the
// clipboard.  The caret blinks on a 500 ms timer that runs only while the
// field has the focus, so an idle dialog costs nothing.
//
// Positions are character indices 0..length; the selection is the range
// between the anchor and the caret, whichever order they are in.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/controls/controls.h"
#include "platform/user/user_seam.h"

namespace user::detail {

namespace {

constexpr UINT kBlinkTimer = 0xEDC1;
constexpr UINT kBlinkMs = 500;
constexpr int kDefaultLimit = 30000;
constexpr int kBorder = 2;  // the sunken edge: two rings of one pixel at 96 dpi
constexpr int kMargin = 2;  // between the edge and the text

struct Edit {
    std::string text;
    int anchor = 0, caret = 0;
    int scroll = 0;  // pixels of the text scrolled off to the left
    int limit = kDefaultLimit;
    char mask = 0;   // the password character, 0 when the text shows
    bool focus = false;
    bool caretOn = false;
    bool tracking = false;  // the mouse selects while its button is held
    HFONT font = nullptr;
    // The x of every position in the shown text; remade after a change.
    std::vector<int> x;
    int lineHeight = 0;
    bool measured = false;
    // A password is not left behind in freed memory: the text is wiped
    // when it goes, and a masked field edits it in place.
    ~Edit() { Wipe(text); }
    static void Wipe(std::string& t) {
        volatile char* p = t.data();
        for (size_t i = 0; i < t.capacity(); ++i) p[i] = 0;
        t.clear();
    }
    // Makes room for `room` characters without leaving the old buffer
    // behind unwiped, as a plain reserve would.
    static void Reserve(std::string& t, size_t room) {
        if (t.capacity() >= room) return;
        std::string bigger;
        bigger.reserve(room);
        bigger.assign(t);
        Wipe(t);
        t.swap(bigger);
    }
};

ControlRecords<Edit>& Records() {
    static ControlRecords<Edit> records;
    return records;
}

DWORD StyleOf(HWND w) { return DWORD(GetWindowLong(w, GWL_STYLE)); }

int SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
int SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

std::string Shown(const Edit& e) {
    return e.mask ? std::string(e.text.size(), e.mask) : e.text;
}

// Lower case by the Windows-1252 rules, the mirror of AnsiUpper.
unsigned char Lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

std::string Cased(HWND w, std::string s) {
    DWORD style = StyleOf(w);
    if (style & ES_UPPERCASE) {
        AnsiUpper(s.data());
    } else if (style & ES_LOWERCASE) {
        for (char& c : s) c = char(Lower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The text area inside the edge and margins.
RECT TextArea(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    int inset = ((StyleOf(w) & WS_BORDER) ? kBorder * Scaled(1) : 0) + Scaled(kMargin);
    r.left = int16_t(std::min(r.left + inset, int(r.right)));
    r.right = int16_t(std::max(int(r.left), r.right - inset));
    int edge = (StyleOf(w) & WS_BORDER) ? kBorder * Scaled(1) : 0;
    r.top = int16_t(std::min(r.top + edge, int(r.bottom)));
    r.bottom = int16_t(std::max(int(r.top), r.bottom - edge));
    return r;
}

// The x positions of a text's characters in the field's font.
std::vector<int> Positions(HWND w, HFONT font, const std::string& s, int* lineHeight) {
    std::vector<int> x(s.size() + 1, 0);
    HDC dc = GetDC(w);
    if (!dc) return x;
    {
        FontScope scope(dc, font);
        for (size_t i = 0; i < s.size(); ++i)
            x[i + 1] = x[i] + LOWORD(GetTextExtent(dc, &s[i], 1));
        if (lineHeight) *lineHeight = HIWORD(GetTextExtent(dc, "x", 1));
    }
    ReleaseDC(w, dc);
    return x;
}

void Measure(HWND w, Edit* e) {
    if (e->measured) return;
    e->x = Positions(w, e->font, Shown(*e), &e->lineHeight);
    e->measured = true;
}

int TextTop(HWND w, const Edit& e) {
    RECT a = TextArea(w);
    return a.top + std::max(0, (a.bottom - a.top - e.lineHeight) / 2);
}

void Redraw(HWND w) { InvalidateRect(w, nullptr, FALSE); }

// Keeps the caret inside the text area, scrolling by a quarter of the
// width at a time so that typing does not scroll at every character.
void ScrollToCaret(HWND w, Edit* e) {
    Measure(w, e);
    if (!(StyleOf(w) & ES_AUTOHSCROLL)) {
        e->scroll = 0;
        return;
    }
    RECT a = TextArea(w);
    int width = std::max(1, a.right - a.left);
    int cx = e->x[size_t(e->caret)];
    if (cx < e->scroll) {
        e->scroll = std::max(0, cx - width / 4);
    } else if (cx > e->scroll + width - 1) {
        e->scroll = cx - width + 1 + width / 4;
    }
    // Never more than shows the text's end (and the caret after it).
    e->scroll = std::clamp(e->scroll, 0, std::max(0, e->x.back() + 1 - width));
}

void ShowCaretNow(HWND w, Edit* e) {
    if (!e->focus) return;
    e->caretOn = true;
    SetTimer(w, kBlinkTimer, kBlinkMs, nullptr);  // the blink starts again from here
}

void SetSelection(HWND w, Edit* e, int anchor, int caret) {
    int n = int(e->text.size());
    e->anchor = std::clamp(anchor, 0, n);
    e->caret = std::clamp(caret, 0, n);
    ShowCaretNow(w, e);
    ScrollToCaret(w, e);
    Redraw(w);
}

// --- changes ------------------------------------------------------------------

// Puts insert in place of the selection, as typing, pasting and
// EM_REPLACESEL do: line breaks end what is inserted, control characters
// are dropped, the case style applies, and only as much as the limit (and,
// without ES_AUTOHSCROLL, the width) allows goes in; EN_MAXTEXT says when
// something was cut.  Returns true when the text changed.
bool Replace(HWND w, Edit* e, std::string insert) {
    size_t stop = insert.find_first_of("\r\n");
    if (stop != std::string::npos) insert.resize(stop);
    std::erase_if(insert, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    insert = Cased(w, insert);
    int s = SelStart(*e), end = SelEnd(*e);
    int kept = int(e->text.size()) - (end - s);
    int room = std::max(0, e->limit - kept);
    bool cut = int(insert.size()) > room;
    if (cut) insert.resize(size_t(room));
    if (!(StyleOf(w) & ES_AUTOHSCROLL)) {
        RECT a = TextArea(w);
        int width = a.right - a.left;
        auto fits = [&](const std::string& ins) {
            std::string next =
                e->mask ? std::string(size_t(kept) + ins.size(), e->mask)
                        : e->text.substr(0, size_t(s)) + ins + e->text.substr(size_t(end));
            return Positions(w, e->font, next, nullptr).back() < width;
        };
        while (!insert.empty() && !fits(insert)) {
            insert.pop_back();
            cut = true;
        }
    }
    if (cut) Notify(w, EN_MAXTEXT);
    if (!IsWindow(w) || (insert.empty() && s == end)) return false;
    if (e->mask) {
        // In place, inside the room reserved for the whole limit: no copy
        // of a password is made and dropped.
        if (e->text.capacity() < size_t(kept) + insert.size())
            Edit::Reserve(e->text, std::max(size_t(e->limit), size_t(kept) + insert.size()) + 1);
        e->text.replace(size_t(s), size_t(end - s), insert);
    } else {
        e->text = e->text.substr(0, size_t(s)) + insert + e->text.substr(size_t(end));
    }
    e->measured = false;
    e->anchor = e->caret = s + int(insert.size());
    if (e->mask) Edit::Wipe(insert);
    ShowCaretNow(w, e);
    ScrollToCaret(w, e);
    Redraw(w);
    return true;
}

bool ReadOnly(HWND w) { return (StyleOf(w) & ES_READONLY) != 0; }

// A change the user made: the parent hears of it.
void Changed(HWND w) {
    Notify(w, EN_UPDATE);
    if (IsWindow(w)) Notify(w, EN_CHANGE);
}

void Copy(const Edit& e) {
    // A password never leaves the field.
    if (e.mask || SelStart(e) == SelEnd(e)) return;
    SetClipboardText(e.text.substr(size_t(SelStart(e)), size_t(SelEnd(e) - SelStart(e))));
}

void Clear(HWND w, Edit* e) {
    if (ReadOnly(w) || SelStart(*e) == SelEnd(*e)) return;
    if (Replace(w, e, "")) Changed(w);
}

void Cut(HWND w, Edit* e) {
    if (e->mask || ReadOnly(w)) return;
    Copy(*e);
    Clear(w, e);
}

void Paste(HWND w, Edit* e) {
    if (ReadOnly(w)) return;
    // What the clipboard cannot deliver leaves the field as it was.
    std::optional<std::string> text = GetClipboardText();
    if (text && Replace(w, e, *text)) Changed(w);
}

// --- moving -------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int WordLeft(const Edit& e, int from) {
    int p = from;
    while (p > 0 && IsBlank(e.text[size_t(p - 1)])) --p;
    while (p > 0 && !IsBlank(e.text[size_t(p - 1)])) --p;
    return p;
}

int WordRight(const Edit& e, int from) {
    int n = int(e.text.size()), p = from;
    while (p < n && !IsBlank(e.text[size_t(p)])) ++p;
    while (p < n && IsBlank(e.text[size_t(p)])) ++p;
    return p;
}

// The position nearest to x (client coordinates).
int PositionAt(HWND w, Edit* e, int x) {
    Measure(w, e);
    int tx = x - TextArea(w).left + e->scroll;
    int best = 0;
    for (size_t i = 0; i < e->x.size(); ++i)
        if (std::abs(e->x[i] - tx) < std::abs(e->x[size_t(best)] - tx)) best = int(i);
    return best;
}

void KeyDown(HWND w, Edit* e, WPARAM vk) {
    bool shift = user::IsKeyDown(VK_SHIFT);
    bool ctrl = user::IsKeyDown(VK_CONTROL);
    int n = int(e->text.size());
    int s = SelStart(*e), end = SelEnd(*e);
    auto move = [&](int to) { SetSelection(w, e, shift ? e->anchor : to, to); };
    // One line has no line above or below: Up and Down move as Left and Right.
    if (vk == VK_UP) vk = VK_LEFT;
    if (vk == VK_DOWN) vk = VK_RIGHT;
    switch (vk) {
    case VK_LEFT:
        if (ctrl) {
            move(WordLeft(*e, e->caret));
        } else if (!shift && s != end) {
            move(s);
        } else {
            move(e->caret - 1);
        }
        break;
    case VK_RIGHT:
        if (ctrl) {
            move(WordRight(*e, e->caret));
        } else if (!shift && s != end) {
            move(end);
        } else {
            move(e->caret + 1);
        }
        break;
    case VK_HOME: move(0); break;
    case VK_END: move(n); break;
    case VK_DELETE:
        if (shift) {
            Cut(w, e);
        } else if (!ReadOnly(w)) {
            if (s == end && e->caret < n) e->anchor = e->caret + 1;
            Clear(w, e);
        }
        break;
    case VK_INSERT:
        if (ctrl) {
            Copy(*e);
        } else if (shift) {
            Paste(w, e);
        }
        break;
    default:
        if (!ctrl || shift) break;
        if (vk == 'C') Copy(*e);
        if (vk == 'X') Cut(w, e);
        if (vk == 'V') Paste(w, e);
        if (vk == 'A') SetSelection(w, e, 0, n);
        break;
    }
}

void Char(HWND w, Edit* e, unsigned char ch) {
    if (ReadOnly(w)) return;
    if (ch == 8) {
        if (SelStart(*e) == SelEnd(*e)) {
            if (e->caret == 0) return;
            e->anchor = e->caret - 1;
        }
        Clear(w, e);
        return;
    }
    if (ch < 0x20 || ch == 0x7F) return;
    if (Replace(w, e, std::string(1, char(ch)))) Changed(w);
}

// --- painting -------------------------------------------------------------------

void Paint(HWND w, Edit* e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    Measure(w, e);
    RECT all;
    GetClientRect(w, &all);
    {
        FontScope font(dc, e->font);
        ControlColours colours(w, dc, CTLCOLOR_EDIT);
        colours.Fill(all);
        if (StyleOf(w) & WS_BORDER) {
            const int ring = Scaled(1);
            Edge(dc, all, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), ring);
            RECT inner = {int16_t(all.left + ring), int16_t(all.top + ring),
                          int16_t(all.right - ring), int16_t(all.bottom - ring)};
            Edge(dc, inner, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE), ring);
        }
        RECT area = TextArea(w);
        const bool enabled = IsWindowEnabled(w);
        const COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        const std::string shown = Shown(*e);
        const int x0 = area.left - e->scroll;
        const int top = TextTop(w, *e);
        int s = SelStart(*e), end = SelEnd(*e);
        if (!e->focus) s = end = 0;  // the selection shows only with the focus
        SetBkMode(dc, TRANSPARENT);
        auto run = [&](int from, int to, COLORREF colour) {
            if (to <= from) return;
            SetTextColor(dc, colour);
            gdi::TextOutClipped(dc, x0 + e->x[size_t(from)], top, shown.data() + from, to - from,
                                &area);
        };
        run(0, s, ink);
        if (end > s) {
            FillSolid(dc, x0 + e->x[size_t(s)], top, x0 + e->x[size_t(end)], top + e->lineHeight,
                      GetSysColor(COLOR_HIGHLIGHT), &area);
            run(s, end, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        run(end, int(shown.size()), ink);
        if (e->focus && e->caretOn) {
            int cx = x0 + e->x[size_t(e->caret)];
            FillSolid(dc, cx, top, cx + Scaled(1), top + e->lineHeight, GetSysColor(COLOR_WINDOWTEXT),
                      &area);
        }
    }
    EndPaint(w, &ps);
}

LRESULT GetText(const Edit& e, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    int n = int(size);
    if (!out || n <= 0) return 0;
    int count = std::min(int(e.text.size()), n - 1);
    std::memcpy(out, e.text.data(), size_t(count));
    out[count] = 0;
    return count;
}

}  // namespace

void ResetEdits() { Records().Clear(); }

LRESULT EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Edit* e = Records().Make(w);
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName) e->text = Cased(w, cs->lpszName);
        if (cs && (DWORD(cs->style) & ES_PASSWORD)) e->mask = '*';
        return DefWindowProc(w, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        Records().Drop(w);
        return DefWindowProc(w, message, wParam, lParam);
    }
    Edit* e = Records().Get(w);
    if (!e) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(w, e); return 0;
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wParam);
        e->measured = false;
        ScrollToCaret(w, e);
        if (LOWORD(lParam)) Redraw(w);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(e->font);
    case WM_SIZE: ScrollToCaret(w, e); return 0;
    case WM_ENABLE: Redraw(w); return 0;
    case WM_SETTEXT:
        if (e->mask) Edit::Wipe(e->text);
        e->text = Cased(w, lParam ? reinterpret_cast<const char*>(lParam) : "");
        e->measured = false;
        e->anchor = e->caret = 0;
        e->scroll = 0;
        Redraw(w);
        Notify(w, EN_CHANGE);
        return TRUE;
    case WM_GETTEXT: return GetText(*e, wParam, lParam);
    case WM_GETTEXTLENGTH: return LRESULT(e->text.size());
    case WM_SETFOCUS:
        e->focus = true;
        ShowCaretNow(w, e);
        Redraw(w);
        Notify(w, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focus = false;
        e->caretOn = false;
        if (e->tracking) ReleaseCapture();
        e->tracking = false;
        KillTimer(w, kBlinkTimer);
        Redraw(w);
        Notify(w, EN_KILLFOCUS);
        return 0;
    case WM_TIMER:
        if (wParam != kBlinkTimer) return 0;
        e->caretOn = !e->caretOn;
        Redraw(w);
        return 0;
    case WM_KEYDOWN: KeyDown(w, e, wParam); return 0;
    case WM_CHAR: Char(w, e, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != w) SetFocus(w);
        e = Records().Get(w);
        if (!e) return 0;
        int p = PositionAt(w, e, int16_t(LOWORD(lParam)));
        SetSelection(w, e, (wParam & MK_SHIFT) ? e->anchor : p, p);
        e->tracking = true;
        SetCapture(w);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->tracking) SetSelection(w, e, e->anchor, PositionAt(w, e, int16_t(LOWORD(lParam))));
        return 0;
    case WM_LBUTTONUP:
        if (e->tracking) ReleaseCapture();
        e->tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        // A word, or the whole of a password (whose words do not show).
        int p = PositionAt(w, e, int16_t(LOWORD(lParam)));
        int n = int(e->text.size());
        if (e->mask) {
            SetSelection(w, e, 0, n);
        } else {
            int from = p, to = p;
            while (from > 0 && !IsBlank(e->text[size_t(from - 1)])) --from;
            while (to < n && !IsBlank(e->text[size_t(to)])) ++to;
            SetSelection(w, e, from, to);
        }
        return 0;
    }
    case WM_CUT: Cut(w, e); return 0;
    case WM_COPY: Copy(*e); return 0;
    case WM_PASTE: Paste(w, e); return 0;
    case WM_CLEAR: Clear(w, e); return 0;
    case EM_GETSEL: return LRESULT(DWORD(MAKELONG(SelStart(*e), SelEnd(*e))));
    case EM_SETSEL: {
        int n = int(e->text.size());
        // Every bit set (as a caller passing -1 for the long word means it)
        // selects everything too.
        int start = lParam == -1 ? 0 : int16_t(LOWORD(lParam));
        int end = lParam == -1 ? -1 : int16_t(HIWORD(lParam));
        if (end < 0 || end > n) end = n;
        if (start < 0) start = end;  // no selection: the caret at the end given
        SetSelection(w, e, std::min(start, n), end);
        return TRUE;
    }
    case EM_REPLACESEL:
        if (Replace(w, e, lParam ? reinterpret_cast<const char*>(lParam) : "")) Changed(w);
        return 0;
    case EM_LIMITTEXT:
        e->limit = wParam == 0 ? kDefaultLimit : int(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        if (e->mask && size_t(e->limit) < 4096) Edit::Reserve(e->text, size_t(e->limit) + 1);
        return 0;
    case EM_SETPASSWORDCHAR: {
        e->mask = char(wParam);
        DWORD style = StyleOf(w);
        SetWindowLong(w, GWL_STYLE, LONG(e->mask ? style | ES_PASSWORD : style & ~DWORD(ES_PASSWORD)));
        e->measured = false;
        ScrollToCaret(w, e);
        Redraw(w);
        return 0;
    }
    default: return DefControlProc(w, message, wParam, lParam);
    }
}

}  // namespace user::detail
