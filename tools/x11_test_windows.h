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
// And the other clients of a desktop, for the tests under window managers:
//   make-dock X Y W H RRGGBB      a panel: a managed window of the dock type
//                                 that keeps its edge (top when Y is 0, else
//                                 the bottom) from other windows; prints its
//                                 id once the manager has mapped it
//   take-focus X Y W H RRGGBB     a managed window that takes the input
//                                 focus once mapped; prints its id
//   hold-input X Y W H RRGGBB     a screen locker: a window out of the
//                                 manager's hands that holds the keyboard
//                                 and the pointer; prints "held" and keeps
//                                 them until it is ended
int MakeWindowCommand(char** args);
int ResizeWindowCommand(char** args);
int DestroyWindowCommand(char** args);
int SetScreenshotCommand(char** args);
int SetVirtualRootCommand(char** args);
int SetMonitorsCommand(int count, char** args);
int MakeDockCommand(char** args);
int TakeFocusCommand(char** args);
int HoldInputCommand(char** args);
