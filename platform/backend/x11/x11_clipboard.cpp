// The CLIPBOARD selection as Windows-1252 text.  See x11_clipboard.h.
#include "platform/backend/x11/x11_clipboard.h"

namespace x11clipboard {

bool Set(Display*, Window, const char*) { return false; }
int Get(Display*, Window, char*, size_t) { return -1; }
bool HandleEvent(Display*, const XEvent&) { return false; }
void Forget() {}

}  // namespace x11clipboard
