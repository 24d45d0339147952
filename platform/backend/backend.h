// The table a display backend fills: where the composed screen goes, where
// input and time come from.  The window layer (platform/user) is its only
// caller.  Two backends exist: sdl (a real screen) and headless (an
// in-memory screen with a virtual clock, for tests and tools).
//
// This header deliberately uses no platform types besides plain integers, so
// that backends can include system headers (X11, SDL) without clashes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace backend {

struct Rect {
    int left, top, right, bottom;  // right and bottom exclusive
};

enum class EventKind {
    None,
    KeyDown,      // vk set; repeat set for auto-repeat
    KeyUp,        // vk set
    Text,         // text: one character in Windows-1252, as typed
    MouseMove,    // x, y: screen position
    ButtonDown,   // button: 0 left, 1 right, 2 middle; x, y
    ButtonUp,
    FocusLost,    // the native window lost the input focus
    FocusGained,
    Terminate,    // the process was asked to end (SIGTERM, SIGINT, window closed)
};

struct Event {
    EventKind kind = EventKind::None;
    int vk = 0;
    bool repeat = false;
    char text = 0;
    int x = 0, y = 0;
    int button = 0;
};

constexpr uint64_t kNoDeadline = UINT64_MAX;

struct Backend {
    const char* name;
    // Opens the display and gives the screen's size.  On failure writes a
    // one-line reason to error and returns false.
    bool (*open)(int* width, int* height, char* error, size_t errorSize);
    // The picture on the screen before our windows cover it, as 0x00RRGGBB;
    // false when none can be had (the caller then uses black).
    bool (*grab_desktop)(uint32_t* pixels, int width, int height, int stride);
    // The composed screen changed inside rects (already clipped to the
    // screen); pixels is the whole screen.  The first call shows it.
    void (*present)(const uint32_t* pixels, int stride, const Rect* rects, int count);
    // Milliseconds of the backend's monotonic clock.
    uint64_t (*now_ms)();
    // Seconds since 1970.
    int64_t (*calendar_time)();
    // Sleeps until an event arrives (true, event filled) or the clock reaches
    // deadline (false).  Never spins.
    bool (*wait_event)(uint64_t deadline, Event* event);
    // Moves the cursor (screen pixels); shows or hides it.
    void (*set_cursor_pos)(int x, int y);
    void (*show_cursor)(bool show);
    // Closes the display.
    void (*close)();
};

// The backend in use; set once at start-up.
void Install(const Backend* backend);
const Backend* Current();

}  // namespace backend
