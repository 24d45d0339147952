// What SDL's keyboard and text events mean as Windows input: the virtual-key
// code of a key, the control character a key types, and whether typed text
// counts (platform/common/cp1252.h turns it into Windows-1252).  Pure functions, so that the tables can be checked
// without a display; the event loop itself is in sdl_backend.cpp.
#pragma once

#include <SDL2/SDL_keyboard.h>

namespace sdl {

// Given to a key no table knows, so that any key still reaches the
// application (any key must end the saver).
constexpr int kUnknownVk = 0xFF;

// The Windows virtual-key code of a key.  Letters follow the keyboard layout
// (the key typing 'a' is 'A'); every other key goes by its position, as
// Windows does.  Keypad digits are navigation keys while Num Lock is off.
int VirtualKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers);

// The character a key types that SDL's text input leaves out (Enter, Escape,
// Tab, Backspace), or 0; none while Ctrl or Alt are held.
char ControlCharacter(SDL_Scancode scancode, Uint16 modifiers);

// Whether typed text counts as characters under these modifiers: not while
// Ctrl or left Alt are held, which Windows treats as shortcuts; AltGr (right
// Alt) still types.
bool TypesText(Uint16 modifiers);

}  // namespace sdl
