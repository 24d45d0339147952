// X key events inside SDL's window-system events, for the keys SDL itself
// drops (it has no scancode for them).  The header names no X11 type, so
// that the backend can include it beside the backend table.
#pragma once

struct SDL_SysWMmsg;

namespace sdl {

// Whether a window-system event is an X key press (1, keycode set), a key
// release (-1, keycode set) or neither (0).
int X11KeyTransition(const SDL_SysWMmsg* message, unsigned* keycode);

}  // namespace sdl
