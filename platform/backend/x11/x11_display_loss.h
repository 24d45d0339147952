// The loss of the X display (a logout, the server's end): Xlib calls its I/O
// error handler and ends the process when the handler returns, in the
// middle of whatever call noticed it.  This catches that moment for the X11
// backend and the SDL backend, which then stop touching the display and let
// the program close its windows in memory before it exits.
#pragma once

namespace x11loss {

// Installs the I/O error handler for every X connection of the process;
// lost is called once, the first time the display is found gone, and must
// not return.  Also installs a protocol-error handler that reports a failed
// request once per error code instead of ending the process.
void Watch(void (*lost)());

// Installs Watch's protocol-error handler before SDL starts.  SDL keeps the
// handler it finds at its start, passes it the errors it does not want,
// and puts it back as it quits, before it closes its connections, whose
// last requests' errors (an event sent to a window that has just gone)
// come in only then: that handler must be ours, not Xlib's, which ends the
// process.
void NoteErrorsBeforeSdl();

}  // namespace x11loss
