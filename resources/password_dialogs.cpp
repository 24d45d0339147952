// Templates of the three password dialogs: change password (2000), enter
// password (2001) and wrong password (2002).  Positions and sizes are in
// dialog units of "MS Sans Serif" 8.  Labels start a group; edit fields
// have a border, a tab stop and the password style; buttons a tab stop.
#include "resources/password_dialogs.h"

// Popup, caption, system menu, modal frame, the font given: 0x80C800C0.
#define PASSWORD_DIALOG_STYLE (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT)
static_assert(PASSWORD_DIALOG_STYLE == 0x80C800C0L, "the password dialogs' style");

#define LABEL (SS_LEFT | WS_GROUP)
#define FIELD (WS_BORDER | WS_TABSTOP | ES_PASSWORD)
#define BUTTON (BS_PUSHBUTTON | WS_TABSTOP)
#define DEFAULT_BUTTON (BS_DEFPUSHBUTTON | WS_TABSTOP)

static const DialogItemTemplate ChangePasswordItems[] = {
    {"STATIC", "&Old Password:", IDC_OLD_PASSWORD_LABEL, LABEL, 4, 3, 80, 14},
    {"EDIT", "", IDC_OLD_PASSWORD, FIELD, 84, 3, 80, 14},
    {"STATIC", "&New Password:", IDC_NEW_PASSWORD_LABEL, LABEL, 4, 21, 80, 14},
    {"EDIT", "", IDC_NEW_PASSWORD, FIELD, 84, 21, 80, 14},
    {"STATIC", "&Retype New Password:", IDC_RETYPE_PASSWORD_LABEL, LABEL, 4, 39, 80, 14},
    {"EDIT", "", IDC_RETYPE_PASSWORD, FIELD, 84, 39, 80, 14},
    {"BUTTON", "OK", IDOK, DEFAULT_BUTTON, 4, 59, 40, 14},
    {"BUTTON", "&Help", IDC_PASSWORD_HELP, BUTTON, 64, 59, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BUTTON, 124, 59, 40, 14},
};

static const DialogItemTemplate GetPasswordItems[] = {
    {"STATIC",
     "The screen saver you are using is password protected.  You must type in the screen "
     "saver password to turn off the screen saver.",
     -1, LABEL, 31, 3, 140, 40},
    {"STATIC", "Password:", IDC_PASSWORD_LABEL, LABEL, 31, 45, 40, 14},
    {"EDIT", "", IDC_PASSWORD, FIELD, 71, 45, 80, 14},
    {"BUTTON", "OK", IDOK, DEFAULT_BUTTON, 31, 66, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BUTTON, 111, 66, 40, 14},
    // The icon is set when the dialog opens.
    {"STATIC", "", IDC_PASSWORD_ICON, SS_ICON, 3, 3, 32, 32},
};

static const DialogItemTemplate InvalidPasswordItems[] = {
    {"STATIC", "", IDC_PASSWORD_ICON, SS_ICON, 3, 3, 0, 0},
    {"STATIC", "Incorrect password;\n\nCheck your screen saver password and try again.", -1,
     LABEL, 40, 3, 130, 40},
    {"BUTTON", "OK", IDOK, DEFAULT_BUTTON, 70, 50, 40, 14},
};

#define ITEMS(table) table, sizeof table / sizeof table[0]

static const DialogTemplate Templates[] = {
    {DLG_CHANGE_PASSWORD, PASSWORD_DIALOG_STYLE, 8, 16, 174, 79, "Change Password",
     "MS Sans Serif", 8, ITEMS(ChangePasswordItems)},
    {DLG_GET_PASSWORD, PASSWORD_DIALOG_STYLE, 250, 175, 170, 96, "<name of screensaver>",
     "MS Sans Serif", 8, ITEMS(GetPasswordItems)},
    {DLG_INVALID_PASSWORD, PASSWORD_DIALOG_STYLE, 8, 16, 174, 79, "<name of screen saver>",
     "MS Sans Serif", 8, ITEMS(InvalidPasswordItems)},
};

const DialogTemplate* PasswordDialogTemplates(size_t* count) {
    *count = sizeof Templates / sizeof Templates[0];
    return Templates;
}
