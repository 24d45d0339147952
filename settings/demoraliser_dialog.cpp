// The Demoraliser options, which edit the configuration dialog's working
// copies, and the information page, which only OK closes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "resources/resources.h"
#include "settings/dialogs.h"
#include "settings/settings.h"

static void InitDemoraliserOptions(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_RESET, BM_SETCHECK,
                       PendingTotaliserReset ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessage(dialog, IDC_DISPLAY_DRAW, BM_SETCHECK,
                       PendingDisplayDraw ? BST_CHECKED : BST_UNCHECKED, 0);
    char text[64];
    snprintf(text, sizeof text, "%3.2f", (double)PendingTotaliserCost);
    SendMessage(GetDlgItem(dialog, IDC_COST), WM_SETTEXT, 0, (LPARAM)text);
    SendMessage(GetDlgItem(dialog, IDC_PREFIX), WM_SETTEXT, 0, (LPARAM)PendingTotaliserPrefix);
}

static BOOL AcceptDemoraliserOptions(HWND dialog) {
    // The switches are taken first and kept even when the cost is refused.
    PendingTotaliserReset = IsDlgButtonChecked(dialog, IDC_RESET) ? 1 : 0;
    PendingDisplayDraw = IsDlgButtonChecked(dialog, IDC_DISPLAY_DRAW) ? 1 : 0;

    char text[50] = "";
    SendMessage(GetDlgItem(dialog, IDC_COST), WM_GETTEXT, sizeof text, (LPARAM)text);
    float cost = 0;
    int converted = sscanf(text, "%f", &cost);
    // A cost that is not a number at all, or that reads as "nan" or "inf",
    // is refused like a negative one: nothing else would tell the user, and
    // a cost that is not a finite number would turn the running total into
    // nonsense that is then written back at every run.
    if (converted != 1 || !std::isfinite(cost) || cost < 0) {
        MessageBox(dialog, "Negative cost per line not permitted", SectionName,
                   MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // "-0" reads as a negative zero, which "%3.2f" would write as "-0.00".
    PendingTotaliserCost = cost == 0 ? 0.0f : cost;

    SendMessage(GetDlgItem(dialog, IDC_PREFIX), WM_GETTEXT, sizeof text, (LPARAM)text);
    text[10] = '\0';
    strcpy(PendingTotaliserPrefix, text);

    EndDialog(dialog, 1);
    return TRUE;
}

BOOL DemoraliserOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOR: return AnswerControlColour(wParam, lParam);
    case WM_INITDIALOG: InitDemoraliserOptions(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: return AcceptDemoraliserOptions(dialog);
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Escape and Close arrive as IDCANCEL, which this page leaves unanswered:
// OK is the only way out of it.
BOOL InformationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOR: return AnswerControlColour(wParam, lParam);
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK) return FALSE;
        EndDialog(dialog, 1);
        return TRUE;
    default: return FALSE;
    }
}
