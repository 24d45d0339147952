// Keyboard navigation in a dialog: IsDialogMessage with Tab and Shift+Tab
// over the tab stops, the arrow keys within a group, mnemonics, Enter for
// the default push button and Escape for Cancel; the tab and group order;
// and the default button's look following the focus.  Every control says
// which keys it keeps for itself with WM_GETDLGCODE.
#include "platform/user/dialogs/dialog_internal.h"
#include "platform/user/user_seam.h"

namespace user::dialogs {

namespace {

bool Usable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

DWORD StyleOf(HWND w) { return DWORD(GetWindowLong(w, GWL_STYLE)); }

unsigned char UpperOf(unsigned char c) {
    return static_cast<unsigned char>(
        reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<char*>(uintptr_t(c)))));
}

// The mnemonic letter of a text: the character after a single "&".
int MnemonicOf(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        return p[1] ? UpperOf(static_cast<unsigned char>(p[1])) : -1;
    }
    return -1;
}

// The control, searched from the one after the focus onwards and
// wrapping, whose mnemonic is ch: only labels, group boxes and buttons
// show a mnemonic, and only enabled, visible ones answer it.
HWND FindMnemonic(HWND dialog, unsigned char ch) {
    std::vector<HWND> children = ChildrenOf(dialog);
    if (children.empty()) return nullptr;
    int want = UpperOf(ch);
    size_t start = 0;
    HWND focus = GetFocus();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == focus) start = i + 1;
    for (size_t n = 0; n < children.size(); ++n) {
        HWND c = children[(start + n) % children.size()];
        if (!Usable(c)) continue;
        UINT code = DlgCode(c);
        if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
        if ((code & DLGC_STATIC) && (StyleOf(c) & SS_NOPREFIX) &&
            !(code & DLGC_BUTTON))
            continue;
        char text[256];
        GetWindowText(c, text, sizeof text);
        if (MnemonicOf(text) == want) return c;
    }
    return nullptr;
}

// What a mnemonic does: a label moves the focus on to the next tab stop
// after it; a button is clicked; anything else takes the focus.
void ActOnMnemonic(Dialog* d, HWND control) {
    HWND h = d->hwnd;
    UINT code = DlgCode(control);
    if ((code & DLGC_STATIC)) {
        HWND next = GetNextDlgTabItem(h, control, FALSE);
        if (next && next != control) FocusControl(d, next, true);
        return;
    }
    if (code & DLGC_BUTTON) {
        if (!IsPushButton(control)) FocusControl(d, control, true);
        // The focus may have moved the dialog to its end.
        if (IsWindow(control) && FindDialog(h)) ClickButton(h, control);
        return;
    }
    FocusControl(d, control, true);
}

// Enter: the focused push button, else the default one (IDOK when the
// dialog names none).
void PressDefault(Dialog* d) {
    HWND h = d->hwnd;
    HWND focus = GetFocus();
    HWND button = nullptr;
    if (focus && TopLevelOf(focus) == h && IsPushButton(focus)) {
        button = focus;
    } else {
        LRESULT def = SendMessage(h, DM_GETDEFID, 0, 0);
        WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : WORD(IDOK);
        button = GetDlgItem(h, id);
        if (!button) {
            SendMessage(h, WM_COMMAND, id, MAKELONG(0, BN_CLICKED));
            return;
        }
    }
    if (!Usable(button)) return;  // a greyed default does nothing
    ClickButton(h, button);
}

void PressCancel(Dialog* d) {
    HWND cancel = GetDlgItem(d->hwnd, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return;
    SendMessage(d->hwnd, WM_COMMAND, IDCANCEL, MAKELONG(WORD(uintptr_t(cancel)), BN_CLICKED));
}

// The next control in the order of the dialog's children, wrapping, that
// passes the test; from itself when it passes and is the only one.
template <typename Test>
HWND Step(const std::vector<HWND>& list, HWND from, bool previous, Test test) {
    if (list.empty()) return nullptr;
    size_t n = list.size();
    size_t at = n;
    for (size_t i = 0; i < n; ++i)
        if (list[i] == from) at = i;
    if (at == n) {
        // No starting control: the first (or last) that passes.
        for (size_t k = 0; k < n; ++k) {
            HWND c = list[previous ? n - 1 - k : k];
            if (test(c)) return c;
        }
        return nullptr;
    }
    for (size_t k = 1; k <= n; ++k) {
        size_t i = previous ? (at + n - k) % n : (at + k) % n;
        if (test(list[i])) return list[i];
    }
    return nullptr;
}

}  // namespace

