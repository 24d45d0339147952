// WinHelp: our own help window in place of a help engine.  It shows one
// topic of one of the module's help files: a top-level window with the
// topic's title as its caption, the text wrapped to the window, and a Close
// button.  The window has no owner, so the modal dialog that opened it does
// not disable it, and on a desktop of windows it is a window of its own.
//
// Help files are plain text (see resources/control.hlp): a line
// "@<context> <title>" starts a topic, blank lines end paragraphs, the lines
// of a paragraph are joined with one blank, and lines starting with ';' are
// comments.
//
// The window keeps the keyboard focus itself; its Close button is drawn and
// pressed here, not a control, so that no key can get lost in a child.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/module.h"
#include "platform/user/controls/controls.h"
#include "platform/platform.h"

namespace {

const char kHelpClass[] = "KelvoraHelpWindow";
// Lengths in pixels of a 96-dpi screen, grown with the display's.
int Margin() { return user::detail::Scaled(10); }  // around the text
int ButtonWidth() { return user::detail::Scaled(75); }
int ButtonHeight() { return user::detail::Scaled(23); }
const int kLineChars = 72;       // the text's width, in average characters
const int kScrollLines = 3;      // one arrow key
int BarWidth() { return user::detail::Scaled(8); }  // beside a text too long to show

struct HelpState {
    HWND window = nullptr;
    HFONT font = nullptr;
    std::string title;
    std::string text;
    int scroll = 0;        // pixels of text above the view
    int textHeight = 0;    // of the whole text at its width
    bool scrolls = false;  // the text is longer than the view: a bar shows where
    int lineHeight = 13;
    bool pressed = false;  // the Close button held down by the mouse
    bool tracking = false;
};

HelpState& View() {
    static HelpState state;
    return state;
}

// The topic numbered context of a help file's text: its title and its text
// with paragraphs set off by one empty line.  false when there is none.
bool FindTopic(const char* file, DWORD context, std::string* title, std::string* text) {
    const char* p = file;
    bool inTopic = false;
    bool paragraphOpen = false;
    while (*p) {
        const char* end = std::strchr(p, '\n');
        if (!end) end = p + std::strlen(p);
        std::string line(p, end);
        p = *end ? end + 1 : end;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (!line.empty() && line[0] == ';') continue;
        if (!line.empty() && line[0] == '@') {
            if (inTopic) break;
            char* rest = nullptr;
            unsigned long number = std::strtoul(line.c_str() + 1, &rest, 10);
            if (rest == line.c_str() + 1 || number != context) continue;
            inTopic = true;
            while (*rest == ' ' || *rest == '\t') ++rest;
            *title = rest;
            continue;
        }
        if (!inTopic) continue;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            paragraphOpen = false;
            continue;
        }
        if (paragraphOpen) {
            *text += ' ';
        } else if (!text->empty()) {
            *text += "\n\n";
        }
        *text += line.substr(first);
        paragraphOpen = true;
    }
    return inTopic;
}

void InflateRectBy(RECT* r, int by) {
    SetRect(r, r->left - by, r->top - by, r->right + by, r->bottom + by);
}

// The Close button's rectangle in the client area.
RECT ButtonRect(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    RECT r;
    SetRect(&r, (client.right - ButtonWidth()) / 2, client.bottom - Margin() - ButtonHeight(),
            (client.right + ButtonWidth()) / 2, client.bottom - Margin());
    return r;
}

// Where the text is shown in the client area.
RECT TextRect(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    RECT r;
    SetRect(&r, Margin(), Margin(), client.right - Margin(),
            client.bottom - 2 * Margin() - ButtonHeight());
    return r;
}

// The width the text is wrapped to: the view's, less the bar when it shows.
int TextWidth(HWND window, bool scrolls) {
    RECT view = TextRect(window);
    return view.right - view.left - (scrolls ? BarWidth() + user::detail::Scaled(6) : 0);
}

// The bar's track and the thumb inside it, in client coordinates.
void BarRects(HWND window, RECT* track, RECT* thumb) {
    RECT view = TextRect(window);
    SetRect(track, view.right - BarWidth(), view.top, view.right, view.bottom);
    int height = view.bottom - view.top;
    int total = std::max(1, View().textHeight);
    int length = std::max(BarWidth(), height * height / total);
    int range = std::max(1, View().textHeight - height);
    int top = view.top + (height - length) * View().scroll / range;
    SetRect(thumb, track->left, top, track->right, top + length);
}

