// The screen-saver shell: start-up and modes, the help message with its
// F1 hook.  The default saver procedure and the password check it shares
// with the saver window sit below, in saverbase/.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "saverbase/saver_base.h"

// Start-up.
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous);
int RunConfigureDialog(HINSTANCE instance, BOOL owned);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);

// Back to the state of a fresh process (tests): every module's state, ready
// for a new start-up.
void ResetModuleForTests();