UINT DlgCode(HWND control, const MSG* msg) {
    return UINT(SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                            reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(HWND control) {
    return (DlgCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void FocusControl(Dialog* d, HWND control, bool selectText) {
    if (!control) return;
    d->focusedOnce = true;
    SetFocus(control);
    if (GetFocus() != control) return;
    d->savedFocus = control;
    if (selectText && (DlgCode(control) & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, -1));
    if ((d = FindDialog(TopLevelOf(control))) != nullptr) SyncDefaultButton(d);
}

HWND FirstFocusable(HWND dialog) {
    if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) return first;
    for (HWND c : ChildrenOf(dialog))
        if (Usable(c) && !(DlgCode(c) & DLGC_STATIC)) return c;
    return nullptr;
}

void SyncDefaultButton(Dialog* d) {
    HWND h = d->hwnd;
    HWND focus = GetFocus();
    if (focus && focus != h && TopLevelOf(focus) == h) d->savedFocus = focus;
    HWND want = nullptr;
    if (focus && focus != h && TopLevelOf(focus) == h && IsPushButton(focus)) {
        want = focus;
    } else if (d->defId) {
        HWND def = GetDlgItem(h, d->defId);
        if (def && IsPushButton(def)) want = def;
    }
    if (want == d->lookDefault) return;
    HWND old = d->lookDefault;
    d->lookDefault = want;
    if (old && IsWindow(old) && TopLevelOf(old) == h)
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (want) SendMessage(want, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// The button's own procedure decides what a click does (checking,
// unchecking the rest of its group, notifying the dialog), whichever way the
// click came: the mouse, Space, a mnemonic, Enter or an arrow key.
void ClickButton(HWND, HWND button) { SendMessage(button, BM_CLICK, 0, 0); }

}  // namespace user::dialogs

using namespace user::dialogs;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    std::vector<HWND> list = ChildrenOf(dialog);
    return Step(list, control, previous != 0,
                [](HWND c) { return (StyleOf(c) & WS_TABSTOP) && Usable(c); });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return nullptr;
    std::vector<HWND> all = ChildrenOf(dialog);
    size_t at = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == control) at = i;
    if (at == all.size()) return nullptr;
    // The group runs from the control with WS_GROUP at or before it up to
    // the next control with WS_GROUP; the first control starts one anyway.
    size_t first = at;
    while (first > 0 && !(StyleOf(all[first]) & WS_GROUP)) --first;
    size_t last = at + 1;
    while (last < all.size() && !(StyleOf(all[last]) & WS_GROUP)) ++last;
    std::vector<HWND> group(all.begin() + long(first), all.begin() + long(last));
    HWND next = Step(group, control, previous != 0, Usable);
    return next ? next : control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    Dialog* d = FindDialog(dialog);
    if (!d || !msg || !msg->hwnd) return FALSE;
    HWND h = d->hwnd;
    if (msg->hwnd != h && TopLevelOf(msg->hwnd) != h) return FALSE;

    bool handled = false;
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = DlgCode(msg->hwnd, msg);
        if (code & DLGC_WANTALLKEYS) break;
        HWND focus = GetFocus();
        if (focus == h || (focus && TopLevelOf(focus) != h)) focus = nullptr;
        switch (msg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) break;
            HWND next = GetNextDlgTabItem(h, focus, user::IsKeyDown(VK_SHIFT));
            if (next) FocusControl(d, next, true);
            handled = true;
            break;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            handled = true;
            if (!focus) break;
            bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            // Labels, icons and group boxes of the group are passed over:
            // they cannot take the focus.
            HWND next = focus;
            for (int guard = 0; guard < 1024; ++guard) {
                next = GetNextDlgGroupItem(h, next, previous);
                if (!next || next == focus || !(DlgCode(next) & DLGC_STATIC)) break;
            }
            if (!next || next == focus) break;
            FocusControl(d, next, true);
            // An automatic radio button is chosen as the focus reaches it.
            if (GetFocus() == next && (StyleOf(next) & 0x0F) == BS_AUTORADIOBUTTON &&
                (DlgCode(next) & DLGC_RADIOBUTTON))
                ClickButton(h, next);
            break;
        }
        case VK_RETURN:
            PressDefault(d);
            handled = true;
            break;
        case VK_ESCAPE:
            PressCancel(d);
            handled = true;
            break;
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        // A letter alone is a mnemonic where the focus does not take it.
        UINT code = DlgCode(msg->hwnd, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        unsigned char ch = static_cast<unsigned char>(msg->wParam);
        if (ch <= ' ') break;
        if (HWND target = FindMnemonic(h, ch)) {
            ActOnMnemonic(d, target);
            handled = true;
        }
        break;
    }
    case WM_SYSKEYDOWN:
        // The system keys of a control (Alt+F4, Alt+Space) are the
        // dialog's: they close it or open its menu, never the control's.
        if (msg->hwnd != h && (msg->wParam == VK_F4 || msg->wParam == VK_SPACE)) {
            TranslateMessage(msg);
            SendMessage(h, msg->message, msg->wParam, msg->lParam);
            handled = true;
        }
        break;
    case WM_SYSCHAR: {
        unsigned char ch = static_cast<unsigned char>(msg->wParam);
        HWND target = ch > ' ' ? FindMnemonic(h, ch) : nullptr;
        if (target) {
            ActOnMnemonic(d, target);
            handled = true;
        } else if (msg->hwnd != h) {
            SendMessage(h, msg->message, msg->wParam, msg->lParam);
            handled = true;
        }
        break;
    }
    default: break;
    }
    if (!handled) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if ((d = FindDialog(h)) != nullptr) SyncDefaultButton(d);
    return TRUE;
}
