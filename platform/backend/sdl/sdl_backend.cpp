// The SDL backend's table (see sdl_backend.h).  Each surface is an SDL
// window made by its first present, so that it appears with its pixels:
// the full-screen surface borderless over the primary display and always
// on top, then full screen; a Window surface decorated by the window
// manager, titled with the caption, transient for (and modal to) its
// owner's window, at its position; a Popup surface (a list, a menu) without
// frame or window-manager handling.  Presents copy only the changed
// rectangles into the window's surface and send only those to the
// display.  Input is translated to the backend's events by sdl_input.h's
// tables, each naming its surface; SDL turns SIGTERM and SIGINT into its
// quit event, which becomes Terminate, so the application closes the
// normal way (SIGHUP and SIGQUIT are passed on to it as SIGTERM), while a
// window's close button is a close request for it.  When the X display
// goes away, nothing here touches SDL again and the program's handler
// closes its windows in memory (x11_display_loss.h).
#include "platform/backend/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_input.h"
#include "platform/common/cp1252.h"
#include "platform/backend/sdl/sdl_monitors.h"
#include "platform/backend/x11/x11_display_loss.h"
#include "platform/backend/x11/x11_grab.h"
#include "platform/backend/sdl/x11_keys.h"

namespace sdl {
namespace {

// A warp's own motion event is recognised for this long; after that a
// motion onto the same spot is the user's.
constexpr uint64_t kWarpEchoMs = 1000;

struct Surface {
    backend::SurfaceKind kind = backend::SurfaceKind::Window;
    int x = 0, y = 0, width = 0, height = 0;  // screen, as the layer asked
    std::string title;                        // UTF-8
    backend::SurfaceId transientFor = 0;
    bool modal = false;
    std::vector<uint32_t> icon;  // 32 x 32 ARGB, or empty
    SDL_Window* window = nullptr;
    SDL_Surface* pixels = nullptr;  // the window's surface, re-fetched after a size change
    bool failed = false;
    bool raisePending = false;
    bool inputHeld = false;  // the keyboard and pointer grabbed while shown
};

struct State {
    bool open = false;
    // The display went away: SDL must not be called again, since every call
    // that reaches Xlib would end in its I/O error handler once more.
    bool dead = false;
    SDL_Rect bounds{};  // the primary display, in desktop coordinates
    std::map<backend::SurfaceId, Surface> surfaces;
    backend::SurfaceId nextId = 1;
    bool cursorShown = true;
    bool textInput = false;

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

Surface* Find(backend::SurfaceId id) {
    auto it = g.surfaces.find(id);
    return it == g.surfaces.end() ? nullptr : &it->second;
}

backend::SurfaceId SurfaceOfWindowId(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return 0;
    for (auto& [id, s] : g.surfaces)
        if (s.window == window) return id;
    return 0;
}

backend::SurfaceId FullScreenSurface() {
    for (auto& [id, s] : g.surfaces)
        if (s.kind == backend::SurfaceKind::FullScreen) return id;
    return 0;
}

// The surface of an event's window, and its point in that surface: over
// another monitor's covering window, the pointer is where it is seen from
// the saver's.
backend::SurfaceId MouseSurface(Uint32 windowId, int* x, int* y) {
    if (sdlmonitors::ToPrimary(windowId, x, y)) return FullScreenSurface();
    return SurfaceOfWindowId(windowId);
}

// ---- presentation -------------------------------------------------------

bool FetchPixels(Surface& s) {
    if (s.pixels) return true;
    s.pixels = SDL_GetWindowSurface(s.window);
    if (!s.pixels) Log("cannot draw in a window", SDL_GetError());
    return s.pixels != nullptr;
}

// Copies part of the layer's pixels into the window surface, clipped to
// both; false (and nothing copied) when nothing of it is left.
bool CopyToSurface(Surface& s, const uint32_t* pixels, int stride, const platform::Box& rect,
                   SDL_Rect* copied) {
    SDL_Surface* target = s.pixels;
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min({rect.right, target->w, s.width});
    const int bottom = std::min({rect.bottom, target->h, s.height});
    if (left >= right || top >= bottom) return false;
    const uint32_t* source = pixels + static_cast<ptrdiff_t>(top) * stride + left;
    auto* to = static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(top) * target->pitch +
               left * target->format->BytesPerPixel;
    // The same format (the usual case on X11) is a plain row copy inside SDL.
    SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, source, stride * 4,
                      target->format->format, to, target->pitch);
    *copied = SDL_Rect{left, top, right - left, bottom - top};
    return true;
}

void SetIcon(Surface& s) {
    if (s.icon.empty()) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(s.icon.data(), 32, 32, 32, 32 * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(s.window, icon);
    SDL_FreeSurface(icon);
}

// Makes the SDL window of a surface, hidden; false when SDL cannot.
bool MakeWindow(Surface& s) {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = g.bounds.x + s.x, y = g.bounds.y + s.y, w = s.width, h = s.height;
    switch (s.kind) {
        case backend::SurfaceKind::FullScreen:
            // The window starts borderless over the whole display and only
            // then asks to be full screen: SDL waits for the window manager to
            // confirm full screen, and the first frame need not wait with it.
            flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_BORDERLESS;
            x = g.bounds.x;
            y = g.bounds.y;
            w = g.bounds.w;
            h = g.bounds.h;
            break;
        case backend::SurfaceKind::Window: break;
        case backend::SurfaceKind::Popup:
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
                     SDL_WINDOW_ALWAYS_ON_TOP;
            break;
    }
    s.window = SDL_CreateWindow(s.title.c_str(), x, y, std::max(w, 1), std::max(h, 1), flags);
    if (!s.window) {
        Log("cannot create a window", SDL_GetError());
        s.failed = true;
        return false;
    }
    SetIcon(s);
    if (s.inputHeld) {
        SDL_SetWindowGrab(s.window, SDL_TRUE);
        SDL_SetWindowKeyboardGrab(s.window, SDL_TRUE);
    }
    if (s.transientFor) {
        Surface* owner = Find(s.transientFor);
        if (owner && owner->window && s.kind == backend::SurfaceKind::Window)
            SDL_SetWindowModalFor(s.window, owner->window);
    }
    if (!g.textInput) {
        SDL_StartTextInput();
        g.textInput = true;
    }
    return true;
}

// The whole window from the layer's pixels.
void PresentWhole(Surface& s, const uint32_t* pixels, int stride) {
    if (!FetchPixels(s)) return;
    const bool lock = SDL_MUSTLOCK(s.pixels);
    if (lock && SDL_LockSurface(s.pixels) != 0) return;
    if (s.pixels->w > s.width || s.pixels->h > s.height)
        SDL_FillRect(s.pixels, nullptr, SDL_MapRGB(s.pixels->format, 0, 0, 0));
    SDL_Rect copied;
    CopyToSurface(s, pixels, stride, platform::Box{0, 0, s.width, s.height}, &copied);
    if (lock) SDL_UnlockSurface(s.pixels);
    SDL_UpdateWindowSurface(s.window);
}

// The pointer's real place, reported as a movement when the full-screen
// window first shows: until the user moves it, the layer would otherwise
// take the pointer to stand at the screen's centre, and the window under
// it would not be told to set its cursor (the saver hides it).
void ReportPointer() {
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    backend::Event event;
    event.kind = backend::EventKind::MouseMove;
    event.x = x - g.bounds.x;
    event.y = y - g.bounds.y;
    // Over another monitor, where its covering window's events will put it.
    if (sdlmonitors::DesktopToPrimary(&x, &y)) {
        event.x = x;
        event.y = y;
    }
    g.pending.push_back(event);
}

void Terminate() {
    backend::Event event;
    event.kind = backend::EventKind::Terminate;
    g.pending.push_back(event);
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
    _exit(backend::kExitDisplayLost);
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
    // A closed window is a close request for that window, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window is still the click the user meant.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // Without any display to name, say so before SDL's own probes print
    // their complaints.
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
        snprintf(error, errorSize, "no display to show on (DISPLAY is not set)");
        return false;
    }

    x11loss::NoteErrorsBeforeSdl();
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
    *width = g.bounds.w;
    *height = g.bounds.h;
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

backend::SurfaceId CreateSurface(const backend::SurfaceSpec* spec) {
    if (!g.open || !spec) return 0;
    Surface s;
    s.kind = spec->kind;
    s.x = spec->x;
    s.y = spec->y;
    s.width = spec->kind == backend::SurfaceKind::FullScreen ? g.bounds.w : std::max(spec->width, 1);
    s.height =
        spec->kind == backend::SurfaceKind::FullScreen ? g.bounds.h : std::max(spec->height, 1);
    s.title = platform::Windows1252ToUtf8(spec->title);
    s.transientFor = spec->transientFor;
    s.modal = spec->modal;
    if (spec->icon) s.icon.assign(spec->icon, spec->icon + 32 * 32);
    backend::SurfaceId id = g.nextId++;
    g.surfaces.emplace(id, std::move(s));
    return id;
}

void DestroySurface(backend::SurfaceId id) {
    Surface* s = Find(id);
    if (!s) return;
    if (s->kind == backend::SurfaceKind::FullScreen && !g.dead) sdlmonitors::Uncover();
    // A pop-up that had the keyboard gives it back to the window it was
    // opened for: without a window manager nobody else would, and typing
    // would go nowhere.
    Surface* owner = Find(s->transientFor);
    const bool hadFocus = s->window && !g.dead && SDL_GetKeyboardFocus() == s->window;
    if (s->window && !g.dead) SDL_DestroyWindow(s->window);
    if (hadFocus && owner && owner->window) SDL_SetWindowInputFocus(owner->window);
    g.surfaces.erase(id);
}

void MoveSurface(backend::SurfaceId id, int x, int y, int width, int height) {
    Surface* s = Find(id);
    if (!s || s->kind == backend::SurfaceKind::FullScreen) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool sized = width != s->width || height != s->height;
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    if (!s->window || g.dead) return;
    SDL_SetWindowPosition(s->window, g.bounds.x + x, g.bounds.y + y);
    if (sized) {
        SDL_SetWindowSize(s->window, width, height);
        s->pixels = nullptr;  // SDL makes a new one of the new size
    }
}

void SetTitle(backend::SurfaceId id, const char* title) {
    Surface* s = Find(id);
    if (!s) return;
    s->title = platform::Windows1252ToUtf8(title);
    if (s->window && !g.dead) SDL_SetWindowTitle(s->window, s->title.c_str());
}

void RaiseSurface(backend::SurfaceId id) {
    Surface* s = Find(id);
    if (!s || g.dead) return;
    if (s->window) {
        SDL_RaiseWindow(s->window);
        // Where no window manager hands out the focus, the window takes it.
        if (s->kind != backend::SurfaceKind::Popup) SDL_SetWindowInputFocus(s->window);
    } else {
        s->raisePending = true;  // raised as it appears
    }
}

void Present(backend::SurfaceId id, const uint32_t* pixels, int stride, const platform::Box* rects,
             int count) {
    Surface* s = Find(id);
    if (!g.open || g.dead || !s || s->failed || !pixels) return;
    if (!s->window) {
        // The first present shows the window with all its pixels at once,
        // whatever rectangles it names.
        if (!MakeWindow(*s)) {
            // A saver that cannot be seen should end rather than run unseen.
            if (s->kind == backend::SurfaceKind::FullScreen) Terminate();
            return;
        }
        SDL_ShowWindow(s->window);
        if (s->kind == backend::SurfaceKind::FullScreen) {
            SDL_ShowCursor(g.cursorShown ? SDL_ENABLE : SDL_DISABLE);
            SDL_RaiseWindow(s->window);
            ReportPointer();
        } else if (s->kind == backend::SurfaceKind::Window) {
            // Without a window manager nothing moves a window to where it
            // was asked to be shown; with one, this is where it is placed.
            SDL_SetWindowPosition(s->window, g.bounds.x + s->x, g.bounds.y + s->y);
            SDL_RaiseWindow(s->window);
            SDL_SetWindowInputFocus(s->window);
        }
        s->raisePending = false;
        PresentWhole(*s, pixels, stride);
        if (s->kind == backend::SurfaceKind::FullScreen) {
            sdlmonitors::Cover();
            // Full screen keeps panels and docks below it and gives it the
            // keyboard; the window already covers the display, so nothing
            // moves when the window manager grants it.  A primary monitor
            // that is only part of SDL's display keeps the window as it is:
            // full screen would spread it over the other monitors.
            if (!sdlmonitors::PrimaryIsPartOfDisplay())
                SDL_SetWindowFullscreen(s->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (!FetchPixels(*s)) return;
    const bool lock = SDL_MUSTLOCK(s->pixels);
    if (lock && SDL_LockSurface(s->pixels) != 0) return;
    g.rects.clear();
    for (int i = 0; i < count; ++i) {
        SDL_Rect copied;
        if (CopyToSurface(*s, pixels, stride, rects[i], &copied)) g.rects.push_back(copied);
    }
    if (lock) SDL_UnlockSurface(s->pixels);
    if (s->kind == backend::SurfaceKind::FullScreen)
        sdlmonitors::Present(pixels, stride, rects, count);
    if (g.rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(s->window, g.rects.data(), static_cast<int>(g.rects.size())) !=
        0) {
        // SDL dropped the surface on a size change whose event is still
        // queued; a new one gets the whole window.
        s->pixels = nullptr;
        PresentWhole(*s, pixels, stride);
    }
}

uint64_t NowMs() { return SDL_GetTicks64(); }

int64_t CalendarTime() { return static_cast<int64_t>(time(nullptr)); }

// The screen position (primary display coordinates) of a window's corner.
void WindowOrigin(SDL_Window* window, int* x, int* y) {
    *x = 0;
    *y = 0;
    if (!window) return;
    SDL_GetWindowPosition(window, x, y);
    *x -= g.bounds.x;
    *y -= g.bounds.y;
}

// A character typed with no key press of its own, for the caller to take
// after the event in hand.
void QueueText(char c, backend::SurfaceId surface) {
    backend::Event text;
    text.kind = backend::EventKind::Text;
    text.surface = surface;
    text.text = c;
    g.pending.push_back(text);
}

// SDL tells the text a key press types as an event of its own, right
// behind the key's: the key event takes its first character, and any
// others follow it.  Text that comes later (an input method's) arrives by
// itself.
void TakeTypedText(backend::Event* key) {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    if (!TypesText(g.keyModifiers)) return;
    const std::string text = platform::Utf8ToWindows1252(next.text.text);
    if (text.empty()) return;
    key->text = text[0];
    const backend::SurfaceId surface = SurfaceOfWindowId(next.text.windowID);
    for (size_t i = 1; i < text.size(); ++i) QueueText(text[i], surface);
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
            out->surface = SurfaceOfWindowId(in.key.windowID);
            out->vk = VirtualKey(key.scancode, key.sym, key.mod);
            out->repeat = in.key.repeat != 0;
            g.keyModifiers = key.mod;
            if (in.type == SDL_KEYDOWN) {
                // SDL's text input leaves out the characters of these keys.
                out->text = ControlCharacter(key.scancode, key.mod);
                if (!out->text) TakeTypedText(out);
            }
            return true;
        }
        case SDL_TEXTINPUT: {
            if (!TypesText(g.keyModifiers)) return false;
            backend::SurfaceId surface = SurfaceOfWindowId(in.text.windowID);
            for (char c : platform::Utf8ToWindows1252(in.text.text)) QueueText(c, surface);
            return false;
        }
        case SDL_MOUSEMOTION: {
            int localX = in.motion.x, localY = in.motion.y;
            const backend::SurfaceId surface = MouseSurface(in.motion.windowID, &localX, &localY);
            Surface* s = Find(surface);
            int originX, originY;
            WindowOrigin(s ? s->window : nullptr, &originX, &originY);
            if (g.warpPending) {
                const int x = originX + localX, y = originY + localY;
                const bool echo = x == g.warpX && y == g.warpY;
                if (echo || SDL_GetTicks64() - g.warpTime > kWarpEchoMs) g.warpPending = false;
                // The layer makes its own movement message for a warp.
                if (echo) return false;
            }
            out->kind = EventKind::MouseMove;
            out->surface = surface;
            out->x = localX;
            out->y = localY;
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
            int localX = in.button.x, localY = in.button.y;
            out->kind =
                in.type == SDL_MOUSEBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp;
            out->surface = MouseSurface(in.button.windowID, &localX, &localY);
            out->x = localX;
            out->y = localY;
            return true;
        }
        case SDL_WINDOWEVENT: {
            const backend::SurfaceId id = SurfaceOfWindowId(in.window.windowID);
            Surface* s = Find(id);
            if (!s) return false;
            out->surface = id;
            switch (in.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = EventKind::FocusLost; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = EventKind::FocusGained; return true;
                case SDL_WINDOWEVENT_CLOSE: out->kind = EventKind::CloseRequest; return true;
                case SDL_WINDOWEVENT_MOVED: {
                    if (s->kind == backend::SurfaceKind::FullScreen) return false;
                    const int x = in.window.data1 - g.bounds.x, y = in.window.data2 - g.bounds.y;
                    if (x == s->x && y == s->y) return false;  // where we put it
                    s->x = x;
                    s->y = y;
                    out->kind = EventKind::Moved;
                    out->x = x;
                    out->y = y;
                    return true;
                }
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    s->pixels = nullptr;  // SDL makes a new one of the new size
                    out->kind = EventKind::Exposed;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The surface still holds what was presented; without it
                    // the layer presents the whole window again.
                    if (s->pixels) {
                        SDL_UpdateWindowSurface(s->window);
                        return false;
                    }
                    out->kind = EventKind::Exposed;
                    return true;
                default: return false;
            }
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
                TakeTypedText(out);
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
            if (now >= deadline) {
                if (!SDL_PollEvent(&in)) return false;
            } else {
                const uint64_t left = std::min<uint64_t>(deadline - now, INT_MAX);
                if (!SDL_WaitEventTimeout(&in, static_cast<int>(left))) continue;
            }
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
    if (current[0] == g.bounds.x + x && current[1] == g.bounds.y + y) return;
    SDL_WarpMouseGlobal(g.bounds.x + x, g.bounds.y + y);
    g.warpPending = true;
    g.warpX = x;
    g.warpY = y;
    g.warpTime = SDL_GetTicks64();
}

void ShowCursor(bool show) {
    g.cursorShown = show;
    if (g.open && !g.dead) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool SetClipboard(const char* text) {
    if (!g.open || g.dead) return false;
    return SDL_SetClipboardText(platform::Windows1252ToUtf8(text).c_str()) == 0;
}

int GetClipboard(char* buffer, size_t size) {
    if (!g.open || g.dead || !SDL_HasClipboardText()) return -1;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return -1;
    std::string text = platform::Utf8ToWindows1252(utf8);
    SDL_free(utf8);
    if (!buffer || size == 0) return static_cast<int>(text.size());
    const size_t n = std::min(text.size(), size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int DisplayDpi() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return 0;
    static int dpi = -1;  // the resource is read once
    if (dpi < 0) dpi = x11grab::XftDpi();
    return dpi;
}

void Close() {
    if (g.dead) return;
    sdlmonitors::Uncover();
    for (auto& [id, s] : g.surfaces)
        if (s.window) SDL_DestroyWindow(s.window);
    g.surfaces.clear();
    if (g.open) SDL_Quit();
    g = State{};
}

// X11: the pointer and the keyboard are grabbed for the window, so that
// typed characters reach our dialogs and not another window.
void GrabInput(backend::SurfaceId id, bool grab) {
    Surface* s = Find(id);
    // SDL's grab would keep the pointer inside an open list.
    if (!s || s->kind == backend::SurfaceKind::Popup) return;
    s->inputHeld = grab;
    if (!s->window || g.dead) return;
    SDL_SetWindowGrab(s->window, grab ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowKeyboardGrab(s->window, grab ? SDL_TRUE : SDL_FALSE);
}

const backend::Backend kBackend = {
    .name = "sdl",
    .nativeFrames = true,
    .open = Open,
    .grab_desktop = GrabDesktop,
    .create_surface = CreateSurface,
    .destroy_surface = DestroySurface,
    .move_surface = MoveSurface,
    .set_title = SetTitle,
    .raise_surface = RaiseSurface,
    .present = Present,
    .now_ms = NowMs,
    .calendar_time = CalendarTime,
    .wait_event = WaitEvent,
    .set_cursor_pos = SetCursorPos,
    .show_cursor = ShowCursor,
    .set_clipboard = SetClipboard,
    .get_clipboard = GetClipboard,
    .display_dpi = DisplayDpi,
    .close = Close,
    .grab_input = GrabInput,
    .surface_memory = nullptr,
    .input_held = nullptr,  // SDL does not say whether its grab was refused
};

}  // namespace

const backend::Backend* SdlBackend() { return &kBackend; }

void OnDisplayLost(void (*handler)()) { g_displayLost = handler; }

}  // namespace sdl
