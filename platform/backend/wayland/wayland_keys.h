// What Wayland key events mean as Windows input, from the keymap the
// compositor sends (xkbcommon): the virtual-key code of a key and the
// character a press types, in Windows-1252.  The rules are the X11
// backend's (x11_input.h), with one addition: a keymap may place keys at
// any keycode (an on-screen or virtual keyboard does), so keys that name
// themselves (Enter, Escape, Tab, Backspace, the arrows, the editing and
// function keys, the modifiers) go by what the keymap says they are
// before their position is asked, and the control characters come from
// those names too.  On an ordinary keyboard both ways agree.
#pragma once

#include <xkbcommon/xkbcommon.h>

namespace waylandkeys {

// The virtual-key code of the key at keycode (an xkb keycode: the Linux
// input code plus 8) in the state's layout.
int VirtualKey(xkb_state* state, xkb_keycode_t keycode);

// The characters a press of the key types with the state's modifiers, in
// Windows-1252, into out (at most size); returns how many.  Nothing while
// Ctrl or Alt is held, unless AltGr is.
int TypedText(xkb_state* state, xkb_keycode_t keycode, char* out, int size);

}  // namespace waylandkeys
