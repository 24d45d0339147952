// The SDL backend's table (see sdl_backend.h).  One window, created by the
// first present, shows the layer's screen buffer; presents copy only the
// changed rectangles into the window's surface and send only those to the
// display.  Input is translated to the backend's events by sdl_input.h's
// tables; SDL turns SIGTERM and SIGINT into its quit event, which becomes
// Terminate, so the application closes the normal way; SIGHUP and SIGQUIT
// are passed on to it as SIGTERM.  When the X display goes away, nothing
// here touches SDL again and the program's handler closes its windows in
// memory (x11_display_loss.h).
#include "platform/backend/sdl/sdl_backend.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/sdl/sdl_monitors.h"
#include "platform/backend/sdl/x11_display_loss.h"
#include "platform/backend/sdl/x11_grab.h"
#include "platform/backend/sdl/x11_keys.h"

namespace sdl {
namespace {

// A warp's own motion event is recognised for this long; after that a
// motion onto the same spot is the user's.
constexpr uint64_t kWarpEchoMs = 1000;

struct State {
    bool open = false;
    // The display went away: SDL must not be called again, since every call
    // that reaches Xlib would end in its I/O error handler once more.
    bool dead = false;
    SDL_Rect bounds{};  // the primary display, in desktop coordinates
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // re-fetched after a size change
    bool windowFailed = false;
    bool cursorShown = true;

    // The layer's screen, kept so that a new surface (after a size change)
    // can be filled without asking the layer.
    const uint32_t* pixels = nullptr;
    int stride = 0;
    int width = 0, height = 0;

    bool warpPending = false;
    int warpX = 0, warpY = 0;  // screen pixels
    uint64_t warpTime = 0;

    std::set<unsigned> unknownKeysDown;  // X keycodes SDL gave no key event for
    // The modifiers as of the latest key event: typed text follows the key
    // that typed it, while SDL's live state may already be further on.
    Uint16 keyModifiers = 0;

    std::deque<backend::Event> pending;  // events made from one SDL event
    std::vector<SDL_Rect> rects;         // reused by every present
};

State g;
void (*g_displayLost)() = nullptr;

void Log(const char* what, const char* reason) {
    fprintf(stderr, "kelvora: %s: %s\n", what, reason);
}

// ---- presentation -------------------------------------------------------

// Copies part of the layer's screen into the window surface, clipped to
// both; false (and nothing copied) when nothing of it is left.
bool CopyToSurface(const backend::Rect& rect, SDL_Rect* copied) {
    SDL_Surface* surface = g.surface;
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min({rect.right, surface->w, g.width});
    const int bottom = std::min({rect.bottom, surface->h, g.height});
    if (left >= right || top >= bottom) return false;
    const uint32_t* source = g.pixels + static_cast<ptrdiff_t>(top) * g.stride + left;
    auto* target = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(top) * surface->pitch +
                   left * surface->format->BytesPerPixel;
    // The same format (the usual case on X11) is a plain row copy inside SDL.
    SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, source, g.stride * 4,
                      surface->format->format, target, surface->pitch);
    *copied = SDL_Rect{left, top, right - left, bottom - top};
    return true;
}

bool FetchSurface() {
    if (g.surface) return true;
    g.surface = SDL_GetWindowSurface(g.window);
    if (!g.surface) Log("cannot draw in the screen window", SDL_GetError());
    return g.surface != nullptr;
}

// The whole window from the layer's screen; parts of a window larger than
// the screen are black.
void Repaint() {
    if (!g.window || !g.pixels || !FetchSurface()) return;
    const bool lock = SDL_MUSTLOCK(g.surface);
    if (lock && SDL_LockSurface(g.surface) != 0) return;
    if (g.surface->w > g.width || g.surface->h > g.height)
        SDL_FillRect(g.surface, nullptr, SDL_MapRGB(g.surface->format, 0, 0, 0));
    SDL_Rect copied;
    CopyToSurface(backend::Rect{0, 0, g.width, g.height}, &copied);
    if (lock) SDL_UnlockSurface(g.surface);
    SDL_UpdateWindowSurface(g.window);
}

// The pointer's real place, reported as a movement when the window first
// shows: until the user moves it, the layer would otherwise take the
// pointer to stand at the screen's centre, and the window under it would
// not be told to set its cursor (the saver hides it).
void ReportPointer() {
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    backend::Event event;
    event.kind = backend::EventKind::MouseMove;
    event.x = x;
    event.y = y;
    g.pending.push_back(event);
}

void Terminate() {
    backend::Event event;
    event.kind = backend::EventKind::Terminate;
    g.pending.push_back(event);
}

bool CreateScreenWindow() {
    // The window starts borderless over the whole display and only then asks
    // to be full screen (see Present): SDL waits for the window manager to
    // confirm full screen, and the first frame need not wait with it.
    const Uint32 flags = SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_BORDERLESS;
    g.window = SDL_CreateWindow("Kelvora", g.bounds.x, g.bounds.y, g.bounds.w, g.bounds.h, flags);
    if (!g.window) {
        // Nothing can be seen or typed at, so the program should end rather
        // than run unseen.
        Log("cannot create the screen window", SDL_GetError());
        g.windowFailed = true;
        Terminate();
        return false;
    }
    SDL_ShowCursor(g.cursorShown ? SDL_ENABLE : SDL_DISABLE);
    SDL_RaiseWindow(g.window);
    SDL_StartTextInput();
    ReportPointer();
    return true;
}

// SDL falls back to drivers that draw nowhere when no display opens; a saver
// running there could be neither seen nor stopped.  They still serve anyone
// who asks for them by name in SDL_VIDEODRIVER.
bool ShowsOnScreen(const char* driver) {
    if (!driver) return false;
    const char* requested = getenv("SDL_VIDEODRIVER");
    if (requested && *requested) return true;
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (strcmp(driver, unseen) == 0) return false;
    return true;
}

// ---- endings -------------------------------------------------------------

// A signal handler may only raise another signal: SDL's own handler for
// SIGTERM then queues its quit event.
void PassOnAsTerminate(int) { raise(SIGTERM); }

// SIGHUP (the terminal or the session closing) and SIGQUIT end the program
// as SIGTERM does, so that it closes the normal way and keeps what it
// stores.  A signal the program was started with ignored (nohup) stays
// ignored.
void TreatHangUpAndQuitAsTerminate() {
    struct sigaction action = {};
    action.sa_handler = PassOnAsTerminate;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGHUP, SIGQUIT}) {
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            sigaction(sig, &action, nullptr);
    }
}

