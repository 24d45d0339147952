// What the saver window and the settings share with the shell, kept below
// both so that saver/ and settings/ never reach up into start-up: the
// module's instance and saver window, the default saver procedure that
// watches the input and closes the saver, and the password check.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Set by start-up.
extern HINSTANCE InstanceHandle;
extern HWND SaverWindow;
// The registered help message that F1 in a dialog becomes; 0 when none.
extern UINT HelpMessage;

// Input watch and closing.
struct MouseOriginPoint {
    int16_t x, y;
};
extern MouseOriginPoint MouseOrigin;
extern int16_t MouseOriginSet;
extern int16_t Closing;

LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RequestClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void NudgeCursor();

// Password check: non-zero when the saver may end.
int16_t AskPassword(HWND window);

// Back to the state of a fresh process (tests).
void ResetSaverBaseForTests();
