// The X server's own screen-saver timer, watched through the
// MIT-SCREEN-SAVER extension for the idle start (kelvora --daemon).
//
// The server decides when the screen saver comes on (xset s SECONDS, the
// desktop's settings, every client that suspends or resets the timer); this
// module registers the watching process as the screen saver the extension
// runs, so that the server then only maps a window that draws nothing and
// leaves the screen as it was, and tells when the server's screen saver
// comes on and goes off.  The registration, and a selection by which one
// watcher per display is told from another program's, go with the
// connection: they end when the process does, however it ends.
//
// One connection per process; nothing here draws, and nothing is read
// unless the caller asks, so a watcher waiting on Fd() wakes only when the
// server says something.
#pragma once

#include <string>

namespace xidle {

enum class OpenResult {
    Watching,       // registered; Fd() and Take() may be used
    NoDisplay,      // $DISPLAY unset, or it cannot be opened
    NoExtension,    // the server has no MIT-SCREEN-SAVER extension
    AlreadyWatched, // another watcher of this module holds the display
    OtherSaver,     // another program is registered as the screen saver
};

// Connects to $DISPLAY's default screen and registers as its screen saver.
// Anything but Watching leaves nothing open, with message (one line, no
// program name) saying why.
OpenResult Open(std::string* message);

// The connection's descriptor, to wait on for the server's news.
int Fd();

enum class State { Unchanged, On, Off };
// Reads everything the server has sent, without waiting, and returns the
// newest state of its screen saver among it (Unchanged when it said
// nothing about it).
State Take();

// Called when the display goes away, from inside the call that found it;
// it must not return.  Without one the process ends with status 3.
void OnDisplayLost(void (*handler)());

// Gives up the registration and the connection.
void Close();

}  // namespace xidle
