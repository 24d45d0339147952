// Message boxes: a modal dialog made at run time, with no template of the
// module.  The text is wrapped to a width that reads well (about sixty
// average characters, at most three quarters of the screen), the icon the
// type asks for sits at the left, the buttons of the type are centred at
// the bottom, and the default button the type names has the focus.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/module.h"
#include "platform/user/dialogs/dialog_internal.h"

namespace user::dialogs {

namespace {

struct ButtonSpec {
    int id;
    const char* text;
};

struct BoxRequest {
    const char* text;
    UINT type;
    std::vector<ButtonSpec> buttons;
    int defaultId = IDOK;
    int escapeId = 0;  // what Escape and Close answer; 0: nothing
};

constexpr UINT kButtonMask = 0x000F;
constexpr UINT kIconMask = 0x00F0;
constexpr UINT kDefaultMask = 0x0F00;

std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & kButtonMask) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

UINT IconNumber(const char* name) { return UINT(reinterpret_cast<uintptr_t>(name)); }

// The system icon the type names, 0 for none.
UINT IconOf(UINT type) {
    switch (type & kIconMask) {
    case MB_ICONHAND: return IconNumber(IDI_HAND);
    case MB_ICONQUESTION: return IconNumber(IDI_QUESTION);
    case MB_ICONEXCLAMATION: return IconNumber(IDI_EXCLAMATION);
    case MB_ICONASTERISK: return IconNumber(IDI_ASTERISK);
    default: return 0;
    }
}

HWND MakeControl(HWND box, const char* cls, const char* text, DWORD style, int id, int x, int y,
                 int w, int h, HFONT font) {
    HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, box,
                            reinterpret_cast<HMENU>(uintptr_t(WORD(id))), nullptr, nullptr);
    if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
}

int TextWidth(HDC dc, const char* text) {
    RECT r = {0, 0, 0, 0};
    DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// Lays the box out in pixels of its own font and makes its controls.
bool Build(HWND box, const BoxRequest& req) {
    Dialog* d = FindDialog(box);
    if (!d) return false;
    HFONT font = d->font.font;
    const BaseUnits& b = d->font.units;
    const int marginX = UnitsToPixelsX(8, b), marginY = UnitsToPixelsY(8, b);
    const int gap = UnitsToPixelsX(6, b);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const UINT icon = IconOf(req.type);
    const int iconSize = icon ? GetSystemMetrics(SM_CXICON) : 0;

    HDC dc = GetDC(box);
    if (!dc) return false;
    HGDIOBJ oldFont = SelectObject(dc, font);
    int textLeft = marginX + (icon ? iconSize + marginX : 0);
    int wrap = std::min(60 * b.x, screenWidth * 3 / 4 - textLeft - marginX);
    wrap = std::max(wrap, 8 * b.x);
    RECT text = {0, 0, int16_t(wrap), 0};
    DrawText(dc, req.text, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    int textWidth = text.right - text.left, textHeight = text.bottom - text.top;
    int buttonWidth = UnitsToPixelsX(40, b);
    for (const ButtonSpec& s : req.buttons)
        buttonWidth = std::max(buttonWidth, TextWidth(dc, s.text) + 2 * b.x);
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(box, dc);

    const int buttonHeight = UnitsToPixelsY(14, b);
    const int n = int(req.buttons.size());
    const int rowWidth = n * buttonWidth + (n - 1) * gap;
    const int contentHeight = std::max(iconSize, textHeight);
    const int clientWidth = std::max(textLeft + textWidth + marginX, rowWidth + 2 * marginX);
    const int buttonTop = marginY + contentHeight + marginY;
    const int clientHeight = buttonTop + buttonHeight + marginY;

    if (icon) {
        HWND i = MakeControl(box, DLGC_CLASS_STATIC, "", SS_ICON, -1, marginX, marginY, iconSize,
                             iconSize, font);
        if (!i) return false;
        SendMessage(i, STM_SETICON, reinterpret_cast<WPARAM>(platform::IconHandle(icon)), 0);
    }
    // A short text stands level with the icon's middle.
    int textTop = marginY + std::max(0, (iconSize - textHeight) / 2);
    if (!MakeControl(box, DLGC_CLASS_STATIC, req.text, SS_LEFT | SS_NOPREFIX, -1, textLeft,
                     textTop, textWidth + 1, textHeight, font))
        return false;
    int x = (clientWidth - rowWidth) / 2;
    for (int k = 0; k < n; ++k) {
        const ButtonSpec& s = req.buttons[size_t(k)];
        DWORD style = WS_TABSTOP | (k == 0 ? WS_GROUP : 0) |
                      (s.id == req.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (!MakeControl(box, DLGC_CLASS_BUTTON, s.text, style, s.id, x, buttonTop, buttonWidth,
                         buttonHeight, font))
            return false;
        x += buttonWidth + gap;
    }

    // The window gets the frame around that client area, centred on the
    // screen.
    RECT wr, cr;
    GetWindowRect(box, &wr);
    GetClientRect(box, &cr);
    int width = (wr.right - wr.left) - cr.right + clientWidth;
    int height = (wr.bottom - wr.top) - cr.bottom + clientHeight;
    int left = std::max(0, (screenWidth - width) / 2);
    int top = std::max(0, (screenHeight - height) / 2);
    MoveWindow(box, left, top, width, height, FALSE);

    // A box that Escape cannot answer has no Close either.
    if (!req.escapeId) EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessage(box, DM_SETDEFID, WPARAM(req.defaultId), 0);
    if ((d = FindDialog(box)) != nullptr) FocusControl(d, GetDlgItem(box, req.defaultId), false);
    return true;
}

BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const BoxRequest* req = reinterpret_cast<const BoxRequest*>(lParam);
        // The request lives as long as the loop: MessageBox waits for it.
        if (Dialog* d = FindDialog(box)) d->user = req;
        if (!Build(box, *req)) EndDialog(box, 0);
        return FALSE;  // the focus is on the default button
    }
    case WM_COMMAND: {
        Dialog* d = FindDialog(box);
        const BoxRequest* req = d ? static_cast<const BoxRequest*>(d->user) : nullptr;
        if (!req) return FALSE;
        int id = int(wParam);
        // Escape and Close arrive as Cancel: they answer what the type
        // allows, and nothing in a box that has no way out but its buttons.
        if (id == IDCANCEL) id = req->escapeId;
        for (const ButtonSpec& s : req->buttons)
            if (s.id == id) {
                EndDialog(box, id);
                return TRUE;
            }
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

}  // namespace user::dialogs

using namespace user::dialogs;

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    BoxRequest req;
    req.text = text ? text : "";
    req.type = type;
    req.buttons = ButtonsOf(type);
    size_t which = ((type & kDefaultMask) >> 8);
    req.defaultId = req.buttons[which < req.buttons.size() ? which : 0].id;
    bool hasCancel = false;
    for (const ButtonSpec& s : req.buttons) hasCancel = hasCancel || s.id == IDCANCEL;
    if (hasCancel) {
        req.escapeId = IDCANCEL;
    } else if (req.buttons.size() == 1) {
        req.escapeId = IDOK;
    }
    MessageBeep(type & kIconMask);
    DialogTemplate t = {0,       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                        0,       0,
                        60,      20,
                        caption ? caption : "Error",
                        "MS Sans Serif",
                        8,       nullptr,
                        0};
    int result = RunModalTemplate(t, nullptr, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&req));
    return result > 0 ? result : 0;
}

// The platform has no sound of its own; a box shows without one.
BOOL MessageBeep(UINT) { return TRUE; }
