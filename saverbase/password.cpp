// The password check at the end of a protected saver run: the
// enter-password dialog over the saver window, and the wrong-password
// dialog it runs when the password typed is not the stored one.
//
// The saver window, the settings and these dialogs all read the module's
// texts from its string table; the dialogs load what they need themselves
// when they need it, since they sit below the settings that keep the
// configuration's copies.
#include <cstring>

#include "saverbase/password.h"
#include "saverbase/saver_base.h"

int16_t WrongPasswordShown;
int16_t WrongPasswordClosing;

// The caption of both password dialogs and of the change-password dialog's
// help-failure box, in place of the templates' "<name of screen saver>".
const char PasswordCaption[40] = "Kelvora";

void LoadPasswordTexts(PasswordTexts* texts) {
    LoadString(InstanceHandle, 1007, texts->section, sizeof texts->section);
    LoadString(InstanceHandle, 1000, texts->protectedKey, sizeof texts->protectedKey);
    LoadString(InstanceHandle, 1001, texts->iniFile, sizeof texts->iniFile);
    LoadString(InstanceHandle, 1002, texts->passwordSection, sizeof texts->passwordSection);
    LoadString(InstanceHandle, 1003, texts->passwordKey, sizeof texts->passwordKey);
}

void KeepPasswordFilePrivate() {
    PasswordTexts texts;
    LoadPasswordTexts(&texts);
    char stored[PASSWORD_BUFFER];
    GetPrivateProfileString(texts.passwordSection, texts.passwordKey, "", stored, sizeof stored,
                            texts.iniFile);
    if (stored[0]) SetPrivateProfileSecret(texts.iniFile);
    ClearPassword(stored, sizeof stored);
}

static HINSTANCE InstanceOf(HWND window) {
    return (HINSTANCE)(uintptr_t)GetWindowWord(window, GWW_HINSTANCE);
}

int16_t SaverIsProtected() {
    PasswordTexts texts;
    LoadPasswordTexts(&texts);
    return GetPrivateProfileInt(texts.section, texts.protectedKey, 0, texts.iniFile) != 0;
}

int16_t PasswordReachesSaver() {
    if (!SaverIsProtected()) return 1;
    // Asked for here too, in case the protection came after the start.
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, TRUE, nullptr, 0);
    return ScreenSaverHoldsInput() ? 1 : 0;
}

int16_t AskPassword(HWND window) {
    HINSTANCE instance = InstanceOf(window);
    // Read afresh: the configuration may have changed it since the saver
    // started.
    if (!SaverIsProtected()) return 1;
    // From now on at the latest, what is typed reaches only the saver.
    SystemParametersInfo(SPI_SCREENSAVERRUNNING, TRUE, nullptr, 0);

    DLGPROC proc = (DLGPROC)MakeProcInstance((FARPROC)DLGGETPASSWORD, instance);
    if (!proc) return 0;
    int result = DialogBox(instance, MAKEINTRESOURCE(DLG_GET_PASSWORD), window, proc);
    FreeProcInstance((FARPROC)proc);
    // Only the right password ends the saver: a dialog that could not be
    // made (-1) keeps it running, as Cancel does.
    return result == 1 ? 1 : 0;
}

// Centres a dialog on the screen, its size unchanged.
static void CentreOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    int16_t x = int16_t(GetSystemMetrics(SM_CXSCREEN) / 2 + (r.left - r.right) / 2);
    int16_t y = int16_t(GetSystemMetrics(SM_CYSCREEN) / 2 + (r.top - r.bottom) / 2);
    MoveWindow(dialog, x, y, r.right - r.left, r.bottom - r.top, FALSE);
}

// True when the typed password converts to the stored one.
static bool PasswordMatches(HWND dialog) {
    char typed[PASSWORD_BUFFER];
    char stored[PASSWORD_BUFFER];
    PasswordTexts texts;
    LoadPasswordTexts(&texts);
    GetDlgItemText(dialog, IDC_PASSWORD, typed, sizeof typed);
    GetPrivateProfileString(texts.passwordSection, texts.passwordKey, "", stored, sizeof stored,
                            texts.iniFile);
    ConvertPassword(typed);
    bool matches = lstrcmpi(stored, typed) == 0;
    ClearPassword(typed, sizeof typed);
    ClearPassword(stored, sizeof stored);
    return matches;
}

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(dialog, PasswordCaption);
        SendDlgItemMessage(dialog, IDC_PASSWORD_ICON, WM_USER,
                           (WPARAM)LoadIcon(0, IDI_EXCLAMATION), 0);
        CentreOnScreen(dialog);
        PostMessage(GetDlgItem(dialog, IDC_PASSWORD), EM_LIMITTEXT, PASSWORD_BUFFER - 1, 0);
        ShowWindow(dialog, SW_SHOWNORMAL);
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED | MF_DISABLED);
        return TRUE;  // the focus goes to the password field

    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // The dialog keeps itself active, except while the wrong-password
        // dialog takes over.
        if (LOWORD(wParam) == 0 && !WrongPasswordShown) return TRUE;
        return 0;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            if (PasswordMatches(dialog)) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            WrongPasswordShown = 1;
            HINSTANCE instance = InstanceOf(dialog);
            DLGPROC proc = (DLGPROC)MakeProcInstance((FARPROC)DLGINVALIDPASSWORD, instance);
            DialogBox(instance, MAKEINTRESOURCE(DLG_INVALID_PASSWORD), dialog, proc);
            FreeProcInstance((FARPROC)proc);
            WrongPasswordShown = 0;
            GetSystemMenu(dialog, TRUE);
            // The enter-password dialog closes too: the saver goes on until
            // the next close request asks again.
            EndDialog(dialog, 0);
            return 0;
        }
        case IDCANCEL:
            GetSystemMenu(dialog, TRUE);
            EndDialog(dialog, 0);
            return 0;
        }
        return 0;

    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            return WrongPasswordShown ? 0 : (BOOL)(uintptr_t)dialog;
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY:
            return TRUE;
        }
        return 0;
    }
    return 0;
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(dialog, PasswordCaption);
        WrongPasswordClosing = 0;
        SendDlgItemMessage(dialog, IDC_PASSWORD_ICON, WM_USER, (WPARAM)LoadIcon(0, IDI_HAND), 0);
        ShowWindow(dialog, SW_SHOWNORMAL);
        return TRUE;

    case WM_NCACTIVATE:
        if (wParam == 0 && !WrongPasswordClosing) return TRUE;
        return 0;

    case WM_COMMAND:  // OK, Enter or Escape
        WrongPasswordClosing = 1;
        EndDialog(dialog, 1);
        return TRUE;

    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            return (BOOL)(uintptr_t)dialog;
        case SC_TASKLIST:
        case SC_HOTKEY:
            return TRUE;
        }
        return 0;
    }
    return 0;
}

void ResetPasswordForTests() {
    WrongPasswordShown = 0;
    WrongPasswordClosing = 0;
    HelpShown = 0;
}
