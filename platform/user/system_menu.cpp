// The system menu of a top-level window with WS_SYSMENU: Move and Close.
// GetSystemMenu, EnableMenuItem and GetMenuState keep each window's items
// and their states; the menu itself is a small pop-up window that opens
// below the system-menu box (a click on it, or Alt+Space) and runs its own
// loop until an item is chosen or it is dismissed: Up and Down move the
// highlight, Enter or an item's underlined letter chooses, Escape or a
// click elsewhere dismisses.  A greyed item cannot be chosen; a greyed
// Close also stops Alt+F4 and the desktop's close button.  Move moves the
// window with the arrow keys until Enter (Escape puts it back).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/user/controls/controls.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

namespace {

struct MenuItem {
    UINT id;
    const char* text;  // "&" marks the mnemonic
    const char* key;   // the keyboard shortcut shown at the right, or ""
    UINT state;        // MF_GRAYED, MF_DISABLED
};

struct Menu {
    HWND window = nullptr;
    std::vector<MenuItem> items;
};

std::vector<MenuItem> DefaultItems() {
    return {{SC_MOVE, "&Move", "", MF_ENABLED}, {SC_CLOSE, "&Close", "Alt+F4", MF_ENABLED}};
}

platform::HandleTable<Menu, platform::kTagMenu>& Menus() {
    static platform::HandleTable<Menu, platform::kTagMenu> menus;
    return menus;
}

Menu* FindMenu(HMENU menu) { return Menus().Get(platform::FromHandle(menu)); }

MenuItem* FindItem(Menu* m, UINT id) {
    for (MenuItem& i : m->items)
        if (i.id == id) return &i;
    return nullptr;
}

constexpr UINT kUnusable = MF_GRAYED | MF_DISABLED;
COLORREF MenuFaceColour() { return GetSysColor(COLOR_MENU); }
COLORREF MenuTextColour() { return GetSysColor(COLOR_MENUTEXT); }
COLORREF GreyTextColour() { return GetSysColor(COLOR_GRAYTEXT); }
COLORREF SelectionColour() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF SelectionTextColour() { return GetSysColor(COLOR_HIGHLIGHTTEXT); }
// Lengths of a 96-dpi screen, grown with the display's.
int ItemPadding() { return Scaled(3); }  // above and below an item's text
int TextLeft() { return Scaled(12); }    // room for a check mark, as menus leave
int KeyGap() { return Scaled(24); }      // between an item's text and its shortcut
constexpr const char* kMenuClass = "#sysmenu";

// The menu being tracked (one at a time).
struct Tracking {
    Menu* menu = nullptr;
    HWND popup = nullptr;
    int selected = 0;
    int itemHeight = 0;
};
Tracking tracking;

void Fill(HDC dc, const Box& b, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = RectOf(b);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The text without its "&", and the place of the underlined letter (-1: none).
std::string Plain(const char* text, int* mnemonic) {
    std::string out;
    *mnemonic = -1;
    for (const char* p = text; *p; ++p) {
        if (*p == '&' && p[1]) {
            ++p;
            if (*p != '&') *mnemonic = int(out.size());
        }
        out += *p;
    }
    return out;
}

char MnemonicOf(const char* text) {
    int at;
    std::string plain = Plain(text, &at);
    return at >= 0 ? char(std::tolower(static_cast<unsigned char>(plain[size_t(at)]))) : 0;
}

// Draws text at (x, y) with its mnemonic letter underlined.
void DrawItemText(HDC dc, int x, int y, const char* text) {
    int at;
    std::string plain = Plain(text, &at);
    TextOut(dc, x, y, plain.c_str(), int(plain.size()));
    if (at < 0) return;
    DWORD before = GetTextExtent(dc, plain.c_str(), at);
    DWORD letter = GetTextExtent(dc, plain.c_str() + at, 1);
    int base = HIWORD(letter) - 2;  // just under the letters, above the cell's bottom
    HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
    RECT line = {int16_t(x + LOWORD(before)), int16_t(y + base),
                 int16_t(x + LOWORD(before) + LOWORD(letter)), int16_t(y + base + 1)};
    FillRect(dc, &line, brush);
    DeleteObject(brush);
}

LRESULT MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        SystemFont font;  // outlives the paint's device context
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        Fill(dc, BoxOf(r), MenuFaceColour());
        if (tracking.menu && tracking.popup == window) {
            SelectObject(dc, font.Get());
            SetBkMode(dc, TRANSPARENT);
            int y = 0;
            for (size_t i = 0; i < tracking.menu->items.size(); ++i) {
                const MenuItem& item = tracking.menu->items[i];
                bool selected = int(i) == tracking.selected;
                Box row = {0, y, r.right, y + tracking.itemHeight};
                if (selected) Fill(dc, row, SelectionColour());
                SetTextColor(dc, (item.state & kUnusable) ? GreyTextColour()
                                 : selected              ? SelectionTextColour()
                                                         : MenuTextColour());
                DrawItemText(dc, TextLeft(), y + ItemPadding(), item.text);
                if (*item.key) {
                    DWORD e = GetTextExtent(dc, item.key, int(std::strlen(item.key)));
                    TextOut(dc, r.right - TextLeft() - LOWORD(e), y + ItemPadding(), item.key,
                            int(std::strlen(item.key)));
                }
                y += tracking.itemHeight;
            }
        }
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProc(window, message, wParam, lParam);
}

bool EnsureMenuClass() {
    if (FindClass(kMenuClass)) return true;
    WNDCLASS wc = {};
    wc.lpfnWndProc = MenuProc;
    wc.lpszClassName = kMenuClass;
    if (!RegisterClass(&wc)) return false;
    FindClass(kMenuClass)->system = true;  // the platform's own: never counted as the application's
    return true;
}

// Where the menu opens: below the system-menu box where we draw the frame,
// at the client area's corner where the desktop draws it.
void MenuOrigin(Window* w, int* x, int* y) {
    Box r = ScreenRectOf(w);
    if (w->presentsFrame) {
        *x = r.left + w->client.left;
        *y = r.top + w->client.top;
    } else {
        Box c = ClientScreenRect(w);
        *x = c.left;
        *y = c.top;
    }
}

int ItemAt(int clientY) {
    if (tracking.itemHeight <= 0 || clientY < 0) return -1;
    int i = clientY / tracking.itemHeight;
    return i < int(tracking.menu->items.size()) ? i : -1;
}

// Keyboard moving of a window: the arrows move it, Enter keeps the place,
// Escape puts it back.
void MoveByKeyboard(HWND window) {
    Window* w = Find(window);
    if (!w) return;
    Box start = w->rect;
    const int kStep = 8;
    for (;;) {
        MSG msg;
        BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(int(msg.wParam));
            return;
        }
        w = Find(window);
        if (!w) return;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            int dx = 0, dy = 0;
            switch (msg.wParam) {
            case VK_LEFT: dx = -kStep; break;
            case VK_RIGHT: dx = kStep; break;
            case VK_UP: dy = -kStep; break;
            case VK_DOWN: dy = kStep; break;
            case VK_RETURN: return;
            case VK_ESCAPE:
                MoveWindowRecord(w, start.left, start.top, start.Width(), start.Height(), false,
                                 true);
                return;
            default: break;
            }
            if (dx || dy)
                MoveWindowRecord(w, w->rect.left + dx, w->rect.top + dy, w->rect.Width(),
                                 w->rect.Height(), false, true);
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
            msg.message == WM_SYSCHAR)
            continue;
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) return;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace

bool CloseAllowed(HWND window) {
    Window* w = Find(window);
    if (!w) return false;
    w = TopLevelOf(w);
    Menu* m = FindMenu(w->systemMenu);
    if (!m) return true;
    MenuItem* close = FindItem(m, SC_CLOSE);
    return !close || !(close->state & kUnusable);
}

void DropSystemMenu(Window* w) {
    if (tracking.menu == FindMenu(w->systemMenu)) tracking.menu = nullptr;
    Menus().Remove(platform::FromHandle(w->systemMenu));
    w->systemMenu = nullptr;
}

void ResetMenus() {
    Menus().Clear();
    tracking = Tracking{};
}

void TrackSystemMenu(HWND window) {
    Window* w = Find(window);
    if (!w || tracking.menu) return;
    w = TopLevelOf(w);
    if (!(w->style & WS_SYSMENU) || !HasCaption(w) || (w->style & WS_DISABLED)) return;
    HWND owner = w->self;
    HMENU handle = GetSystemMenu(owner, FALSE);
    Menu* menu = FindMenu(handle);
    if (!menu || !EnsureMenuClass()) return;
    SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(handle), 0);
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(0, 1));
    w = Find(owner);
    menu = FindMenu(handle);
    if (!w || !menu) return;

    // Size the menu to its longest item in the menu font.
    SystemFont font;
    HDC probe = GetDC(nullptr);
    SelectObject(probe, font.Get());
    int textWidth = 0, keyWidth = 0, height = 0;
    for (const MenuItem& item : menu->items) {
        int at;
        std::string plain = Plain(item.text, &at);
        DWORD e = GetTextExtent(probe, plain.c_str(), int(plain.size()));
        textWidth = std::max(textWidth, int(LOWORD(e)));
        height = std::max(height, int(HIWORD(e)));
        if (*item.key)
            keyWidth = std::max(keyWidth,
                                int(LOWORD(GetTextExtent(probe, item.key, int(std::strlen(item.key))))));
    }
    ReleaseDC(nullptr, probe);
    int border = GetSystemMetrics(SM_CXBORDER);
    tracking.itemHeight = height + 2 * ItemPadding();
    int width =
        TextLeft() + textWidth + (keyWidth ? KeyGap() + keyWidth : 0) + TextLeft() + 2 * border;
    int x, y;
    MenuOrigin(w, &x, &y);
    x = std::clamp(x, 0, std::max(0, Layer().width - width));
    int popupHeight = tracking.itemHeight * int(menu->items.size()) + 2 * border;
    y = std::clamp(y, 0, std::max(0, Layer().height - popupHeight));

    tracking.menu = menu;
    tracking.selected = 0;
    HWND popup = CreateWindowEx(0, kMenuClass, "", WS_POPUP | WS_BORDER, x, y, width, popupHeight,
                                owner, nullptr, nullptr, nullptr);
    tracking.popup = popup;
    if (!popup) {
        tracking = Tracking{};
        return;
    }
    ShowWindow(popup, SW_SHOWNA);  // the window it works for stays active
    UpdateWindow(popup);

    UINT chosen = 0;
    auto choose = [&](int index) {
        if (index < 0 || index >= int(tracking.menu->items.size())) return false;
        const MenuItem& item = tracking.menu->items[size_t(index)];
        if (item.state & kUnusable) return false;
        chosen = item.id;
        return true;
    };
    auto select = [&](int index) {
        if (index == tracking.selected) return;
        tracking.selected = index;
        InvalidateRect(popup, nullptr, FALSE);
    };
    for (bool done = false; !done;) {
        MSG msg;
        BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!IsWindow(popup) || !IsWindow(owner) || !tracking.menu) break;
        int count = int(tracking.menu->items.size());
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
            case VK_UP: select((tracking.selected + count - 1) % count); break;
            case VK_DOWN: select((tracking.selected + 1) % count); break;
            case VK_HOME: select(0); break;
            case VK_END: select(count - 1); break;
            case VK_RETURN: done = choose(tracking.selected); break;
            case VK_ESCAPE: done = true; break;
            case VK_MENU: break;
            default: TranslateMessage(&msg); break;
            }
            break;
        case WM_CHAR:
        case WM_SYSCHAR: {
            char c = char(std::tolower(int(msg.wParam & 0xFF)));
            for (int i = 0; i < count; ++i)
                if (MnemonicOf(tracking.menu->items[size_t(i)].text) == c) {
                    select(i);
                    done = choose(i);
                    break;
                }
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: break;
        case WM_MOUSEMOVE:
            if (msg.hwnd == popup) {
                int i = ItemAt(HIWORD(msg.lParam));
                if (i >= 0) select(i);
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            // A press elsewhere dismisses the menu, and is used up doing so.
            if (msg.hwnd != popup) done = true;
            break;
        case WM_LBUTTONUP:
            if (msg.hwnd == popup) done = choose(ItemAt(HIWORD(msg.lParam)));
            break;
        default: DispatchMessage(&msg); break;
        }
    }
    tracking = Tracking{};
    if (IsWindow(popup)) DestroyWindow(popup);
    if (chosen && IsWindow(owner)) SendMessage(owner, WM_SYSCOMMAND, chosen, 0);
}

