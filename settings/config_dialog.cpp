// The configuration dialog: every option of the saver on one page, the
// rules that enable and disable its controls, and the fourteen writes of
// its OK.  It opens the Demoraliser options and the information page
// (demoraliser_dialog.cpp) and the change-password dialog (saverbase/), each
// owned by it.  What the dialogs share (the class registration, the
// control colours) is in dialog_shared.cpp.
#include <cstdio>
#include <cstring>

#include "resources/resources.h"
#include "settings/dialogs.h"
#include "settings/keys.h"
#include "settings/settings.h"
#include "saverbase/password.h"
#include "saverbase/saver_base.h"

float PendingTotaliserCost;
int16_t PendingTotaliserReset;
int16_t PendingDisplayDraw;
char PendingTotaliserPrefix[11];

// The buttons whose handles the dialog keeps from its initialisation.
static struct {
    HWND okButton;
    HWND setPasswordButton;
    HWND demoraliserButton;
} Config;

// Runs a nested dialog owned by the configuration dialog; without a
// procedure instance the command does nothing.
static void RunNestedDialog(HWND owner, UINT templateId, DLGPROC proc) {
    DLGPROC instance = (DLGPROC)MakeProcInstance((FARPROC)proc, InstanceHandle);
    if (!instance) return;
    DialogBox(InstanceHandle, MAKEINTRESOURCE(templateId), owner, instance);
    FreeProcInstance((FARPROC)instance);
}

// "S&et Password..." runs the change-password dialog (template 2000, with
// its own procedure) owned by this dialog; the caller then moves the focus
// to OK.  The password is written there, whatever this dialog does next.
static void RunChangePasswordDialog(HWND dialog) {
    RunNestedDialog(dialog, DLG_CHANGE_PASSWORD, DLGCHANGEPASSWORD);
}

// "Leave &Footprints" only means something when the balls move away and
// leave the screen showing: random positioning on, no clearing, no
// Demoraliser.
static void UpdateFootprints(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDC_FOOTPRINTS),
                 !Settings.Totaliser && IsDlgButtonChecked(dialog, IDC_RANDOM) && !Settings.Clear);
}

static void SetCheck(HWND dialog, int id, int on) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

static void FillList(HWND dialog, int id, int count, int selected) {
    char text[8];
    for (int i = 1; i <= count; i++) {
        snprintf(text, sizeof text, "%d", i);
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, (LPARAM)text);
    }
    // A stored value out of range selects nothing; OK then asks for one.
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, (WPARAM)(intptr_t)(selected - 1), 0);
}

static void InitConfigureDialog(HWND dialog) {
    LoadStringResources();
    LoadSettings();

    // The four switches that the dialog toggles itself hold 0 or 1 from
    // here on, so that a stored 2 cannot leave a box that no click turns off.
    Settings.PWProtected = Settings.PWProtected != 0;
    Settings.Totaliser = Settings.Totaliser != 0;
    Settings.Clear = Settings.Clear != 0;
    Settings.DisplayRandom = Settings.DisplayRandom != 0;

    SetCheck(dialog, IDC_PWPROTECTED, Settings.PWProtected);
    Config.setPasswordButton = GetDlgItem(dialog, IDC_SET_PASSWORD);
    EnableWindow(Config.setPasswordButton, Settings.PWProtected);

    SetCheck(dialog, IDC_TOTALISER, Settings.Totaliser);
    Config.demoraliserButton = GetDlgItem(dialog, IDC_DEMORALISER);
    EnableWindow(Config.demoraliserButton, Settings.Totaliser);

    FillList(dialog, IDC_BALLS, 10, Settings.Balls);
    FillList(dialog, IDC_LINES, 5, Settings.Lines);

    SetCheck(dialog, Settings.Generation == 0   ? IDC_RUNTIME
                     : Settings.Generation == 1 ? IDC_DAILY
                                                : IDC_WEEKLY,
             1);
    if (Settings.Clear) SetCheck(dialog, IDC_CLEAR, 1);
    if (Settings.FootPrints) SetCheck(dialog, IDC_FOOTPRINTS, 1);
    SetCheck(dialog, Settings.BallSize == 0   ? IDC_SMALL
                     : Settings.BallSize == 1 ? IDC_MEDIUM
                                              : IDC_LARGE,
             1);
    if (Settings.DisplayRandom) SetCheck(dialog, IDC_RANDOM, 1);
    if (Settings.Dropper) SetCheck(dialog, IDC_DROPPER, 1);

    // Large balls do not fit a narrow screen: the saver shows them medium
    // there, and so does the dialog.  The button, not BallSize, is asked, so
    // that any value shown as large moves to medium.
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (desktop.right <= 640) {
        if (IsDlgButtonChecked(dialog, IDC_LARGE)) {
            SetCheck(dialog, IDC_LARGE, 0);
            SetCheck(dialog, IDC_MEDIUM, 1);
        }
        EnableWindow(GetDlgItem(dialog, IDC_LARGE), FALSE);
    }

    EnableWindow(GetDlgItem(dialog, IDC_RANDOM), !Settings.Totaliser);
    UpdateFootprints(dialog);

    PendingTotaliserCost = Settings.TotaliserCost;
    PendingTotaliserReset = Settings.TotaliserReset;
    PendingDisplayDraw = Settings.DisplayDraw;
    strcpy(PendingTotaliserPrefix, Settings.TotaliserPrefix);

    Config.okButton = GetDlgItem(dialog, IDOK);
}

static int16_t Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) ? 1 : 0; }

