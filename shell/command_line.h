// The program's command line as a Linux user types it, in front of the
// module's own.
//
// Flags that start with "--" come first: --help, --version, the hack flags
// by which the XScreenSaver daemon runs the saver in its own window
// (--root, --window-id, --fps), the idle start (--daemon), and settings
// for one run (--lines 3, --ball-size large, --no-clear ...).  Whatever follows them, or the whole
// line when it does not start with "--", is the module's command line and
// goes to WinMain unchanged, so that the Windows switches ("/s", "-c" ...)
// keep exactly their meaning.  "--" alone ends the flags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class CommandKind {
    Run,      // start the module (or, with hack set, the hack)
    Help,     // print CommandLineHelp() and exit 0
    Version,  // print the version and exit 0
    Error,    // print error on one line and exit 2
};

enum class HackTarget {
    None,    // not a hack run: the module's own modes
    Root,    // the root window, or the virtual root that the daemon names
    Window,  // an existing window, by id
};

struct ParsedCommandLine {
    CommandKind kind = CommandKind::Run;
    std::string moduleLine;  // WinMain's command line (Run, no hack)
    HackTarget hack = HackTarget::None;
    unsigned long window = 0;  // the window of HackTarget::Window
    bool daemon = false;       // --daemon: the idle start (no module line)
    // Setting key and value, in the order given; the values are checked and
    // in the form OverrideSetting reads.
    std::vector<std::pair<std::string, std::string>> overrides;
    std::string error;  // the message of Error, without the program's name
};

// Parses argv[1..argc-1].  xscreensaverWindow is the value of the
// environment variable XSCREENSAVER_WINDOW (nullptr when unset): the window
// the daemon asks a hack to draw into.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const char* xscreensaverWindow);

// The text of --help.
std::string CommandLineHelp();

// Every flag the parser knows, in the order --help lists them, each with
// its value's name ("N", "small|medium|large") or "" for none.
std::vector<std::pair<std::string, std::string>> CommandLineFlags();