void MoveWindowByKeyboard(HWND window) { MoveByKeyboard(window); }

}  // namespace user::detail

using namespace user::detail;

HMENU GetSystemMenu(HWND window, BOOL revert) {
    Window* w = Find(window);
    if (!w || (w->style & WS_CHILD) || w->desktop || !(w->style & WS_SYSMENU)) return nullptr;
    if (revert) {
        if (Menu* m = FindMenu(w->systemMenu)) m->items = DefaultItems();
        return nullptr;
    }
    if (!FindMenu(w->systemMenu)) {
        auto m = std::make_unique<Menu>();
        m->window = w->self;
        m->items = DefaultItems();
        uintptr_t value = Menus().Add(std::move(m));
        if (!value) return nullptr;
        w->systemMenu = platform::ToHandle<HMENU>(value);
    }
    return w->systemMenu;
}

int EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    Menu* m = FindMenu(menu);
    if (!m) return -1;
    MenuItem* item = FindItem(m, id);
    if (!item) return -1;
    int previous = int(item->state & kUnusable);
    item->state = enable & kUnusable;
    return previous;
}

UINT GetMenuState(HMENU menu, UINT id, UINT) {
    Menu* m = FindMenu(menu);
    if (!m) return UINT(-1);
    MenuItem* item = FindItem(m, id);
    if (!item) return UINT(-1);
    return item->state & kUnusable;
}
