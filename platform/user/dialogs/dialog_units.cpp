// Dialog units: the dialog font a template names, taken at the display's
// resolution, and the base units measured in it.  A horizontal dialog unit
// is a quarter of the font's average character width, a vertical one an
// eighth of its cell height, so that a dialog keeps its proportions in any
// font and on any screen.
#include <cstring>

#include "platform/user/dialogs/dialog_internal.h"
#include "platform/user/user_state.h"

namespace user::dialogs {

// The display's resolution, as the desktop sets it (96 dpi unless it says
// otherwise): the dialogs grow with it on a dense screen.
int DialogDpi() { return user::detail::DisplayDpi(); }

BaseUnits MeasureBaseUnits(HFONT font) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    BaseUnits b;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return b;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    DWORD extent = GetTextExtent(dc, kLetters, 52);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    b.letters = int(LOWORD(extent));
    b.x = (b.letters + 26) / 52;
    b.y = int(HIWORD(extent));
    // A font that measures nothing would make every control empty; the
    // classic system font's units keep the dialog usable.
    if (b.x <= 0) {
        b.x = 8;
        b.letters = 0;
    }
    if (b.y <= 0) b.y = 16;
    return b;
}

DialogFont MakeDialogFont(const DialogTemplate& t) {
    DialogFont f;
    if ((t.style & DS_SETFONT) && t.faceName && *t.faceName && t.pointSize > 0) {
        // The point size at the display's resolution, as a character
        // height: negative asks for the em height rather than the cell.
        int height = -((t.pointSize * DialogDpi() + 36) / 72);
        f.font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, t.faceName);
        f.owned = f.font != nullptr;
    }
    if (!f.font) f.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    f.units = MeasureBaseUnits(f.font);
    return f;
}

}  // namespace user::dialogs

using namespace user::dialogs;

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    Dialog* d = FindDialog(dialog);
    if (!d || !rect) return FALSE;
    const BaseUnits& b = d->font.units;
    rect->left = int16_t(UnitsToPixelsX(rect->left, b));
    rect->right = int16_t(UnitsToPixelsX(rect->right, b));
    rect->top = int16_t(UnitsToPixelsY(rect->top, b));
    rect->bottom = int16_t(UnitsToPixelsY(rect->bottom, b));
    return TRUE;
}
