// The screen-saver shell: start-up and modes, the default saver procedure
// that watches the input and closes the saver, and the password check.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Start-up.
extern HINSTANCE InstanceHandle;
extern HWND SaverWindow;
extern UINT HelpMessage;

BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous);
int RunConfigureDialog(HINSTANCE instance, BOOL owned);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);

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

// Back to the state of a fresh process (tests): the shell's own state, and
// with ResetModuleForTests every module's, ready for a new start-up.
void ResetShellForTests();
void ResetModuleForTests();
