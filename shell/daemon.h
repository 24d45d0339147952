// Idle start (kelvora --daemon): the program stays in the foreground and
// runs the saver whenever the display's own screen-saver timer says the
// desktop has been idle long enough, so that the delay and on/off are the
// desktop's (xset s SECONDS, xset s off) and every program that keeps the
// screen awake keeps the saver off as well.
//
// Each run of the saver is a process of its own, the program started
// again as "kelvora /s": the saver's one-copy rule, its reading of the
// settings at its start, its state from a fresh process and its exit paths
// stay exactly those of a saver started by hand, and the daemon keeps
// nothing of a run between runs.  While a saver runs, the timer coming on
// again starts no second one; a saver that another copy keeps from
// starting simply ends, as it would by hand.
//
// SIGTERM, SIGINT, SIGHUP and SIGQUIT end the daemon: a running saver is
// sent SIGTERM, which closes it the normal way (its total written back),
// and the daemon ends with status 0 once it has.  The display going away
// ends it with status 3, after the saver (which loses the display too).
// A signal the daemon was started with ignored (nohup) stays ignored.
#pragma once

#include <string>

// The display's screen-saver timer, as the daemon uses it.
struct IdleWatch {
    enum class Opened { Watching, AlreadyWatched, Failed };
    enum class State { Unchanged, On, Off };
    // Starts watching.  Otherwise message says why, in one line: another
    // daemon watches the display already (the daemon ends with status 0),
    // or it cannot be watched (status 2).
    Opened (*open)(std::string* message);
    // The descriptor that becomes readable when the watch has news.
    int (*fd)();
    // The newest state of the timer since the previous call; never waits.
    State (*take)();
    // Stops watching.
    void (*close)();
};

// Runs the daemon until a signal ends it: watch's open, then each time
// the timer comes on while no saver runs, saver (a program and its
// arguments, as execv takes them) in a child process.  Returns the exit
// status: 0 after a signal, as open's failure says, or 2 when waiting
// fails.  The process waits with no timeout between the watch's news and
// the signals.
int RunDaemon(const IdleWatch& watch, const char* const* saver);

// The display's loss, as the watch's handler: a running saver is asked to
// end and waited for, then the process ends with status 3.
[[noreturn]] void EndDaemonAfterDisplayLoss();

// The program's own file, to start again as the saver: where the running
// program was loaded from.
std::string DaemonProgramPath();
