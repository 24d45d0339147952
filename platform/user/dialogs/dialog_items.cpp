// A dialog's controls by id: GetDlgItem and the calls built on it.  The
// button helpers (CheckDlgButton and its kin) live with the buttons.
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