int MaxScroll(HWND window) {
    RECT view = TextRect(window);
    return std::max(0, View().textHeight - (view.bottom - view.top));
}

void ScrollTo(HWND window, int scroll) {
    scroll = std::clamp(scroll, 0, MaxScroll(window));
    if (scroll == View().scroll) return;
    View().scroll = scroll;
    InvalidateRect(window, nullptr, TRUE);
}

void Close() {
    if (View().window) DestroyWindow(View().window);
}

void PaintButton(HDC dc, RECT r, bool pressed) {
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    // The default button's heavier black border, as in dialogs.
    const int e = user::detail::Scaled(1);
    RECT edge = r;
    FillRect(dc, &edge, black);
    InflateRectBy(&edge, -2 * e);
    FillRect(dc, &edge, face);
    RECT top = {edge.left, edge.top, edge.right, int16_t(edge.top + e)};
    RECT left = {edge.left, edge.top, int16_t(edge.left + e), edge.bottom};
    RECT bottom = {edge.left, int16_t(edge.bottom - e), edge.right, edge.bottom};
    RECT right = {int16_t(edge.right - e), edge.top, edge.right, edge.bottom};
    FillRect(dc, &top, pressed ? shadow : light);
    FillRect(dc, &left, pressed ? shadow : light);
    if (!pressed) {
        FillRect(dc, &bottom, shadow);
        FillRect(dc, &right, shadow);
    }
    DeleteObject(face);
    DeleteObject(light);
    DeleteObject(shadow);

    RECT label = r;
    if (pressed) OffsetRect(&label, e, e);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, "&Close", -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);

    HGDIOBJ oldFont = SelectObject(dc, View().font);
    RECT view = TextRect(window);
    HBRUSH paper = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    RECT paperRect = view;
    InflateRectBy(&paperRect, user::detail::Scaled(4));
    FillRect(dc, &paperRect, paper);
    DeleteObject(paper);

    // The text is drawn whole, shifted up by the scroll, into a memory
    // bitmap of the view's size, so that nothing spills over the margins.
    int width = view.right - view.left, height = view.bottom - view.top;
    if (width > 0 && height > 0) {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        HGDIOBJ oldMemoryFont = SelectObject(memory, View().font);
        RECT all = {0, 0, int16_t(width), int16_t(height)};
        HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(memory, &all, white);
        DeleteObject(white);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, GetSysColor(COLOR_WINDOWTEXT));
        RECT text = {0, int16_t(-View().scroll), int16_t(TextWidth(window, View().scrolls)),
                     int16_t(View().textHeight + 1)};
        DrawText(memory, View().text.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        BitBlt(dc, view.left, view.top, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldMemoryFont);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }

    if (View().scrolls) {
        RECT track, thumb;
        BarRects(window, &track, &thumb);
        HBRUSH trackBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        HBRUSH thumbBrush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        FillRect(dc, &track, trackBrush);
        FillRect(dc, &thumb, thumbBrush);
        DeleteObject(trackBrush);
        DeleteObject(thumbBrush);
    }

    PaintButton(dc, ButtonRect(window), View().pressed);
    SelectObject(dc, oldFont);
    EndPaint(window, &ps);
}

// The height of the text when wrapped to the given width.
int MeasureText(HWND window, int width) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, View().font);
    RECT r = {0, 0, int16_t(width), 0};
    DrawText(dc, View().text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return r.bottom - r.top;
}