void DisplayLost() {
    g.dead = true;
    Log("the display went away", "closing");
    if (g_displayLost) g_displayLost();
    _exit(3);
}

// ---- the table ----------------------------------------------------------

bool Open(int* width, int* height, char* error, size_t errorSize) {
    // A software surface: presents then send only the changed rectangles,
    // never a whole-frame texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL would otherwise hold off the desktop's own screen saver and power
    // saving for as long as we run.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // What losing the focus means is the application's decision.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A closed window is reported once, as Terminate, not again as a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

    // Without any display to name, say so before SDL's own probes print
    // their complaints.
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
        snprintf(error, errorSize, "no display to show on (DISPLAY is not set)");
        return false;
    }

    const bool initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!initialised || !ShowsOnScreen(SDL_GetCurrentVideoDriver())) {
        if ((!display || !*display) && (!wayland || !*wayland))
            snprintf(error, errorSize, "no display to show on (DISPLAY is not set)");
        else if (!initialised)
            snprintf(error, errorSize, "cannot open the display: %s", SDL_GetError());
        else
            snprintf(error, errorSize, "cannot open the display \"%s\"",
                     display && *display ? display : wayland);
        if (initialised) SDL_Quit();
        return false;
    }
    if (SDL_GetDisplayBounds(0, &g.bounds) != 0 || g.bounds.w <= 0 || g.bounds.h <= 0) {
        snprintf(error, errorSize, "cannot read the screen's size: %s", SDL_GetError());
        SDL_Quit();
        return false;
    }
    // The screen is the primary monitor; the saver covers the others.
    sdlmonitors::Primary(&g.bounds);
    // The raw X events, for the keys SDL drops.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    TreatHangUpAndQuitAsTerminate();
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && strcmp(current, "x11") == 0) x11loss::Watch(DisplayLost);
    g.open = true;
    g.width = g.bounds.w;
    g.height = g.bounds.h;
    *width = g.width;
    *height = g.height;
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    if (g.dead) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return false;
    std::string error;
    if (!x11grab::ReadRoot(g.bounds.x, g.bounds.y, width, height, pixels, stride, &error)) {
        Log("no desktop picture", error.c_str());
        return false;
    }
    sdlmonitors::NoteDesktop(pixels, width, height, stride);
    return true;
}

void Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count) {
    g.pixels = pixels;
    g.stride = stride;
    if (!g.open || g.windowFailed || g.dead) return;
    if (!g.window) {
        // The first present shows the window with the whole screen at once,
        // whatever rectangles it names.
        if (CreateScreenWindow()) {
            Repaint();
            sdlmonitors::Cover();
            // Full screen keeps panels and docks below it and gives it the
            // keyboard; the window already covers the display, so nothing
            // moves when the window manager grants it.  A primary monitor
            // that is only part of SDL's display keeps the window as it is:
            // full screen would spread it over the other monitors.
            if (!sdlmonitors::PrimaryIsPartOfDisplay())
                SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (!FetchSurface()) return;
    const bool lock = SDL_MUSTLOCK(g.surface);
    if (lock && SDL_LockSurface(g.surface) != 0) return;
    g.rects.clear();
    for (int i = 0; i < count; ++i) {
        SDL_Rect copied;
        if (CopyToSurface(rects[i], &copied)) g.rects.push_back(copied);
    }
    if (lock) SDL_UnlockSurface(g.surface);
    sdlmonitors::Present(pixels, stride, rects, count);
    if (g.rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(g.window, g.rects.data(), static_cast<int>(g.rects.size())) !=
        0) {
        // SDL dropped the surface on a size change whose event is still
        // queued; a new one gets the whole screen.
        g.surface = nullptr;
        Repaint();
    }
}

uint64_t NowMs() { return SDL_GetTicks64(); }

int64_t CalendarTime() { return static_cast<int64_t>(time(nullptr)); }

void WindowOrigin(int* x, int* y) {
    *x = g.bounds.x;
    *y = g.bounds.y;
    if (g.window) SDL_GetWindowPosition(g.window, x, y);
}

// A typed character, for the caller to take after the event in hand.
void QueueText(char c) {
    backend::Event text;
    text.kind = backend::EventKind::Text;
    text.text = c;
    g.pending.push_back(text);
}

// Fills event from an SDL event, or queues events for the caller to take;
// false when the SDL event means nothing to the layer.
bool Translate(const SDL_Event& in, backend::Event* out) {
    using backend::EventKind;
    switch (in.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& key = in.key.keysym;
            out->kind = in.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
            out->vk = VirtualKey(key.scancode, key.sym, key.mod);
            out->repeat = in.key.repeat != 0;
            g.keyModifiers = key.mod;
            if (in.type == SDL_KEYDOWN) {
                // SDL's text input leaves out the characters of these keys;
                // Windows types them after the key-down.
                if (char c = ControlCharacter(key.scancode, key.mod)) QueueText(c);
            }
            return true;
        }
        case SDL_TEXTINPUT: {
            if (!TypesText(g.keyModifiers)) return false;
            for (char c : Utf8ToWindows1252(in.text.text)) QueueText(c);
            return false;
        }
        case SDL_MOUSEMOTION: {
            int originX, originY, localX = in.motion.x, localY = in.motion.y;
            WindowOrigin(&originX, &originY);
            // Over another monitor's window, the pointer is where it is
            // seen from the saver's.
            sdlmonitors::ToPrimary(in.motion.windowID, &localX, &localY);
            const int x = originX + localX, y = originY + localY;
            if (g.warpPending) {
                const bool echo = x == g.warpX && y == g.warpY;
                if (echo || SDL_GetTicks64() - g.warpTime > kWarpEchoMs) g.warpPending = false;
                // The layer makes its own movement message for a warp.
                if (echo) return false;
            }
            out->kind = EventKind::MouseMove;
            out->x = x;
            out->y = y;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            switch (in.button.button) {
                case SDL_BUTTON_LEFT: out->button = 0; break;
                case SDL_BUTTON_RIGHT: out->button = 1; break;
                case SDL_BUTTON_MIDDLE: out->button = 2; break;
                default: return false;  // extra buttons: the original had none
            }
            int originX, originY, localX = in.button.x, localY = in.button.y;
            WindowOrigin(&originX, &originY);
            sdlmonitors::ToPrimary(in.button.windowID, &localX, &localY);
            out->kind =
                in.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
            out->x = originX + localX;
            out->y = originY + localY;
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (in.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = EventKind::FocusLost; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = EventKind::FocusGained; return true;
                case SDL_WINDOWEVENT_CLOSE: out->kind = EventKind::Terminate; return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    g.surface = nullptr;  // SDL makes a new one of the new size
                    Repaint();
                    return false;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The surface still holds what was presented; the layer's
                    // buffer may already hold more, not yet presented.
                    if (g.surface)
                        SDL_UpdateWindowSurface(g.window);
                    else
                        Repaint();
                    return false;
                default: return false;
            }
        case SDL_SYSWMEVENT: {
            unsigned keycode = 0;
            const int transition = X11KeyTransition(in.syswm.msg, &keycode);
            if (transition == 0) return false;
            // SDL queues its own key event for an X key event right behind
            // the raw one; a key it has no scancode for gets none.  Only
            // such a key's press starts the pair, so a release SDL chooses
            // to drop (auto-repeat) never turns into a key-up.
            SDL_Event next;
            const bool sdlKnows = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT,
                                                 SDL_LASTEVENT) == 1 &&
                                  (next.type == SDL_KEYDOWN || next.type == SDL_KEYUP);
            if (transition > 0) {
                if (sdlKnows) return false;
                out->kind = EventKind::KeyDown;
                out->repeat = !g.unknownKeysDown.insert(keycode).second;
            } else {
                if (!g.unknownKeysDown.erase(keycode)) return false;
                out->kind = EventKind::KeyUp;
            }
            out->vk = kUnknownVk;
            return true;
        }
        case SDL_QUIT: out->kind = EventKind::Terminate; return true;
        default: return false;
    }
}

bool WaitEvent(uint64_t deadline, backend::Event* event) {
    if (g.dead) {
        *event = backend::Event{};
        event->kind = backend::EventKind::Terminate;
        return true;
    }
    for (;;) {
        if (!g.pending.empty()) {
            *event = g.pending.front();
            g.pending.pop_front();
            return true;
        }
        SDL_Event in;
        if (deadline == backend::kNoDeadline) {
            if (!SDL_WaitEvent(&in)) {
                // Waiting itself broke; nothing would ever wake us again.
                Log("cannot wait for input", SDL_GetError());
                *event = backend::Event{};
                event->kind = backend::EventKind::Terminate;
                return true;
            }
        } else {
            const uint64_t now = SDL_GetTicks64();
            if (now >= deadline) return false;
            const uint64_t left = std::min<uint64_t>(deadline - now, INT_MAX);
            if (!SDL_WaitEventTimeout(&in, static_cast<int>(left))) continue;
        }
        *event = backend::Event{};
        if (Translate(in, event)) return true;
    }
}

void SetCursorPos(int x, int y) {
    if (!g.open || g.dead) return;
    int current[2];
    SDL_GetGlobalMouseState(&current[0], &current[1]);
    // The pointer does not move, so no motion event will come to swallow.
    if (current[0] == x && current[1] == y) return;
    if (g.window) {
        int originX, originY;
        WindowOrigin(&originX, &originY);
        SDL_WarpMouseInWindow(g.window, x - originX, y - originY);
    } else {
        SDL_WarpMouseGlobal(x, y);
    }
    g.warpPending = true;
    g.warpX = x;
    g.warpY = y;
    g.warpTime = SDL_GetTicks64();
}

void ShowCursor(bool show) {
    g.cursorShown = show;
    if (g.open && !g.dead) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Close() {
    if (g.dead) return;
    sdlmonitors::Uncover();
    if (g.window) SDL_DestroyWindow(g.window);
    if (g.open) SDL_Quit();
    g = State{};
}

const backend::Backend kBackend = {
    "sdl",   Open,       GrabDesktop, Present,   NowMs,
    CalendarTime, WaitEvent, SetCursorPos, ShowCursor, Close,
};

}  // namespace

const backend::Backend* SdlBackend() { return &kBackend; }

void OnDisplayLost(void (*handler)()) { g_displayLost = handler; }

}  // namespace sdl
