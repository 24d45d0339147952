// The idle start of the kelvora program (--daemon): the daemon of
// shell/daemon.h over the X server's screen-saver timer.
#pragma once

// Runs the daemon on $DISPLAY, starting this program again as
// "kelvora /s" for each run of the saver; returns the exit status.
int RunIdleDaemon();
