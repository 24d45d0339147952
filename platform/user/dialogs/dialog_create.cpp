// Making a dialog from a template: the dialog class, the records dialog
// windows carry, the window's size and place from dialog units, the
// controls in template order (which is the order of keyboard navigation),
// the font on every control, WM_INITDIALOG and the first focus; and
// CreateDialog, the modeless dialog.  The modal loop (modal.cpp) sits
// above this file: nothing here calls it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/common/module.h"
#include "platform/user/dialogs/dialog_internal.h"

namespace user::dialogs {

namespace {

// The dialog class keeps a mark in the last of its window words, so that a
// record left by a window that is gone is never taken for a new window that
// got the same handle.
constexpr int kExtraBytes = 32;
constexpr int kMarkOffset = kExtraBytes - 4;

struct Records {
    std::vector<std::unique_ptr<Dialog>> list;
    uint32_t nextSerial = 1;
};
Records& R() {
    static Records r;
    return r;
}

// Records whose window is gone (a reset of the layer takes windows without
// their messages) are dropped when a new dialog is made.
void DropStaleRecords() {
    std::erase_if(R().list, [](const std::unique_ptr<Dialog>& d) {
        return !IsWindow(d->hwnd) || uint32_t(GetWindowLong(d->hwnd, kMarkOffset)) != d->serial;
    });
}

// The window's size for a client area of width x height, with the frame
// and caption its style gives it.
void AddFrame(DWORD style, DWORD exStyle, int* width, int* height, int* dx, int* dy) {
    int fx = 0, fy = 0, caption = 0;
    // A modal frame, or a dialog frame without the border bit (a caption is
    // both bits, and otherwise has a plain border).
    if ((style & DS_MODALFRAME) || (exStyle & WS_EX_DLGMODALFRAME) ||
        (style & WS_CAPTION) == WS_DLGFRAME) {
        fx = GetSystemMetrics(SM_CXDLGFRAME);
        fy = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (style & WS_THICKFRAME) {
        fx = GetSystemMetrics(SM_CXFRAME);
        fy = GetSystemMetrics(SM_CYFRAME);
    } else if (style & WS_BORDER) {
        fx = GetSystemMetrics(SM_CXBORDER);
        fy = GetSystemMetrics(SM_CYBORDER);
    }
    if ((style & WS_CAPTION) == WS_CAPTION) caption = GetSystemMetrics(SM_CYCAPTION);
    *width += 2 * fx;
    *height += 2 * fy + caption;
    *dx = fx;
    *dy = fy + caption;
}

// Told for the first few failures only: one template may name many controls.
void ReportFirstFew(const char* what, const char* name) {
    static int reports = 0;
    if (reports++ < 8) std::fprintf(stderr, "platform: dialog: %s \"%s\"\n", what, name);
}

}  // namespace

const char* const kDialogClass = "#32770";

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool EnsureDialogClass() {
    WNDCLASS wc = {};
    wc.lpfnWndProc = DialogWindowProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    // Already registered is as good.
    RegisterClass(&wc);
    return true;
}

Dialog* FindDialog(HWND window) {
    if (!window || !IsWindow(window)) return nullptr;
    uint32_t mark = uint32_t(GetWindowLong(window, kMarkOffset));
    if (!mark) return nullptr;
    // A handle squeezed into a word names the same window as the full one.
    uintptr_t v = reinterpret_cast<uintptr_t>(window);
    for (auto& d : R().list) {
        if (d->serial != mark) continue;
        uintptr_t mine = reinterpret_cast<uintptr_t>(d->hwnd);
        if (mine == v || (v <= 0xFFFF && (mine & 0xFFFF) == v)) return d.get();
    }
    return nullptr;
}

// Called from the window procedure at WM_NCCREATE with the record that
// CreateFromTemplate made, and at WM_NCDESTROY to let it go.
void AttachRecord(HWND window, Dialog* d) {
    d->hwnd = window;
    SetWindowLong(window, kMarkOffset, LONG(d->serial));
}

void DetachRecord(Dialog* d) {
    if (d->font.owned) DeleteObject(d->font.font);
    d->font = DialogFont{};
    if (d->modal) {
        // The loop ends when its window goes, whatever the reason.
        d->modal->ended = true;
        d->modal->result = d->ended ? d->result : d->modal->result;
    }
    std::erase_if(R().list, [&](const std::unique_ptr<Dialog>& p) { return p.get() == d; });
}

HWND TopLevelOf(HWND window) {
    for (int guard = 0; window && guard < 64; ++guard) {
        if (!(GetWindowLong(window, GWL_STYLE) & WS_CHILD)) return window;
        HWND parent = GetParent(window);
        if (!parent) return window;
        window = parent;
    }
    return window;
}

std::vector<HWND> ChildrenOf(HWND window) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

HWND CreateFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                        LPARAM param, bool show) {
    if (!EnsureDialogClass()) return nullptr;
    DropStaleRecords();
    auto record = std::make_unique<Dialog>();
    Dialog* d = record.get();
    d->serial = R().nextSerial++;
    if (R().nextSerial == 0) R().nextSerial = 1;
    d->proc = proc;
    d->font = MakeDialogFont(t);
    R().list.push_back(std::move(record));
    const BaseUnits& b = d->font.units;

    DWORD style = t.style & ~DWORD(WS_VISIBLE | WS_CHILD);
    style |= WS_POPUP;
    DWORD exStyle = (t.style & DS_MODALFRAME) ? DWORD(WS_EX_DLGMODALFRAME) : 0;
    int width = UnitsToPixelsX(t.cx, b), height = UnitsToPixelsY(t.cy, b);
    int clientWidth = width, clientHeight = height;
    int dx = 0, dy = 0;
    AddFrame(style, exStyle, &width, &height, &dx, &dy);

    // The template places the client area: relative to the owner's client
    // area, or to the screen with DS_ABSALIGN or without an owner.
    POINT at = {int16_t(UnitsToPixelsX(t.x, b)), int16_t(UnitsToPixelsY(t.y, b))};
    if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &at);
    int x = at.x - dx, y = at.y - dy;
    // Kept on the screen, its top-left corner first.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, sw - width));
    y = std::max(0, std::min(y, sh - height));

