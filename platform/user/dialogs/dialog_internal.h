// The dialog manager's own state, shared by the files of this folder only:
// the record each dialog window carries, the dialog font and its base
// units, and the helpers navigation, the modal loop and message boxes use.
// The dialog manager is written on the public calls of the window layer;
// it needs nothing of the layer's insides.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace user::dialogs {

// The resolution the dialog font's point size is taken at.  One place, so
// that the display's real resolution can be wired in here.
int DialogDpi();

// The average character width and the cell height of a dialog's font.
struct BaseUnits {
    int x = 0;        // average width of the 52 letters A-Z, a-z, rounded
    int y = 0;        // cell height
    int letters = 0;  // the width of the 52 letters together
};
// The font a template asks for (its own reference, or the system font when
// the template names none) and its base units.
struct DialogFont {
    HFONT font = nullptr;
    bool owned = false;  // made for the dialog: deleted with it
    BaseUnits units;
};
DialogFont MakeDialogFont(const DialogTemplate& t);
BaseUnits MeasureBaseUnits(HFONT font);
// Dialog units to pixels, as MapDialogRect does.  Across, a unit is a
// quarter of the average width itself, not of its rounded value: the faces
// that stand in for the classic dialog fonts are a little wider for their
// height, and rounding their average down clipped labels that the
// templates were drawn to fit.
inline int UnitsToPixelsX(int du, const BaseUnits& b) {
    return b.letters > 0 ? du * b.letters / 208 : du * b.x / 4;
}
inline int UnitsToPixelsY(int du, const BaseUnits& b) { return du * b.y / 8; }

// The modal loop's own state: EndDialog writes here, the loop reads it.
struct ModalFrame {
    bool ended = false;
    int result = 0;
};

// What every dialog window carries.
struct Dialog {
    HWND hwnd = nullptr;
    uint32_t serial = 0;  // also in the window's extra bytes: a stale record is never taken
    DLGPROC proc = nullptr;
    DialogFont font;
    WORD defId = 0;               // the default push button's id; 0: none
    HWND lookDefault = nullptr;   // the push button that has the default look now
    HWND savedFocus = nullptr;    // the control to give the focus back to
    bool focusedOnce = false;     // the first focus selects an edit field's text
    bool ended = false;
    int result = 0;
    ModalFrame* modal = nullptr;  // set while DialogBox runs the dialog's loop
    const void* user = nullptr;   // what the platform's own dialogs keep with them
};

// The record of a live dialog window; nullptr for any other window.
Dialog* FindDialog(HWND window);

// The class every dialog window belongs to, registered on first use.
extern const char* const kDialogClass;
bool EnsureDialogClass();

// The module's template that name gives (MAKEINTRESOURCE(id) or "#id");
// nullptr when there is none.
const DialogTemplate* TemplateNamed(const char* name);
// Makes the dialog window and its controls from a template, sends
// WM_SETFONT to every control and WM_INITDIALOG to the procedure, and
// gives the focus as the answer asks.  The window is shown when the
// template is visible or show is set.  0 when it cannot be made.
HWND CreateFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner,
                        DLGPROC proc, LPARAM param, bool show);
// Runs the modal loop of a dialog made by CreateFromTemplate; destroys it.
int RunModalLoop(HWND dialog, HWND owner);
// The whole of DialogBoxParam for a template in memory.
int RunModalTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                     LPARAM param);

// --- navigation -----------------------------------------------------------
// What the control wants of the dialog's keys (WM_GETDLGCODE).
UINT DlgCode(HWND control, const MSG* msg = nullptr);
bool IsPushButton(HWND control);
// Gives the focus to a control as the dialog's keys do: an edit field gets
// its whole text selected.
void FocusControl(Dialog* d, HWND control, bool selectText);
// The first control that would take the focus: the first tab stop, else
// the first enabled, visible control that is not a label.
HWND FirstFocusable(HWND dialog);
// Brings the default look in line with the focus: a focused push button is
// the default while it has the focus, else the dialog's default id.
void SyncDefaultButton(Dialog* d);
// A click as the keyboard makes it: a push button tells its parent, a check
// box or radio button changes as its style says and tells its parent.
void ClickButton(HWND dialog, HWND button);

// The top-level window of a window (itself when it is one).
HWND TopLevelOf(HWND window);
// The direct children of a window, in creation order.
std::vector<HWND> ChildrenOf(HWND window);

}  // namespace user::dialogs
