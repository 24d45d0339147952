// The tables behind x11_input.h, apart from the display so that they can be
// checked without one.  A key's position is its X keycode, which on every
// modern server is the Linux input code plus 8; its meaning in the layout is
// a keysym.
#pragma once

#include <X11/X.h>

namespace x11input::detail {

// The modifiers of a key event as the tables need them.  ctrl and alt are
// the keys Windows treats as shortcuts; altGr is the third-level shift
// (ISO_Level3_Shift, Mode_switch), which types.
struct Modifiers {
    bool ctrl = false;
    bool alt = false;
    bool altGr = false;
    bool numLock = false;
};

// The virtual-key code of the key at keycode.  layoutKeysym is what the key
// gives in the current group without any modifier: a letter a-z there names
// the key (the key typing 'a' is 'A'), whatever its position.
int VirtualKeyOf(unsigned keycode, KeySym layoutKeysym, bool numLock);

// The control character of the key at keycode (Enter and keypad Enter,
// Escape, Tab, Backspace), or 0; none while Ctrl, Alt or AltGr is held.
char ControlCharacterOf(unsigned keycode, const Modifiers& modifiers);

// The Windows-1252 byte of the character a keysym types, or -1 for keysyms
// that type nothing there: function keys, dead keys, control characters,
// characters the code page lacks.
int Windows1252OfKeysym(KeySym keysym);

// What a press types into out (at most size bytes), in Windows-1252: the
// key's control character, else the character of keysym (the keysym the
// modifiers chose).  Nothing while Ctrl or Alt is held, unless AltGr is.
int TypedTextOf(unsigned keycode, KeySym keysym, const Modifiers& modifiers, char* out, int size);

}  // namespace x11input::detail
