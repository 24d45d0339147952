// Hack mode: the saver as a hack of the XScreenSaver daemon, drawn into the
// daemon's window (the backend makes that window the screen).
#pragma once

#include "platform/platform.h"

// The entry point of hack mode, in WinMain's form: the saver window over
// the whole screen and its message loop, without the Windows switches.  The
// daemon owns the input, the locking and the end of the run, so the saver
// ends only when the platform asks it to (SIGTERM, the window gone), the
// normal way: its window destroyed and the total written back.  Another
// copy running is no reason not to run: the daemon starts hacks as it
// pleases, and previous is not looked at.  Returns 0.
int HackMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
