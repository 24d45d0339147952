// Process start-up shared by every program: installs a backend, opens the
// screen, settles the module's identity and runs WinMain.
#pragma once

#include "platform/backend/backend.h"

namespace kernel {

// Joins argv[1..] with single blanks into the command line, takes the
// module's instance lock, opens the screen of the installed backend and
// calls WinMain.  Returns its result; on a display that cannot be opened,
// prints one line to stderr and returns 2.
int RunModule(int argc, char** argv, const char* moduleName);
// The same with the command line given whole (the headless driver).
int RunModuleWithCommandLine(const char* commandLine, const char* moduleName);

}  // namespace kernel
