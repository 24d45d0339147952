// kelvora-x11's stand-in for another program that holds the keyboard, for
// the tests of a protected saver that cannot hold it.
#pragma once

// Each takes the command's arguments and returns the tool's exit status.
//   hold-keyboard FILE   grabs the keyboard (waiting up to 10 s for it),
//                        prints "held" once it has it, appends every
//                        character typed to FILE, and lets go and ends on
//                        SIGTERM (status 0)
//   keyboard-held        prints "held" (status 0) when another client holds
//                        the keyboard, else "free" (status 1)
int HoldKeyboardCommand(char** args);
int KeyboardHeldCommand();