    HWND h = CreateWindowEx(exStyle, kDialogClass, t.caption ? t.caption : "", style, x, y, width,
                            height, owner, nullptr, instance, d);
    if (!h) {
        std::erase_if(R().list, [&](const std::unique_ptr<Dialog>& p) { return p.get() == d; });
        return nullptr;
    }
    d = FindDialog(h);
    if (!d) return nullptr;
    // Where the window layer frames windows differently, the client area
    // still gets the template's size.
    RECT client;
    if (GetClientRect(h, &client) &&
        (client.right != clientWidth || client.bottom != clientHeight)) {
        RECT wr;
        GetWindowRect(h, &wr);
        MoveWindow(h, wr.left, wr.top, (wr.right - wr.left) + clientWidth - client.right,
                   (wr.bottom - wr.top) + clientHeight - client.bottom, FALSE);
    }

    WORD firstDefault = 0;
    for (size_t i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& it = t.items[i];
        DWORD cs = it.style | WS_CHILD | WS_VISIBLE;
        WORD id = it.id == -1 ? WORD(0xFFFF) : WORD(it.id);
        HWND c = CreateWindowEx(0, it.className, it.text ? it.text : "", cs,
                                UnitsToPixelsX(it.x, b), UnitsToPixelsY(it.y, b),
                                UnitsToPixelsX(it.cx, b), UnitsToPixelsY(it.cy, b), h,
                                reinterpret_cast<HMENU>(uintptr_t(id)), instance, nullptr);
        if (!c) {
            ReportFirstFew("cannot make the control of class", it.className ? it.className : "");
            DestroyWindow(h);
            return nullptr;
        }
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(d->font.font), FALSE);
        // The first control that says it is a default push button gives
        // the dialog its default id.
        if (!firstDefault && it.id != -1 && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) firstDefault = id;
        d = FindDialog(h);
        if (!d) return nullptr;
    }
    d->defId = firstDefault;
    d->lookDefault = firstDefault ? GetDlgItem(h, firstDefault) : nullptr;

    HWND first = FirstFocusable(h);
    LRESULT wantFocus =
        SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    d = FindDialog(h);
    if (!d) return nullptr;
    if (wantFocus) {
        first = FirstFocusable(h);
        if (first) {
            d->savedFocus = first;
            // A dialog already active (its procedure showed it) takes the
            // focus now; otherwise its activation gives it.
            if (GetActiveWindow() == h) FocusControl(d, first, true);
        }
    } else {
        d->focusedOnce = true;  // the procedure chose
    }
    d = FindDialog(h);
    if (!d) return nullptr;
    if ((show || (t.style & WS_VISIBLE)) && !d->ended && !IsWindowVisible(h))
        ShowWindow(h, SW_SHOWNORMAL);
    if ((d = FindDialog(h)) != nullptr) SyncDefaultButton(d);
    return h;
}

const DialogTemplate* TemplateNamed(const char* name) {
    uintptr_t v = reinterpret_cast<uintptr_t>(name);
    if (v && v <= 0xFFFF) return platform::FindDialogResource(UINT(v));
    // "#123" names a template by number.
    if (name && name[0] == '#') {
        char* end = nullptr;
        long id = std::strtol(name + 1, &end, 10);
        if (end && !*end && id > 0 && id <= 0xFFFF) return platform::FindDialogResource(UINT(id));
    }
    return nullptr;
}

}  // namespace user::dialogs

using namespace user::dialogs;

HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
    const DialogTemplate* t = TemplateNamed(templateName);
    if (!t) return nullptr;
    return CreateFromTemplate(*t, instance, owner, proc, 0, false);
}
