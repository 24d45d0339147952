// What the configuration dialog and its nested dialogs share: the
// registration start-up asks for before the dialog runs (no classes of the
// module's own), and their answer to WM_CTLCOLOR.
#include "settings/dialogs.h"

BOOL RegisterDialogClasses(HINSTANCE instance) {
    (void)instance;
    return TRUE;
}

BOOL AnswerControlColour(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(lParam) > CTLCOLOR_STATIC) return FALSE;
    HDC dc = (HDC)wParam;
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(192, 192, 192));
    return (BOOL)(uintptr_t)GetStockObject(LTGRAY_BRUSH);
}