LRESULT HelpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
        break;
    case WM_KEYDOWN: {
        int page = std::max(View().lineHeight, TextRect(window).bottom - TextRect(window).top -
                                                View().lineHeight);
        switch (wParam) {
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_SPACE:
            Close();
            return 0;
        case VK_UP: ScrollTo(window, View().scroll - kScrollLines * View().lineHeight); return 0;
        case VK_DOWN: ScrollTo(window, View().scroll + kScrollLines * View().lineHeight); return 0;
        case VK_PRIOR: ScrollTo(window, View().scroll - page); return 0;
        case VK_NEXT: ScrollTo(window, View().scroll + page); return 0;
        case VK_HOME: ScrollTo(window, 0); return 0;
        case VK_END: ScrollTo(window, MaxScroll(window)); return 0;
        }
        return 0;
    }
    case WM_SYSCHAR:
        if (wParam == 'c' || wParam == 'C') {
            Close();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == 'c' || wParam == 'C') Close();
        return 0;
    case WM_LBUTTONDOWN: {
        POINT at = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
        if (View().scrolls) {
            RECT track, thumb;
            BarRects(window, &track, &thumb);
            RECT view = TextRect(window);
            int page = std::max(View().lineHeight, view.bottom - view.top - View().lineHeight);
            if (PtInRect(&track, at) && at.y < thumb.top) ScrollTo(window, View().scroll - page);
            if (PtInRect(&track, at) && at.y >= thumb.bottom) ScrollTo(window, View().scroll + page);
        }
        RECT button = ButtonRect(window);
        if (PtInRect(&button, at)) {
            View().pressed = View().tracking = true;
            SetCapture(window);
            InvalidateRect(window, &button, FALSE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (View().tracking) {
            POINT at = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
            RECT button = ButtonRect(window);
            bool inside = PtInRect(&button, at);
            if (inside != View().pressed) {
                View().pressed = inside;
                InvalidateRect(window, &button, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (View().tracking) {
            View().tracking = false;
            ReleaseCapture();
            if (View().pressed) {
                View().pressed = false;
                Close();
            }
        }
        return 0;
    case WM_DESTROY:
        View().window = nullptr;
        View().pressed = View().tracking = false;
        if (View().font) {
            DeleteObject(View().font);
            View().font = nullptr;
        }
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Shows a topic in the window: sized to the text where the screen allows,
// at the top of the text.
void ShowTopic(const std::string& title, const std::string& text) {
    HelpState& h = View();
    h.title = title.empty() ? std::string("Help") : title;
    h.text = text;
    h.scroll = 0;
    HWND window = h.window;
    SetWindowText(window, h.title.c_str());

    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, h.font);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    h.lineHeight = std::max(1, metrics.tmHeight);

    // The frame's size, from what the layer reports for the window now.
    RECT outer, inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    int frameX = (outer.right - outer.left) - inner.right;
    int frameY = (outer.bottom - outer.top) - inner.bottom;

    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int clientW = std::min(kLineChars * std::max(1, metrics.tmAveCharWidth) + 2 * Margin(),
                           screenW * 3 / 4 - frameX);
    MoveWindow(window, outer.left, outer.top, clientW + frameX, 200, FALSE);
    h.scrolls = false;
    h.textHeight = MeasureText(window, TextWidth(window, false));
    int clientH = std::min(h.textHeight + 3 * Margin() + ButtonHeight() + 1,
                           screenH * 7 / 8 - frameY);
    int width = clientW + frameX, height = clientH + frameY;
    MoveWindow(window, (screenW - width) / 2, (screenH - height) / 2, width, height, FALSE);
    RECT view = TextRect(window);
    if (h.textHeight > view.bottom - view.top) {
        // Too long for the screen: narrower, with the bar beside it.
        h.scrolls = true;
        h.textHeight = MeasureText(window, TextWidth(window, true));
    }
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data) {
    (void)window;
    HelpState& h = View();
    // The layer may have been shut down and started again (tests).
    if (h.window && !IsWindow(h.window)) h.window = nullptr;
    if (command == HELP_QUIT) {
        Close();
        return TRUE;
    }
    if (command != HELP_CONTEXT) return FALSE;

    std::string title, text;
    const HelpFileResource* file = platform::FindHelpFileResource(helpFile);
    if (!file) {
        text = std::string("The help file ") + (helpFile ? helpFile : "") + " is not available.";
    } else if (!FindTopic(file->text, data, &title, &text)) {
        text = "This help topic (" + std::to_string(data) + ") is not in the help file " +
               file->name + ".";
        title.clear();
    }

    if (!h.window) {
        // The class may be there from an earlier window; a second
        // registration then fails, which is fine.
        WNDCLASS wc = {};
        wc.lpfnWndProc = HelpWindowProc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = kHelpClass;
        RegisterClass(&wc);
        h.font = CreateFont(-user::detail::Scaled(13), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                            "MS Sans Serif");
        h.window = CreateWindowEx(0, kHelpClass, "Help", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                  0, 0, 400, 200, 0, 0, 0, nullptr);
        if (!h.window) {
            if (h.font) DeleteObject(h.font);
            h.font = nullptr;
            return FALSE;
        }
    }
    ShowTopic(title, text);
    ShowWindow(h.window, SW_SHOWNORMAL);
    SetActiveWindow(h.window);
    SetFocus(h.window);
    return TRUE;
}

HWND GetHelpWindow() {
    if (View().window && !IsWindow(View().window)) View().window = nullptr;
    return View().window;
}
