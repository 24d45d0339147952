// The configuration dialog (template 2003) and its two nested dialogs, the
// Demoraliser options (131) and the information page (130).
//
// The configuration dialog reads the settings when it opens and writes them
// at OK; the Demoraliser options edit only the working copies below, which
// the configuration dialog's OK commits and its Cancel drops.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Working copies of the Demoraliser options.
extern float PendingTotaliserCost;
extern int16_t PendingTotaliserReset;
extern int16_t PendingDisplayDraw;
extern char PendingTotaliserPrefix[11];

// Run by start-up before the configuration dialog: the module registers no
// classes of its own for the dialog's controls, so this always succeeds.
BOOL RegisterDialogClasses(HINSTANCE instance);

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DemoraliserOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL InformationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The three dialogs' answer to WM_CTLCOLOR: a light-grey background for
// every kind of control and for the dialog itself.
BOOL AnswerControlColour(WPARAM wParam, LPARAM lParam);

// Back to the state of a fresh process (tests).
void ResetDialogsForTests();
