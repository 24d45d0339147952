// kelvora-x11's windows for the hack-mode tests: a window standing in for
// the XScreenSaver daemon's (a preview pane or the saver window), and the
// screenshot property the daemon puts on it.  Everything made here outlives
// the tool (its resources are retained), as the daemon's would, until the
// test's X server ends.
#pragma once

// Each takes the command's arguments and returns the tool's exit status
// (0, or 2 with a one-line message).
//   make-window X Y W H RRGGBB    prints the new window's id as 0x...
//   resize-window ID W H
//   destroy-window ID
//   set-screenshot root|ID IN.png
//   set-vroot ID VROOT            the property __SWM_VROOT on window ID,
//                                 naming VROOT (which need not exist)
//   set-monitors WxH+X+Y...       the monitors RandR reports, the first the
//                                 primary one (Xvfb has one screen; these
//                                 lay monitors out on it)
int MakeWindowCommand(char** args);
int ResizeWindowCommand(char** args);
int DestroyWindowCommand(char** args);
int SetScreenshotCommand(char** args);
int SetVirtualRootCommand(char** args);
int SetMonitorsCommand(int count, char** args);
