// A dialog's controls by id: GetDlgItem and the calls built on it.
#include <cstring>

#include "platform/user/dialogs/dialog_internal.h"

using namespace user::dialogs;

HWND GetDlgItem(HWND dialog, int id) {
    // -1 marks a control without an id: it cannot be asked for.
    if (!IsWindow(dialog) || id == -1 || WORD(id) == 0xFFFF) return nullptr;
    for (HWND c : ChildrenOf(dialog))
        if (GetWindowWord(c, GWW_ID) == WORD(id)) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    if (!IsWindow(control) || !(GetWindowLong(control, GWL_STYLE) & WS_CHILD)) return 0;
    WORD id = GetWindowWord(control, GWW_ID);
    return id == 0xFFFF ? -1 : int(id);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    return c ? GetWindowText(c, buffer, size) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? UINT(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog)) return FALSE;
    bool found = false;
    for (HWND c : ChildrenOf(dialog)) {
        int id = int(GetWindowWord(c, GWW_ID));
        if (id < firstId || id > lastId) continue;
        SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        found = found || id == checkId;
    }
    return found ? TRUE : FALSE;
}
