// Modal dialogs: DialogBox, its own message loop, and EndDialog; above the
// making of a dialog (dialog_create.cpp), which it calls.  While the
// loop runs, the owner is disabled; every message passes the
// message-filter hook first and then the dialog's keyboard navigation,
// and messages for other windows (the owner's timers among them) are
// dispatched as usual.  The loop sleeps in GetMessage.  WM_QUIT ends it and
// is posted again for the loop outside.
#include "platform/user/dialogs/dialog_internal.h"

namespace user::dialogs {

int RunModalLoop(HWND dialog, HWND owner) {
    Dialog* d = FindDialog(dialog);
    if (!d) return -1;
    ModalFrame frame;
    frame.ended = d->ended;
    frame.result = d->result;
    d->modal = &frame;
    // A dialog that ended during its initialisation never shows.
    if (!frame.ended && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    while (!frame.ended) {
        MSG msg;
        BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got < 0) break;
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    int result = frame.result;
    if ((d = FindDialog(dialog)) != nullptr) d->modal = nullptr;
    // The owner comes back before the dialog goes, so that the activation
    // moves to it and not to some other window.
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    if (owner && IsWindow(owner) && IsWindowVisible(owner) && GetActiveWindow() != owner)
        SetActiveWindow(owner);
    return result;
}

int RunModalTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                     LPARAM param) {
    HWND top = owner ? TopLevelOf(owner) : nullptr;
    if (top && !IsWindow(top)) top = nullptr;
    // Only an owner this dialog disabled is enabled again afterwards.
    bool disabled = false;
    if (top && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        disabled = true;
    }
    HWND dialog = CreateFromTemplate(t, instance, owner, proc, param, false);
    if (!dialog) {
        if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
        return -1;
    }
    return RunModalLoop(dialog, disabled ? top : nullptr);
}

}  // namespace user::dialogs

using namespace user::dialogs;

int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                   LPARAM param) {
    const DialogTemplate* t = TemplateNamed(templateName);
    if (!t) return -1;
    return RunModalTemplate(*t, instance, owner, proc, param);
}

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

BOOL EndDialog(HWND dialog, int result) {
    Dialog* d = FindDialog(dialog);
    if (!d) return FALSE;
    d->ended = true;
    d->result = result;
    if (d->modal) {
        d->modal->ended = true;
        d->modal->result = result;
    } else {
        // A modeless dialog only hides: its maker destroys it.
        ShowWindow(d->hwnd, SW_HIDE);
    }
    return TRUE;
}
