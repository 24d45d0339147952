// Process start-up shared by every program: installs a backend, opens the
// screen, settles the module's identity and runs WinMain.
//
// The two entry calls are inline so that the reference to the program's
// WinMain sits in the program's own object: the platform's archive never
// has to reach back up into the application's.
#pragma once

#include "platform/backend/backend.h"
#include "platform/platform.h"

namespace kernel {

using EntryPoint = int (*)(HINSTANCE, HINSTANCE, const char*, int);

// Joins argv[1..] with single blanks into the command line, then as
// RunEntry.
int RunModuleArgs(int argc, char** argv, const char* moduleName, EntryPoint entry);
// Takes the module's instance lock, opens the screen of the installed
// backend and calls entry.  Returns its result; on a display that cannot
// be opened, prints one line to stderr and returns 2.  Without
// instanceLock the lock is neither taken nor tested (a program run by
// another's rules, such as a screen-saver daemon's hack) and entry is told
// of no previous instance.
int RunEntry(const char* commandLine, const char* moduleName, EntryPoint entry,
             bool instanceLock = true);

// The exit status of a program whose display went away.
constexpr int kExitDisplayLost = backend::kExitDisplayLost;
// Ends the process after the display has gone away, as a backend's
// display-loss handler: every top-level window is destroyed the normal way
// (its procedure sees WM_DESTROY and stores what it keeps, which needs no
// display), then the process exits with kExitDisplayLost.
[[noreturn]] void EndAfterDisplayLoss();

// The same with the program's WinMain.
inline int RunModule(int argc, char** argv, const char* moduleName) {
    return RunModuleArgs(argc, argv, moduleName, &::WinMain);
}
// The same with the command line given whole (the headless driver).
inline int RunModuleWithCommandLine(const char* commandLine, const char* moduleName) {
    return RunEntry(commandLine, moduleName, &::WinMain);
}

}  // namespace kernel
