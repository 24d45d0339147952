// What X key events mean as Windows input: the virtual-key code of a key
// and the characters a key press types, in Windows-1252.  The rules are the
// SDL backend's (sdl_input.h): letters follow the keyboard layout, every
// other key goes by its position; keypad digits are navigation keys while
// Num Lock is off; Enter, Escape, Tab and Backspace type their control
// characters; nothing is typed while Ctrl or left Alt is held (AltGr types).
#pragma once

#include <X11/Xlib.h>

namespace x11input {

// Given to a key no table knows, so that any key still reaches the
// application (any key must end the saver).
constexpr int kUnknownVk = 0xFF;

// The virtual-key code of a key press or release.
int VirtualKey(XKeyEvent* event);

// The characters a key press types, in Windows-1252, into out (at most
// size); returns how many.  The key-down carries the first.
int TypedText(XKeyEvent* event, char* out, int size);

}  // namespace x11input
