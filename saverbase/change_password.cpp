// The change-password dialog, run by the configuration's "S&et Password...":
// sets, changes or removes the password that every saver shares, and opens
// the help topic on the Help button and on F1.
//
// It has two modes, chosen when it opens: with a stored password the old
// one must be typed first (which enables the new fields); without one OK is
// enabled, and the default, only while the new field has text.
#include <cstring>

#include "saverbase/password.h"
#include "saverbase/saver_base.h"

int16_t HelpShown;
static char StoredPassword[PASSWORD_BUFFER];

static struct {
    HWND oldField, newField, retypeField, ok, oldLabel, newLabel, retypeLabel;
} Controls;

// The dialog's texts beyond the password's names: strings 1004-1006, 1008
// and 1009.
struct ChangeTexts {
    char mismatch[255];
    char caption[30];
    char oldWrong[255];
    char noHelp[255];
    char helpFile[13];
};

static void LoadChangeTexts(ChangeTexts* texts) {
    LoadString(InstanceHandle, 1004, texts->mismatch, sizeof texts->mismatch);
    LoadString(InstanceHandle, 1005, texts->caption, sizeof texts->caption);
    LoadString(InstanceHandle, 1006, texts->oldWrong, sizeof texts->oldWrong);
    LoadString(InstanceHandle, 1009, texts->helpFile, sizeof texts->helpFile);
    LoadString(InstanceHandle, 1008, texts->noHelp, sizeof texts->noHelp);
}

// Whether an edit field holds any text; the text itself is cleared at once.
static bool HasText(HWND dialog, int id) {
    char text[PASSWORD_BUFFER];
    GetDlgItemText(dialog, id, text, sizeof text);
    bool any = text[0] != 0;
    ClearPassword(text, sizeof text);
    return any;
}

static void EnableNewFields(BOOL enable) {
    EnableWindow(Controls.newField, enable);
    EnableWindow(Controls.newLabel, enable);
    EnableWindow(Controls.retypeField, enable);
    EnableWindow(Controls.retypeLabel, enable);
}

static void InitDialog(HWND dialog) {
    Controls.oldField = GetDlgItem(dialog, IDC_OLD_PASSWORD);
    Controls.newField = GetDlgItem(dialog, IDC_NEW_PASSWORD);
    Controls.retypeField = GetDlgItem(dialog, IDC_RETYPE_PASSWORD);
    Controls.ok = GetDlgItem(dialog, IDOK);
    Controls.oldLabel = GetDlgItem(dialog, IDC_OLD_PASSWORD_LABEL);
    Controls.newLabel = GetDlgItem(dialog, IDC_NEW_PASSWORD_LABEL);
    Controls.retypeLabel = GetDlgItem(dialog, IDC_RETYPE_PASSWORD_LABEL);

    PostMessage(Controls.oldField, EM_LIMITTEXT, PASSWORD_BUFFER - 1, 0);
    PostMessage(Controls.newField, EM_LIMITTEXT, PASSWORD_BUFFER - 1, 0);
    PostMessage(Controls.retypeField, EM_LIMITTEXT, PASSWORD_BUFFER - 1, 0);

    PasswordTexts texts;
    LoadPasswordTexts(&texts);
    GetPrivateProfileString(texts.passwordSection, texts.passwordKey, "", StoredPassword,
                            sizeof StoredPassword, texts.iniFile);
    if (StoredPassword[0]) {
        EnableNewFields(FALSE);
        SetFocus(Controls.oldField);
    } else {
        EnableWindow(Controls.oldField, FALSE);
        EnableWindow(Controls.oldLabel, FALSE);
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(Controls.ok, FALSE);
        SetFocus(Controls.newField);
    }
}

// OK: checks the old password and the retyped copy, then stores the new
// one.  TRUE when the dialog ended.
static BOOL ChangePassword(HWND dialog) {
    PasswordTexts texts;
    ChangeTexts change;
    LoadPasswordTexts(&texts);
    LoadChangeTexts(&change);

    char oldText[PASSWORD_BUFFER], newText[PASSWORD_BUFFER], retyped[PASSWORD_BUFFER];
    GetDlgItemText(dialog, IDC_OLD_PASSWORD, oldText, sizeof oldText);
    ConvertPassword(oldText);
    GetDlgItemText(dialog, IDC_NEW_PASSWORD, newText, sizeof newText);
    GetDlgItemText(dialog, IDC_RETYPE_PASSWORD, retyped, sizeof retyped);
    auto clear = [&] {
        ClearPassword(oldText, sizeof oldText);
        ClearPassword(newText, sizeof newText);
        ClearPassword(retyped, sizeof retyped);
    };

    if (StoredPassword[0] && lstrcmpi(oldText, StoredPassword) != 0) {
        clear();
        MessageBox(dialog, change.oldWrong, change.caption, MB_OK | MB_ICONSTOP);
        SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
        SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
        SetDlgItemText(dialog, IDC_OLD_PASSWORD, "");
        SetFocus(Controls.oldField);
        return FALSE;
    }
    if (lstrcmpi(newText, retyped) != 0) {
        clear();
        MessageBox(dialog, change.mismatch, change.caption, MB_OK | MB_ICONSTOP);
        SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
        SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
        SetFocus(Controls.newField);
        return FALSE;
    }

    EndDialog(dialog, 1);
    ConvertPassword(newText);
    // Said before the write, so that the write itself leaves the file 0600.
    if (newText[0]) SetPrivateProfileSecret(texts.iniFile);
    WritePrivateProfileString(texts.passwordSection, texts.passwordKey, newText, texts.iniFile);
    clear();
    ClearPassword(StoredPassword, sizeof StoredPassword);
    if (HelpShown) WinHelp(dialog, change.helpFile, HELP_QUIT, 0);
    return TRUE;
}

static void ShowHelp(HWND dialog) {
    ChangeTexts change;
    LoadChangeTexts(&change);
    HelpShown = (int16_t)(WinHelp(dialog, change.helpFile, HELP_CONTEXT, HELP_CONTEXT_PASSWORD) != 0);
    if (!HelpShown) MessageBox(dialog, change.noHelp, PasswordCaption, MB_OK);
}

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_INITDIALOG) {
        InitDialog(dialog);
        return 0;  // the focus has been set
    }
    if (HelpMessage && message == HelpMessage) {
        ShowHelp(dialog);
        return 0;
    }
    if (message != WM_COMMAND) return 0;

    switch (LOWORD(wParam)) {
    case IDC_OLD_PASSWORD:
        EnableNewFields(HasText(dialog, IDC_OLD_PASSWORD));
        return 0;
    case IDC_NEW_PASSWORD: {
        bool any = HasText(dialog, IDC_NEW_PASSWORD);
        if (StoredPassword[0]) {
            EnableWindow(Controls.ok, TRUE);
        } else {
            SendMessage(dialog, DM_SETDEFID, any ? IDOK : IDCANCEL, 0);
            EnableWindow(Controls.ok, any);
        }
        return 0;
    }
    case IDOK:
        return ChangePassword(dialog);
    case IDCANCEL: {
        EndDialog(dialog, 0);
        ClearPassword(StoredPassword, sizeof StoredPassword);
        if (HelpShown) {
            ChangeTexts change;
            LoadChangeTexts(&change);
            WinHelp(dialog, change.helpFile, HELP_QUIT, 0);
        }
        return 0;
    }
    case IDC_PASSWORD_HELP:
        ShowHelp(dialog);
        return 0;
    }
    return 0;
}
