// X key events as Windows input.  See x11_input.h.
#include "platform/backend/x11/x11_input.h"

namespace x11input {

int VirtualKey(XKeyEvent*) { return kUnknownVk; }

int TypedText(XKeyEvent*, char*, int) { return 0; }

}  // namespace x11input
