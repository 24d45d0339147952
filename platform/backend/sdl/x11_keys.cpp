// X key events as SDL hands them on in its window-system events (see
// x11_keys.h).  SDL drops key presses it has no scancode for; the backend
// watches the raw events so that such keys still arrive (any key must end
// the saver).  Kept apart because the X11 headers' macros clash with the
// backend table's names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "platform/backend/sdl/x11_keys.h"

namespace sdl {

int X11KeyTransition(const SDL_SysWMmsg* message, unsigned* keycode) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& event = message->msg.x11.event;
    if (event.type != KeyPress && event.type != KeyRelease) return 0;
    *keycode = event.xkey.keycode;
    return event.type == KeyPress ? 1 : -1;
}

}  // namespace sdl