// OK: every option read from its control and written at once, in this
// order; a list without a selection stops the writing with a message box
// and leaves the dialog open.
static BOOL SaveConfiguration(HWND dialog) {
    Settings.PWProtected = Checked(dialog, IDC_PWPROTECTED);
    WriteIntSetting(SectionName, PWProtectedKey, Settings.PWProtected);
    Settings.Clear = Checked(dialog, IDC_CLEAR);
    WriteIntSetting(SectionName, ClearKey, Settings.Clear);
    Settings.Totaliser = Checked(dialog, IDC_TOTALISER);
    WriteIntSetting(SectionName, TotaliserKey, Settings.Totaliser);
    Settings.FootPrints = Checked(dialog, IDC_FOOTPRINTS);
    WriteIntSetting(SectionName, FootPrintsKey, Settings.FootPrints);
    Settings.DisplayRandom = Checked(dialog, IDC_RANDOM);
    WriteIntSetting(SectionName, DisplayRandomKey, Settings.DisplayRandom);
    Settings.Dropper = Checked(dialog, IDC_DROPPER);
    WriteIntSetting(SectionName, DropperKey, Settings.Dropper);
    Settings.Generation = Checked(dialog, IDC_RUNTIME) ? 0 : Checked(dialog, IDC_DAILY) ? 1 : 2;
    WriteIntSetting(SectionName, GenerationKey, Settings.Generation);

    LRESULT balls = SendDlgItemMessage(dialog, IDC_BALLS, CB_GETCURSEL, 0, 0);
    if (balls == CB_ERR) {
        MessageBox(dialog, "Invalid number of balls", SectionName, MB_OK | MB_ICONSTOP);
        return TRUE;
    }
    Settings.Balls = (int16_t)(balls + 1);
    WriteIntSetting(SectionName, BallsKey, Settings.Balls);

    LRESULT lines = SendDlgItemMessage(dialog, IDC_LINES, CB_GETCURSEL, 0, 0);
    if (lines == CB_ERR) {
        MessageBox(dialog, "Invalid number of lines", SectionName, MB_OK | MB_ICONSTOP);
        return TRUE;
    }
    Settings.Lines = (int16_t)(lines + 1);
    WriteIntSetting(SectionName, LinesKey, Settings.Lines);

    Settings.BallSize = Checked(dialog, IDC_SMALL) ? 0 : Checked(dialog, IDC_MEDIUM) ? 1 : 2;
    Settings.BallPixels = BallPixelsFor(Settings.BallSize);
    WriteIntSetting(SectionName, BallSizeKey, Settings.BallSize);

    Settings.TotaliserCost = PendingTotaliserCost;
    Settings.TotaliserReset = PendingTotaliserReset;
    Settings.DisplayDraw = PendingDisplayDraw;
    strcpy(Settings.TotaliserPrefix, PendingTotaliserPrefix);

    WritePrivateProfileString(SectionName, TotaliserPrefixKey, Settings.TotaliserPrefix,
                              IniFileName);
    // Wide enough for the largest single-precision value in "%3.2f".
    char cost[64];
    snprintf(cost, sizeof cost, "%3.2f", (double)Settings.TotaliserCost);
    WritePrivateProfileString(SectionName, TotaliserCostKey, cost, IniFileName);
    WriteIntSetting(SectionName, TotaliserResetKey, Settings.TotaliserReset);
    WriteIntSetting(SectionName, DisplayDrawKey, Settings.DisplayDraw);

    EndDialog(dialog, 1);
    return TRUE;
}

static BOOL OnConfigureCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK: return SaveConfiguration(dialog);
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_INFO: RunNestedDialog(dialog, IDD_INFORMATION, InformationProc); return FALSE;
    case IDC_PWPROTECTED:
        Settings.PWProtected ^= 1;
        SetCheck(dialog, IDC_PWPROTECTED, Settings.PWProtected);
        EnableWindow(Config.setPasswordButton, Settings.PWProtected != 0);
        return FALSE;
    case IDC_SET_PASSWORD:
        RunChangePasswordDialog(dialog);
        SendMessage(dialog, WM_NEXTDLGCTL, (WPARAM)Config.okButton, 1);
        return FALSE;
    case IDC_CLEAR:
        Settings.Clear ^= 1;
        SetCheck(dialog, IDC_CLEAR, Settings.Clear);
        UpdateFootprints(dialog);
        return FALSE;
    case IDC_TOTALISER:
        Settings.Totaliser ^= 1;
        SetCheck(dialog, IDC_TOTALISER, Settings.Totaliser);
        EnableWindow(Config.demoraliserButton, Settings.Totaliser != 0);
        EnableWindow(GetDlgItem(dialog, IDC_RANDOM), Settings.Totaliser == 0);
        UpdateFootprints(dialog);
        return FALSE;
    case IDC_DEMORALISER:
        RunNestedDialog(dialog, IDD_DEMORALISER, DemoraliserOptionsProc);
        return FALSE;
    case IDC_RANDOM:
        Settings.DisplayRandom ^= 1;
        SetCheck(dialog, IDC_RANDOM, Settings.DisplayRandom);
        UpdateFootprints(dialog);
        return FALSE;
    default: return FALSE;  // the others keep their own state until OK
    }
}

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOR: return AnswerControlColour(wParam, lParam);
    case WM_INITDIALOG: InitConfigureDialog(dialog); return TRUE;
    case WM_COMMAND: return OnConfigureCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

void ResetDialogsForTests() {
    PendingTotaliserCost = 0;
    PendingTotaliserReset = 0;
    PendingDisplayDraw = 0;
    PendingTotaliserPrefix[0] = 0;
    memset(&Config, 0, sizeof Config);
}
