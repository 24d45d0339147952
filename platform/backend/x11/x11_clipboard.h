// The desktop's clipboard (the CLIPBOARD selection) for the X11 backend, as
// Windows-1252 text.  Our own text is answered from memory; another
// owner's is asked for and waited on briefly, leaving every other event in
// Xlib's queue for the backend's loop.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string>

namespace x11clipboard {

// Makes text the clipboard's, owned by window (one of ours, mapped or not);
// false when the server does not give us the selection.
bool Set(Display* display, Window owner, const char* text);

// The clipboard's text: copies at most size - 1 bytes and a zero into
// buffer and returns the length, or -1 when there is no text (no owner, no
// answer within a short wait, nothing that converts).  requestor is one of
// our windows, for the owner to answer on.
int Get(Display* display, Window requestor, char* buffer, size_t size);

// Answers a SelectionRequest for our text and forgets it on SelectionClear;
// true when the event was one of these (the backend then drops it).
bool HandleEvent(Display* display, const XEvent& event);

// Forgets our text (the backend is closing, or the owner window goes).
void Forget();

// What an owner's answer holds, as Windows-1252: the property's type and
// format, its count bytes (data, which Xlib ends with a zero of its own)
// and after, the bytes left unread.  False, with text untouched, for
// anything but UTF-8 (utf8 names its type) or Latin-1 text of format 8 read
// whole.
bool TextOfAnswer(Atom type, int format, const unsigned char* data, unsigned long count,
                  unsigned long after, Atom utf8, std::string* text);

// Copies at most size - 1 bytes of text and a zero into buffer (size > 0);
// the number copied.
int CopyText(const std::string& text, char* buffer, size_t size);

}  // namespace x11clipboard
