// The dialog class's window procedure and the default dialog processing.
// Every message goes to the dialog procedure first; what it answers with
// FALSE gets DefDlgProc: the default button's id, WM_NEXTDLGCTL, the
// focus given back when the dialog is activated again, Close as Cancel,
// and the background the dialog procedure chooses with WM_CTLCOLOR.
#include "platform/user/dialogs/dialog_internal.h"

namespace user::dialogs {

void AttachRecord(HWND window, Dialog* d);
void DetachRecord(Dialog* d);

namespace {

// A focus inside the dialog is remembered, to be given back later.
void RememberFocus(Dialog* d) {
    HWND f = GetFocus();
    if (f && f != d->hwnd && TopLevelOf(f) == d->hwnd) d->savedFocus = f;
}

bool CanTakeFocus(HWND dialog, HWND control) {
    return control && IsWindow(control) && TopLevelOf(control) == dialog &&
           IsWindowVisible(control) && IsWindowEnabled(control);
}

void GiveFocusBack(Dialog* d) {
    HWND target = CanTakeFocus(d->hwnd, d->savedFocus) ? d->savedFocus : FirstFocusable(d->hwnd);
    if (!target) return;
    // The first focus a dialog gives selects an edit field's text; coming
    // back later keeps the caret where the user left it.
    FocusControl(d, target, !d->focusedOnce);
}

HBRUSH BrushOf(LRESULT answer) {
    // The dialog procedure answers the brush in a BOOL.
    return reinterpret_cast<HBRUSH>(uintptr_t(uint32_t(answer)));
}

}  // namespace

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpCreateParams) AttachRecord(window, static_cast<Dialog*>(cs->lpCreateParams));
    }
    Dialog* d = FindDialog(window);
    LRESULT answer = 0;
    if (d && d->proc) answer = d->proc(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        if ((d = FindDialog(window)) != nullptr) DetachRecord(d);
        return DefWindowProc(window, message, wParam, lParam);
    }
    if (answer) {
        if (message == WM_CTLCOLOR) return LRESULT(uintptr_t(BrushOf(answer)));
        // A dialog procedure that takes its deactivation as handled keeps
        // the dialog active: the window answers 0, the refusal.
        if (message == WM_NCACTIVATE) return FALSE;
        return answer;
    }
    // Messages a dialog procedure handles by answering FALSE still get the
    // default processing, as the procedure's answer cannot tell.
    return DefDlgProc(window, message, wParam, lParam);
}

}  // namespace user::dialogs

using namespace user::dialogs;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* d = FindDialog(dialog);
    if (!d) return DefWindowProc(dialog, message, wParam, lParam);
    HWND h = d->hwnd;
    switch (message) {
    case WM_INITDIALOG: return FALSE;
    case WM_GETDLGCODE: return 0;
    case WM_GETFONT: return LRESULT(reinterpret_cast<uintptr_t>(d->font.font));
    case WM_CTLCOLOR: return 0;  // the controls' own colours
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        LRESULT answer = SendMessage(h, WM_CTLCOLOR, wParam, MAKELONG(WORD(uintptr_t(h)), CTLCOLOR_DLG));
        RECT r;
        GetClientRect(h, &r);
        if (answer) {
            FillRect(dc, &r, BrushOf(answer));
        } else {
            // Without an answer, the face the controls default to.
            HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
            FillRect(dc, &r, face);
            DeleteObject(face);
        }
        return 1;
    }
    case DM_GETDEFID:
        return d->defId ? LRESULT(MAKELONG(d->defId, DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        d->defId = WORD(wParam);
        SyncDefaultButton(d);
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        if (LOWORD(lParam)) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            HWND from = GetFocus();
            if (!from || TopLevelOf(from) != h || from == h) from = nullptr;
            target = GetNextDlgTabItem(h, from, wParam != 0);
        }
        if (target && TopLevelOf(target) == h && target != h) FocusControl(d, target, true);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            RememberFocus(d);
        } else {
            GiveFocusBack(d);
        }
        return 0;
    case WM_SETFOCUS:
        // The focus given to the dialog itself goes on to its control.
        GiveFocusBack(d);
        return 0;
    case WM_CLOSE: {
        // Close is the Cancel button, when there is one that is enabled;
        // the dialog procedure decides what that does.
        HWND cancel = GetDlgItem(h, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        SendMessage(h, WM_COMMAND, IDCANCEL, MAKELONG(WORD(uintptr_t(cancel)), 0));
        return 0;
    }
    default: return DefWindowProc(dialog, message, wParam, lParam);
    }
}
