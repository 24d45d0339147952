// The table a display backend fills: the surfaces our top-level windows
// are shown in, where input and time come from.  A program installs one
// backend at start-up (the program, the test harness); the window layer
// (platform/user) makes every call through it, and the kernel asks it only
// for the calendar time and whether the display was opened.
//
// Five backends fill it, each a library of its own in its folder: x11 (our
// own, on an X display), wayland (our own, on a Wayland compositor), xhack
// (hack mode: a screen-saver daemon's window, over x11's connection code),
// headless (an in-memory screen with a virtual clock, for tests and tools),
// and sdl, built only with -DKELVORA_SDL=ON as the module kelvora-sdl.so,
// which the program loads (sdl_loader.h) for a display that is neither.
// xidle fills no table: it watches the X server's screen-saver timer for
// the idle start (kelvora --daemon).
//
// A key press comes as one event that carries both the key and the
// character it types, whatever order the display tells them in; the layer
// makes the key message and the character message from that one event.
//
// This header deliberately uses no platform types besides plain integers and
// the platform's rectangle (plain ints, no system header), so that backends
// can include system headers (X11, SDL) without clashes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/common/box.h"

namespace backend {

enum class EventKind {
    None,
    KeyDown,       // vk set; repeat set for auto-repeat; text: what the press types
    KeyUp,         // vk set
    Text,          // text: a character typed with no key press of its own
    MouseMove,     // x, y: position local to the surface
    ButtonDown,    // button: 0 left, 1 right, 2 middle; x, y local to the surface
    ButtonUp,
    FocusLost,     // the surface lost the input focus
    FocusGained,   // the surface got the input focus
    CloseRequest,  // the surface's close button (the window manager's)
    Moved,         // the window manager moved the surface: x, y its new origin
    Resized,       // the surface has a new size: x, y are its width and height
    Exposed,       // the surface must be shown again whole
    Terminate,     // the process was asked to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT)
    DisplayLost,   // the display went away: nothing may be drawn any more
};

// Surfaces are named by small positive numbers; 0 names none.
typedef int SurfaceId;

enum class SurfaceKind {
    FullScreen,  // covers the screen, above everything, no frame
    Window,      // a top-level window of the desktop, with the window manager's frame
    Popup,       // no frame and no window-manager handling (a list's pop-up, a menu)
};

struct SurfaceSpec {
    SurfaceKind kind = SurfaceKind::Window;
    int x = 0, y = 0;            // on the screen; ignored for FullScreen
    int width = 0, height = 0;   // of what is presented
    const char* title = "";      // Windows-1252
    SurfaceId transientFor = 0;  // the owner's surface, or 0
    bool modal = false;          // modal to transientFor
    // The window's icon, 32 x 32, 0xAARRGGBB, or null.
    const uint32_t* icon = nullptr;
};

struct Event {
    EventKind kind = EventKind::None;
    SurfaceId surface = 0;  // the surface the event is about (0: none in particular)
    int vk = 0;
    bool repeat = false;
    // The character in Windows-1252, as typed (Shift, Caps Lock and AltGr
    // applied); 0 when a key press types none.  A press that types more
    // than one character carries the first; the others follow it as Text
    // events.
    char text = 0;
    int x = 0, y = 0;
    int button = 0;
};

constexpr uint64_t kNoDeadline = UINT64_MAX;

struct Backend {
    const char* name;
    // True when the backend's Window surfaces get their frame and caption
    // from the desktop: the layer then presents only their client area.
    // False: the layer draws every frame itself and presents whole windows.
    bool nativeFrames;
    // Opens the display and gives the screen's size.  On failure writes a
    // one-line reason to error and returns false.
    bool (*open)(int* width, int* height, char* error, size_t errorSize);
    // The picture on the screen before our windows cover it, as 0x00RRGGBB;
    // false when none can be had (the caller then uses black).
    bool (*grab_desktop)(uint32_t* pixels, int width, int height, int stride);
    // A new surface, not yet shown (the first present shows it); 0 on failure.
    SurfaceId (*create_surface)(const SurfaceSpec* spec);
    void (*destroy_surface)(SurfaceId surface);
    // New position (screen) and size; a FullScreen surface ignores both.
    void (*move_surface)(SurfaceId surface, int x, int y, int width, int height);
    void (*set_title)(SurfaceId surface, const char* title);
    // Brings the surface to the front and gives it the input focus.
    void (*raise_surface)(SurfaceId surface);
    // The surface's pixels changed inside rects (surface coordinates,
    // already clipped to it); pixels is the whole surface.  The first call
    // shows the surface.  A backend that lends surface memory also takes
    // null pixels for a full-screen surface: the rectangles are black
    // there, and the lent memory holds zeros in them (the layer says so
    // only while its bitmap over memory lent zeroed has had nothing but
    // black drawn in it), so that the display is filled black without a
    // read of the memory.
    void (*present)(SurfaceId surface, const uint32_t* pixels, int stride,
                    const platform::Box* rects, int count);
    // Milliseconds of the backend's monotonic clock.
    uint64_t (*now_ms)();
    // Seconds since 1970.
    int64_t (*calendar_time)();
    // Sleeps until an event arrives (true, event filled) or the clock reaches
    // deadline (false).  Never spins.  A deadline at or before now polls.
    bool (*wait_event)(uint64_t deadline, Event* event);
    // Moves the cursor (screen pixels); shows or hides it.
    void (*set_cursor_pos)(int x, int y);
    void (*show_cursor)(bool show);
    // The desktop's clipboard, as Windows-1252 text.  set gives false when
    // the clipboard cannot be had; get copies at most size - 1 bytes and a
    // zero and returns the length, -1 when there is no text.
    bool (*set_clipboard)(const char* text);
    int (*get_clipboard)(char* buffer, size_t size);
    // The display's resolution in dots per inch, for the point sizes of
    // fonts; 0 when the backend does not know it (the layer then takes 96).
    int (*display_dpi)();
    // Closes the display.
    void (*close)();
    // Holds the keyboard and the pointer for a full-screen surface (true)
    // so that no other window of the desktop gets them, or lets them go;
    // for a Popup surface (an open list) the pointer alone: a press
    // anywhere comes to that surface, while our other surfaces still get
    // their own.  Null where the backend cannot.
    void (*grab_input)(SurfaceId surface, bool grab);
    // Memory the layer may keep a full-screen surface's pixels in (width x
    // height, rows of width pixels), so that drawing lands where the
    // display reads and a present copies nothing.  What a lending backend
    // promises: the memory stays valid until the backend closes (or gives
    // it back when its surface is made again at another size); a present
    // whose pixels are this memory sends the rectangles without copying
    // them, and any other pixels presented for the surface (a picture the
    // layer composed over it) go to the display by another road, so that
    // the lent memory keeps the window's own pixels.  The layer makes the
    // window's bitmap over it (composition.cpp, UseSurfaceMemory); the
    // backend knows its own memory again by its address.  *zeroed (when
    // zeroed is not null) is set when the memory holds zeros that nothing
    // has written over yet (fresh pages), so that the layer need not clear
    // it, and its pages stay untouched until drawn on.  Null (or a null
    // entry) where the backend has none.
    uint32_t* (*surface_memory)(SurfaceId surface, int width, int height, bool* zeroed);
    // Whether grab_input holds the keyboard and the pointer for the surface
    // now: false while another client holds either (grab_input then only
    // tries again when called again).  Null where the backend cannot tell.
    bool (*input_held)(SurfaceId surface) = nullptr;
    // After a failed open: true when the display itself opened and what
    // failed was something asked of it (a window named that is not there),
    // so that the reason is told as it is, not as a display that did not
    // open.  Null: never.
    bool (*display_opened)() = nullptr;
    // Part of the screen as it shows now (screen coordinates, x and y its
    // corner), as 0x00RRGGBB, for a window that starts with what is under
    // it while the layer holds no desktop picture: only that part is read.
    // False when it cannot be had; null where the backend cannot read parts
    // (the layer then takes the whole picture once).
    bool (*read_screen)(int x, int y, uint32_t* pixels, int width, int height, int stride) = nullptr;
};

// The exit status of a program whose display went away: a backend's
// display-loss handler ends the process with it once the windows are
// closed in memory.
inline constexpr int kExitDisplayLost = 3;

// The backend in use; set once at start-up.
void Install(const Backend* backend);
const Backend* Current();

}  // namespace backend
