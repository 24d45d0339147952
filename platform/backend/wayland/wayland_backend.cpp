// The Wayland backend's table (see wayland_backend.h).  Each surface is a
// wl_surface given its role when the layer first presents it; its pixels
// go into a shared-memory buffer the compositor is not reading, and only
// the changed rectangles are copied and damaged.  A role's first buffer
// waits for the compositor's first configure.  Everything runs on the
// module's one thread; a signal only writes a byte to a pipe that the
// event wait watches beside the compositor's socket.
#include "platform/backend/wayland/wayland_backend.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "platform/backend/monitors.h"
#include "platform/common/report_once.h"
#include "platform/backend/wayland/wayland_clipboard.h"
#include "platform/backend/wayland/wayland_keys.h"
#include "platform/backend/wayland/wayland_shm.h"
#include "platform/common/cp1252.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {
namespace {

// A surface keeps at most this many buffers: one the compositor shows,
// one it may still read, one to draw the next frame into.
constexpr int kBuffers = 3;
// How long a buffer is waited for when the compositor holds them all, and
// how long a screen copy may take.
constexpr int kBufferWaitMs = 100;
// CopyOutput waits twice under this limit, once for the offered format and once for the pixels, so
// a single output can take about 4000 ms before it is given up.
constexpr int kCopyWaitMs = 2000;

// One output, filled in piece by piece as wl_output and xdg-output events arrive. Entries keep
// their index for as long as the connection lasts, because surfaces refer to outputs by index.
struct Output {
    wl_output* output = nullptr;
    uint32_t name = 0;  // the registry's
    int x = 0, y = 0;
    // The current mode in physical pixels, before rotation and scale. Zero means that no mode has
    // come yet or that the output was removed.
    int modeWidth = 0, modeHeight = 0;
    int scale = 1;
    int transform = 0;
    // Its place and size in the compositor's coordinates, where xdg-output
    // tells them (wl_output's own place is 0, 0 on some compositors).
    zxdg_output_v1* xdg = nullptr;
    // Set by the first xdg-output place or size; from then on wl_output's own place is ignored.
    bool logical = false;
    int logicalWidth = 0, logicalHeight = 0;
    // The mode is tested first, so a removed output is 0 wide even though its old logical size is
    // still stored. Without a logical size the value is derived: mode 3840x2160, transform 1 and
    // scale 2 give 2160 / 2 = 1080 here and 1920 from Height. Odd transforms are the quarter
    // turns, which swap the sides.
    int Width() const {
        if (modeWidth == 0) return 0;  // gone
        if (logical && logicalWidth > 0) return logicalWidth;
        return (transform & 1 ? modeHeight : modeWidth) / std::max(scale, 1);
    }
    int Height() const {
        if (modeHeight == 0) return 0;
        if (logical && logicalHeight > 0) return logicalHeight;
        return (transform & 1 ? modeWidth : modeHeight) / std::max(scale, 1);
    }
};

// One surface, either the layer's or a cover. The protocol listeners are given its address, so it
// must not move in memory once its role is started: the layer's surfaces live in map nodes, and
// the vector of covers is filled before any of them gets a role.
struct Surface {
    backend::SurfaceKind kind = backend::SurfaceKind::Window;
    int x = 0, y = 0, width = 0, height = 0;  // as the layer asked
    backend::SurfaceId transientFor = 0;
    std::string title;  // UTF-8
    bool modal = false;
    // A surface covering another output than the saver's (not the layer's).
    bool cover = false;
    // After Revive this is -1: the compositor chose the output and the index is not known.
    int output = 0;  // the output it covers (FullScreen and covers)

    wl_surface* surface = nullptr;
    // The role's objects. A surface has either a layer surface, or an xdg_surface with a toplevel
    // or pop-up on top of it; the rest stay null, which is what EndRole tests.
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    xdg_popup* popup = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    zwp_idle_inhibitor_v1* inhibitor = nullptr;

    bool started = false;     // the role is made (by the first present)
    bool configured = false;  // the compositor's first configure came
    // LayerClosed just sets this; Revive acts on it later from the event wait.
    bool closed = false;      // the compositor took a layer surface away
    bool gone = false;        // a covering surface whose output went
    waylandshm::Buffer buffers[kBuffers];
    // FreeBuffer passes this one over. It is -1 before the first picture and after a change of
    // size, which makes the next Present draw the whole surface.
    int current = -1;  // the buffer that holds the newest picture
    // Collects over several Put calls while the first configure is awaited, so that the first
    // commit covers them all.
    std::vector<platform::Box> damage;  // not yet committed
    bool commitWanted = false;
    // A covering surface's own part of the desktop picture, and what it
    // shows.
    std::vector<uint32_t> desktop;
    // Rows of width pixels, kept complete so that a buffer which missed earlier changes can be
    // brought up to date from it.
    std::vector<uint32_t> picture;
};

// Everything that belongs to one connection. Open replaces it as a whole, so whatever must outlive
// a connection (the loss handler, the copies setting, the signal pipe, the table) is kept outside
// it.
struct State {
    wl_display* display = nullptr;
    bool dead = false;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    zwp_idle_inhibit_manager_v1* idle = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    wl_data_device_manager* dataDevices = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    std::vector<Output> outputs;
    int primary = -1;  // index into outputs

    std::map<backend::SurfaceId, Surface> surfaces;
    backend::SurfaceId nextId = 1;
    backend::SurfaceId fullScreen = 0;
    std::vector<Surface> covers;  // the other outputs' surfaces
    std::vector<uint32_t> primaryDesktop;  // rows of the primary's width

    // Input.
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    // 0 while no surface of ours has the keyboard; key events are dropped then.
    backend::SurfaceId keyFocus = 0;
    uint32_t inputSerial = 0;  // the newest input event's, for the clipboard
    int repeatRate = 25, repeatDelay = 600;  // per second, ms
    uint32_t repeatKey = 0;  // xkb keycode; 0: none
    // In MonotonicMs time; meaningful while repeatKey is set.
    uint64_t repeatAt = 0;
    wl_surface* pointerOver = nullptr;
    int pointerX = 0, pointerY = 0;  // where it is over that surface
    uint32_t pointerSerial = 0;
    bool cursorShown = true;
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    int cursorHotX = 0, cursorHotY = 0;

    // Listeners append here and WaitEvent hands the events out one at a time, in order of arrival.
    std::deque<backend::Event> pending;
};

State g;
void (*g_displayLost)() = nullptr;
bool g_copies = false;
// The signals' pipe, made once for the process.
int g_signals[2] = {-1, -1};
// Not constant, because Open sets nativeFrames once it knows what the compositor offers.
backend::Backend g_table;

void Log(const char* what, const char* reason) { fprintf(stderr, "kelvora: %s: %s\n", what, reason); }

uint64_t MonotonicMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

// The pointer stays good while other surfaces are added or removed, since map nodes do not move;
// it ends with the erase in DestroySurface.
Surface* Find(backend::SurfaceId id) {
    auto it = g.surfaces.find(id);
    return it == g.surfaces.end() ? nullptr : &it->second;
}

// Answers 0 for null, for a cover and for a surface no longer listed. Ids start at 1, so 0 cannot
// be mistaken for one.
backend::SurfaceId SurfaceOf(wl_surface* surface) {
    if (!surface) return 0;
    for (auto& [id, s] : g.surfaces)
        if (s.surface == surface) return id;
    return 0;
}

Surface* CoverOf(wl_surface* surface) {
    for (Surface& c : g.covers)
        if (surface && c.surface == surface) return &c;
    return nullptr;
}

void Queue(backend::EventKind kind, backend::SurfaceId surface, int x = 0, int y = 0) {
    backend::Event event;
    event.kind = kind;
    event.surface = surface;
    event.x = x;
    event.y = y;
    g.pending.push_back(event);
}

// ---- the end of the compositor ---------------------------------------------

[[noreturn]] void DisplayLost() {
    // Set before the handler runs, so that calls it makes into this backend return early instead
    // of using the broken connection.
    g.dead = true;
    const int code = g.display ? wl_display_get_error(g.display) : 0;
    if (code == EPROTO)
        Log("the compositor refused a request", "closing");
    else
        Log("the display went away", "closing");
    // The handler is the last chance to save anything: _exit follows at once and runs no
    // destructors or exit handlers.
    if (g_displayLost) g_displayLost();
    _exit(backend::kExitDisplayLost);
}

// Sends what is waiting; a full socket is waited on.  False when the
// compositor is gone.
bool Flush() {
    // EAGAIN means that the socket's buffer is full. The loop then waits up to a second for room
    // and tries again; another error ends it.
    while (wl_display_flush(g.display) < 0) {
        if (errno != EAGAIN) return false;
        pollfd fd = {wl_display_get_fd(g.display), POLLOUT, 0};
        if (poll(&fd, 1, 1000) < 0 && errno != EINTR) return false;
    }
    return true;
}

// Reads and handles what the compositor sent within timeout ms (-1: until
// something comes; 0: what is there), or until a signal comes when signals
// is set.  False when the compositor is gone.
bool Dispatch(int timeout, bool signals = false) {
    // Events already queued are handled first, since waiting on the socket would not notice them.
    if (wl_display_dispatch_pending(g.display) < 0) return false;
    // libwayland refuses to prepare a read while its queue holds events, so the queue is emptied
    // until it agrees. From here each path must either read or cancel; a prepared read left open
    // would block other readers.
    while (wl_display_prepare_read(g.display) != 0)
        if (wl_display_dispatch_pending(g.display) < 0) return false;
    // Requests have to leave before the wait, or the compositor may have nothing to answer and the
    // poll would sleep for no reason.
    if (!Flush()) {
        wl_display_cancel_read(g.display);
        return false;
    }
    pollfd fds[2] = {{wl_display_get_fd(g.display), POLLIN, 0}, {g_signals[0], POLLIN, 0}};
    // The signal pipe is watched on request alone. It is not read here: its byte just ends the
    // wait, and SignalCame picks it up afterwards.
    const int ready = poll(fds, signals && g_signals[0] >= 0 ? 2 : 1, timeout);
    // A hang-up or error also goes to the read, which then reports the failure.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(g.display) < 0) return false;
    } else {
        wl_display_cancel_read(g.display);
        // An interrupted poll counts as a wait in which nothing came.
        if (ready < 0 && errno != EINTR) return false;
    }
    return wl_display_dispatch_pending(g.display) >= 0;
}

// Handles events until done() holds or timeout ms have passed.
template <typename Done>
bool DispatchUntil(Done done, int timeout) {
    // A fixed end time, so that unrelated events do not stretch the wait: with a timeout of 100
    // and 30 ms gone, the next Dispatch gets 70. The result is true when time runs out as well, so
    // callers look at their own condition afterwards.
    const uint64_t end = MonotonicMs() + uint64_t(timeout);
    while (!done()) {
        const uint64_t now = MonotonicMs();
        if (now >= end) return true;
        if (!Dispatch(int(end - now))) DisplayLost();
    }
    return true;
}

// ---- signals ---------------------------------------------------------------

void OnSignal(int) {
    // The handler may interrupt code that is about to read errno, so the value is put back. write
    // is among the few calls allowed in a signal handler.
    const int saved = errno;
    const char byte = 1;
    if (g_signals[1] >= 0) (void)!write(g_signals[1], &byte, 1);
    errno = saved;
}

bool WatchSignals() {
    // The pipe and handlers last for the whole process, so a later Open finds them in place.
    if (g_signals[0] >= 0) return true;
    // Non-blocking at both ends: a full pipe cannot stall the handler, and SignalCame can read
    // until nothing is left. Close-on-exec keeps the pipe out of programs started from here.
    if (pipe2(g_signals, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signals[0] = g_signals[1] = -1;
        return false;
    }
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction old = {};
        sigaction(number, nullptr, &old);
        // A signal the program was started with ignored (nohup) stays so.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Restarts interrupted calls such as read. poll is not restarted by this and returns
        // EINTR, which Dispatch accepts.
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
    return true;
}

// Empties the pipe, so several signals that arrive together count as one.
bool SignalCame() {
    char bytes[64];
    bool came = false;
    while (read(g_signals[0], bytes, sizeof bytes) > 0) came = true;
    return came;
}

// ---- outputs ---------------------------------------------------------------

Output* OutputOf(wl_output* output) {
    for (Output& o : g.outputs)
        if (o.output == output) return &o;
    return nullptr;
}

void OutputGeometry(void*, wl_output* output, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t transform) {
    if (Output* o = OutputOf(output)) {
        // xdg-output's place wins whichever event comes later; the transform has no other source
        // and is taken in either case.
        if (!o->logical) {
            o->x = x;
            o->y = y;
        }
        o->transform = transform;
    }
}
void OutputMode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    Output* o = OutputOf(output);
    // A compositor may list modes that are not in use, and those must not change the size.
    if (o && (flags & WL_OUTPUT_MODE_CURRENT)) {
        o->modeWidth = width;
        o->modeHeight = height;
    }
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void*, wl_output* output, int32_t factor) {
    // At least 1, as Width and Height divide by it.
    if (Output* o = OutputOf(output)) o->scale = std::max(factor, 1);
}
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                            OutputScale,    OutputName, OutputDescription};

Output* OutputOfXdg(zxdg_output_v1* xdg) {
    for (Output& o : g.outputs)
        if (o.xdg == xdg) return &o;
    return nullptr;
}
void XdgOutputPosition(void*, zxdg_output_v1* xdg, int32_t x, int32_t y) {
    if (Output* o = OutputOfXdg(xdg)) {
        o->logical = true;
        o->x = x;
        o->y = y;
    }
}
// This size already includes rotation and scale, so Width and Height return it without further
// sums.
void XdgOutputSize(void*, zxdg_output_v1* xdg, int32_t width, int32_t height) {
    if (Output* o = OutputOfXdg(xdg)) {
        o->logical = true;
        o->logicalWidth = width;
        o->logicalHeight = height;
    }
}
void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize, XdgOutputDone,
                                                    XdgOutputName, XdgOutputDescription};

// Where the compositor lays its outputs out, for those not asked yet.
void AskOutputPlaces() {
    // The output manager may be announced after some outputs. This therefore runs for each new
    // output and again once the list of globals is complete; the test of o.xdg keeps an output
    // from being asked twice.
    if (!g.xdgOutputs) return;
    for (Output& o : g.outputs)
        if (!o.xdg && o.output) {
            o.xdg = zxdg_output_manager_v1_get_xdg_output(g.xdgOutputs, o.output);
            zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, nullptr);
        }
}

// The saver's output and the ones it covers, as every screen backend
// lays them out; Wayland names no primary, so it is the first listed.
monitors::Arrangement Arrangement() {
    std::vector<monitors::Monitor> list;
    for (const Output& o : g.outputs) {
        monitors::Monitor m;
        // Right and bottom are exclusive. A removed output gives an empty box, since its width and
        // height are 0.
        m.bounds = {o.x, o.y, o.x + o.Width(), o.y + o.Height()};
        list.push_back(m);
    }
    return monitors::Arrange(list);
}

int OutputAt(const platform::Box& r) {
    // Turns a box from Arrangement back into an index by exact comparison. Of two outputs with the
    // same place and size, the first is found.
    for (size_t i = 0; i < g.outputs.size(); ++i) {
        const Output& o = g.outputs[i];
        if (o.x == r.left && o.y == r.top && o.x + o.Width() == r.right &&
            o.y + o.Height() == r.bottom)
            return int(i);
    }
    return -1;
}

// ---- the pointer's cursor ------------------------------------------------

void LoadCursor() {
    // An existing cursor surface means the work is done. Otherwise ApplyCursor's next call tries
    // again.
    if (g.cursorSurface || !g.shm || !g.compositor) return;
    int size = 24;
    if (const char* text = getenv("XCURSOR_SIZE")) {
        const int n = atoi(text);
        // Text that is no number reads as 0 and, like a size over 256, leaves the 24.
        if (n > 0 && n <= 256) size = n;
    }
    g.cursorTheme = wl_cursor_theme_load(getenv("XCURSOR_THEME"), size, g.shm);
    wl_cursor* cursor = nullptr;
    if (g.cursorTheme) {
        cursor = wl_cursor_theme_get_cursor(g.cursorTheme, "left_ptr");
        if (!cursor) cursor = wl_cursor_theme_get_cursor(g.cursorTheme, "default");
    }
    if (!cursor || cursor->image_count < 1) return;
    // The first image alone is used, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the theme, which is why the theme is kept until Close.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    g.cursorSurface = wl_compositor_create_surface(g.compositor);
    wl_surface_attach(g.cursorSurface, buffer, 0, 0);
    wl_surface_damage(g.cursorSurface, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(g.cursorSurface);
    g.cursorHotX = int(image->hotspot_x);
    g.cursorHotY = int(image->hotspot_y);
}

// The cursor over our surface under the pointer: hidden over the saver's
// surfaces while the layer hides it, else the theme's arrow (or whatever
// the compositor shows when there is no theme).
void ApplyCursor() {
    // Nothing can be set without a pointer over one of our surfaces; PointerEnter calls again when
    // that changes.
    if (!g.pointer || !g.pointerOver || g.dead) return;
    const bool saver = CoverOf(g.pointerOver) || (g.fullScreen && Find(g.fullScreen) &&
                                                  Find(g.fullScreen)->surface == g.pointerOver);
    if (!g.cursorShown && (saver || SurfaceOf(g.pointerOver))) {
        // A null surface hides the cursor. The serial must be that of the latest enter event, or
        // the compositor ignores the request.
        wl_pointer_set_cursor(g.pointer, g.pointerSerial, nullptr, 0, 0);
        return;
    }
    LoadCursor();
    if (g.cursorSurface)
        wl_pointer_set_cursor(g.pointer, g.pointerSerial, g.cursorSurface, g.cursorHotX,
                              g.cursorHotY);
}

// ---- the pointer ---------------------------------------------------------

// A pointer event's surface and its point there: over a covering surface
// the pointer is where it is seen from the saver's.
backend::SurfaceId PointerTarget(wl_surface* surface, int* x, int* y) {
    if (Surface* c = CoverOf(surface)) {
        Surface* full = Find(g.fullScreen);
        // Without the saver's surface there is nothing to report to, and callers drop an event
        // whose target is 0.
        if (!full) return 0;
        // The saver's output is unknown after Revive, so there is no box to convert to and the
        // point is passed on as it came.
        if (full->output < 0) return g.fullScreen;  // made again elsewhere
        const Output& o = g.outputs[size_t(c->output)];
        const Output& p = g.outputs[size_t(full->output)];
        monitors::PointOnPrimary({o.x, o.y, o.x + o.Width(), o.y + o.Height()},
                                 {p.x, p.y, p.x + p.Width(), p.y + p.Height()}, x, y);
        return g.fullScreen;
    }
    return SurfaceOf(surface);
}

void PointerMoved(wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy) {
    int x = wl_fixed_to_int(sx), y = wl_fixed_to_int(sy);
    // Stored before PointerTarget rewrites x and y: a button event converts the raw point again,
    // and converting an already converted one would misplace it.
    g.pointerX = x;
    g.pointerY = y;
    if (backend::SurfaceId id = PointerTarget(surface, &x, &y))
        Queue(backend::EventKind::MouseMove, id, x, y);
}

void PointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t sx,
                  wl_fixed_t sy) {
    // Surface and serial are stored first because ApplyCursor uses both. The cursor has to be set
    // at each enter, as the compositor does not keep it from the last visit. The entry point is
    // then reported as a movement, since no motion event need follow.
    g.pointerOver = surface;
    g.pointerSerial = serial;
    ApplyCursor();
    PointerMoved(surface, sx, sy);
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface* surface) {
    // The test keeps a leave for an earlier surface from clearing the current one.
    if (g.pointerOver == surface) g.pointerOver = nullptr;
}
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) {
    if (g.pointerOver) PointerMoved(g.pointerOver, sx, sy);
}
void PointerButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
    // Taken before the button is looked at, so ignored buttons also renew the serial used for the
    // clipboard.
    g.inputSerial = serial;
    int which;
    switch (button) {
    case BTN_LEFT: which = 0; break;
    case BTN_RIGHT: which = 1; break;
    case BTN_MIDDLE: which = 2; break;
    default: return;  // the wheel and extra buttons: the original had none
    }
    if (!g.pointerOver) return;
    // A button is where the last movement left the pointer.
    int x = g.pointerX, y = g.pointerY;
    backend::SurfaceId id = PointerTarget(g.pointerOver, &x, &y);
    if (!id) return;
    backend::Event event;
    event.kind = state == WL_POINTER_BUTTON_STATE_PRESSED ? backend::EventKind::ButtonDown
                                                          : backend::EventKind::ButtonUp;
    event.surface = id;
    event.button = which;
    event.x = x;
    event.y = y;
    g.pending.push_back(event);
}
// The empty handlers are needed: libwayland aborts when an event arrives whose listener entry is
// null.
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {
    PointerEnter,      PointerLeave,    PointerMotion,       PointerButton,
    PointerAxis,       PointerFrame,    PointerAxisSource,   PointerAxisStop,
    PointerAxisDiscrete, PointerAxisValue120,
};

// ---- the keyboard ----------------------------------------------------------

void KeyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    // The descriptor is ours from the moment the event arrives, so each way out has to close it.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // The length stops at the terminating zero, or at the mapping's end when there is none, so
    // nothing beyond the mapping is read.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(g.xkb, static_cast<const char*>(text),
                                                    strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) {
        if (platform::FirstTime("wayland:keymap"))
            Log("cannot read the keyboard's keymap", "keys are not understood");
        return;
    }
    // The new keymap and state are both complete before the old pair is released, so a failure
    // here leaves the keyboard working with the previous ones.
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    if (g.keys) xkb_state_unref(g.keys);
    if (g.keymap) xkb_keymap_unref(g.keymap);
    g.keymap = keymap;
    g.keys = state;
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
    g.inputSerial = serial;
    backend::SurfaceId id = SurfaceOf(surface);
    // Keys that arrive on a cover belong to the saver.
    if (!id && CoverOf(surface)) id = g.fullScreen;
    if (!id) return;
    // The compositor leaves and enters again when the seat's keyboard
    // changes (another keyboard, or a virtual one, is used): the surface
    // never lost the focus.
    if (!g.pending.empty() && g.pending.back().kind == backend::EventKind::FocusLost &&
        g.pending.back().surface == id) {
        // The loss was queued but not yet delivered, so taking it back hides the whole change from
        // the layer. It works for the newest event alone; with anything queued after it, the loss
        // stands and a FocusGained follows.
        g.pending.pop_back();
        g.keyFocus = id;
        return;
    }
    if (id == g.keyFocus) return;
    g.keyFocus = id;
    Queue(backend::EventKind::FocusGained, id);
}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface* surface) {
    // Cleared whichever surface is left, because the held key's release may go to another client
    // and the repeat would then run on.
    g.repeatKey = 0;
    backend::SurfaceId id = SurfaceOf(surface);
    // A cover has no id of its own, so leaving one does not take the focus from the saver.
    if (!id || id != g.keyFocus) return;
    g.keyFocus = 0;
    Queue(backend::EventKind::FocusLost, id);
}

// Shared by presses, releases and repeats. The first character a key types travels inside its
// KeyDown, and further ones follow as Text events: a key typing two characters queues KeyDown with
// the first, then one Text with the second. A release carries no text.
void KeyEvents(xkb_keycode_t keycode, bool down, bool repeat) {
    backend::Event event;
    event.kind = down ? backend::EventKind::KeyDown : backend::EventKind::KeyUp;
    event.surface = g.keyFocus;
    event.vk = waylandkeys::VirtualKey(g.keys, keycode);
    event.repeat = repeat;
    char text[8];
    const int n = down ? waylandkeys::TypedText(g.keys, keycode, text, int(sizeof text)) : 0;
    if (n > 0) event.text = text[0];
    g.pending.push_back(event);
    for (int i = 1; i < n; ++i) {
        backend::Event typed;
        typed.kind = backend::EventKind::Text;
        typed.surface = g.keyFocus;
        typed.text = text[i];
        g.pending.push_back(typed);
    }
}

void KeyboardKey(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state) {
    g.inputSerial = serial;
    if (!g.keys || !g.keyFocus) return;
    // Wayland sends the kernel's key codes, and xkb's are 8 higher: KEY_A is 30 and becomes 38.
    const xkb_keycode_t keycode = key + 8;
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    KeyEvents(keycode, down, false);
    // The compositor leaves a held key's repeats to its client.
    if (down && g.repeatRate > 0 && xkb_keymap_key_repeats(g.keymap, keycode)) {
        // A newly pressed key takes the repeat over from one still held. Keys the keymap marks as
        // not repeating, such as Shift, leave the earlier repeat running.
        g.repeatKey = keycode;
        g.repeatAt = MonotonicMs() + uint64_t(std::max(g.repeatDelay, 1));
    } else if (!down && g.repeatKey == keycode) {
        g.repeatKey = 0;
    }
}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t serial, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group) {
    g.inputSerial = serial;
    // The compositor has already worked out the modifiers, so they are set as given. The two zeros
    // are the depressed and latched layouts; group goes in as the locked one.
    if (g.keys) xkb_state_update_mask(g.keys, depressed, latched, locked, 0, 0, group);
}
void KeyboardRepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    g.repeatRate = std::max(rate, 0);
    g.repeatDelay = std::max(delay, 0);
    // A rate of 0 means that keys do not repeat, so a repeat under way is stopped.
    if (g.repeatRate == 0) g.repeatKey = 0;
}
const wl_keyboard_listener kKeyboardListener = {
    KeyboardKeymap, KeyboardEnter, KeyboardLeave, KeyboardKey, KeyboardModifiers, KeyboardRepeatInfo,
};

// A held key's next repeat, when it is due.
void Repeat() {
    if (!g.repeatKey || !g.keyFocus || !g.keys) return;
    const uint64_t now = MonotonicMs();
    if (now < g.repeatAt) return;
    KeyEvents(g.repeatKey, true, true);
    // 25 repeats a second give 1000 / 25 = 40 ms. Rates above 1000 are held at 1 ms, as the
    // division would give 0.
    const uint64_t interval = uint64_t(std::max(1000 / std::max(g.repeatRate, 1), 1));
    // Missed repeats are dropped, not made up: due at 1000 and handled at 1500 gives max(1040,
    // 1501) = 1501, and the normal spacing resumes after that.
    g.repeatAt = std::max(g.repeatAt + interval, now + 1);
}

// ---- the seat --------------------------------------------------------------

void SeatCapabilities(void*, wl_seat* seat, uint32_t caps) {
    // Sent again whenever a device kind comes or goes, so the flags are compared with the objects
    // already held.
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !g.keyboard) {
        g.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(g.keyboard, &kKeyboardListener, nullptr);
    } else if (!keyboard && g.keyboard) {
        // The release request came with a later version of the interface; under an older one just
        // our side can be dropped.
        if (wl_keyboard_get_version(g.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(g.keyboard);
        else
            wl_keyboard_destroy(g.keyboard);
        g.keyboard = nullptr;
        // No release event will come from a keyboard that is gone, so the held key has to be
        // forgotten here.
        g.repeatKey = 0;
    }
    if (pointer && !g.pointer) {
        g.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g.pointer, &kPointerListener, nullptr);
    } else if (!pointer && g.pointer) {
        if (wl_pointer_get_version(g.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(g.pointer);
        else
            wl_pointer_destroy(g.pointer);
        g.pointer = nullptr;
        g.pointerOver = nullptr;
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

// ---- the registry ----------------------------------------------------------

void WmPing(void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }
const xdg_wm_base_listener kWmListener = {WmPing};

template <typename T>
T* Bind(uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    // The version bound must not exceed the compositor's offer, nor what the listeners here cover:
    // offered 6 with 4 wanted binds 4, offered 3 binds 3.
    return static_cast<T*>(wl_registry_bind(g.registry, name, interface, std::min(offered, wanted)));
}

void Global(void*, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
    const std::string what = interface;
    if (what == wl_compositor_interface.name) {
        // Kept because Commit chooses its damage request by it.
        g.compositorVersion = std::min(version, 4u);
        g.compositor = Bind<wl_compositor>(name, &wl_compositor_interface, version, 4);
    } else if (what == wl_shm_interface.name) {
        g.shm = Bind<wl_shm>(name, &wl_shm_interface, version, 1);
    } else if (what == xdg_wm_base_interface.name) {
        g.wm = Bind<xdg_wm_base>(name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(g.wm, &kWmListener, nullptr);
    } else if (what == zwlr_layer_shell_v1_interface.name) {
        g.layerShell = Bind<zwlr_layer_shell_v1>(name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (what == zxdg_decoration_manager_v1_interface.name) {
        g.decorations =
            Bind<zxdg_decoration_manager_v1>(name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (what == zwp_idle_inhibit_manager_v1_interface.name) {
        g.idle = Bind<zwp_idle_inhibit_manager_v1>(name, &zwp_idle_inhibit_manager_v1_interface,
                                                   version, 1);
    } else if (what == zwlr_screencopy_manager_v1_interface.name) {
        g.screencopy =
            Bind<zwlr_screencopy_manager_v1>(name, &zwlr_screencopy_manager_v1_interface, version, 1);
    } else if (what == zxdg_output_manager_v1_interface.name) {
        g.xdgOutputs =
            Bind<zxdg_output_manager_v1>(name, &zxdg_output_manager_v1_interface, version, 2);
    } else if (what == wl_data_device_manager_interface.name) {
        g.dataDevices =
            Bind<wl_data_device_manager>(name, &wl_data_device_manager_interface, version, 3);
    } else if (what == wl_seat_interface.name && !g.seat) {
        // The first seat is the one used; later ones are left alone.
        g.seat = Bind<wl_seat>(name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(g.seat, &kSeatListener, nullptr);
    } else if (what == wl_output_interface.name) {
        Output o;
        o.name = name;
        o.output = Bind<wl_output>(name, &wl_output_interface, version, 2);
        // The list may move its entries as it grows, so the listener gets no address; its handlers
        // look the entry up by its wl_output instead.
        g.outputs.push_back(o);
        wl_output_add_listener(o.output, &kOutputListener, nullptr);
        AskOutputPlaces();
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t name) {
    // An output that goes keeps its place in the list (the covering
    // surfaces name outputs by index); the compositor closes what was on it.
    for (Output& o : g.outputs)
        if (o.name == name) o.modeWidth = o.modeHeight = 0;
}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// ---- roles -----------------------------------------------------------------

void Commit(Surface& s);

void XdgSurfaceConfigure(void* data, xdg_surface* xdg, uint32_t serial) {
    Surface* s = static_cast<Surface*>(data);
    // The acknowledgement has to come before the commit that answers it. If a picture was put
    // before this configure, Commit shows it now; otherwise it returns at once and commitWanted
    // waits for the next Put.
    xdg_surface_ack_configure(xdg, serial);
    s->configured = true;
    s->commitWanted = true;
    Commit(*s);
}
const xdg_surface_listener kXdgSurfaceListener = {XdgSurfaceConfigure};

// The suggested size is not taken up: a surface's size is the layer's decision.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void ToplevelClose(void* data, xdg_toplevel*) {
    Surface* s = static_cast<Surface*>(data);
    // The listener knows the surface by address and the layer by id, hence the search. The window
    // stays until the layer destroys it.
    for (auto& [id, t] : g.surfaces)
        if (&t == s) Queue(backend::EventKind::CloseRequest, id);
}
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                 ToplevelCapabilities};

void PopupConfigure(void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {}
// The compositor took the pop-up down: the layer still thinks it shown,
// and takes it away itself.
void PopupDone(void*, xdg_popup*) {}
void PopupRepositioned(void*, xdg_popup*, uint32_t) {}
const xdg_popup_listener kPopupListener = {PopupConfigure, PopupDone, PopupRepositioned};

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
    Surface* s = static_cast<Surface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    s->configured = true;
    s->commitWanted = true;
    Commit(*s);
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) {
    Surface* s = static_cast<Surface*>(data);
    // Nothing is destroyed inside the event's own handler; Revive does that once dispatching is
    // over.
    s->closed = true;
}
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

void DecorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}
const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

// A layer surface over an output, above everything.
void MakeLayer(Surface& s, bool keyboard) {
    // A null output leaves the choice to the compositor, as after Revive.
    wl_output* output = s.output >= 0 && size_t(s.output) < g.outputs.size()
                            ? g.outputs[size_t(s.output)].output
                            : nullptr;
    s.layer = zwlr_layer_shell_v1_get_layer_surface(
        g.layerShell, s.surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "kelvora");
    zwlr_layer_surface_v1_add_listener(s.layer, &kLayerListener, &s);
    // A size of 0 by 0 asks to fill the output, which the protocol allows only when the surface is
    // anchored to opposite edges; all four are set for that.
    zwlr_layer_surface_v1_set_anchor(
        s.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                     ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(s.layer, 0, 0);
    // Over panels, not moved for their zones.
    zwlr_layer_surface_v1_set_exclusive_zone(s.layer, -1);
    // 1 asks for the keyboard exclusively, for the saver; covers take none.
    zwlr_layer_surface_v1_set_keyboard_interactivity(s.layer, keyboard ? 1 : 0);
}

// The role of a surface, given at its first present; the compositor's
// configure then lets its first buffer be shown.
void StartRole(Surface& s) {
    s.started = true;
    if (s.cover) {
        MakeLayer(s, false);
    } else if (s.kind == backend::SurfaceKind::FullScreen) {
        // A layer surface is preferred, as it lies above panels and other windows. Without the
        // layer shell the saver becomes an ordinary full-screen window.
        if (g.layerShell) {
            MakeLayer(s, true);
        } else {
            s.xdg = xdg_wm_base_get_xdg_surface(g.wm, s.surface);
            xdg_surface_add_listener(s.xdg, &kXdgSurfaceListener, &s);
            s.toplevel = xdg_surface_get_toplevel(s.xdg);
            xdg_toplevel_add_listener(s.toplevel, &kToplevelListener, &s);
            xdg_toplevel_set_title(s.toplevel, s.title.c_str());
            xdg_toplevel_set_app_id(s.toplevel, "kelvora");
            wl_output* output = s.output >= 0 ? g.outputs[size_t(s.output)].output : nullptr;
            xdg_toplevel_set_fullscreen(s.toplevel, output);
        }
        // Keeps the compositor from treating the session as idle while the saver's surface is
        // visible.
        if (g.idle) s.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.idle, s.surface);
    } else {
        Surface* owner = Find(s.transientFor);
        s.xdg = xdg_wm_base_get_xdg_surface(g.wm, s.surface);
        xdg_surface_add_listener(s.xdg, &kXdgSurfaceListener, &s);
        // A pop-up needs an owner that already has a role. When there is none it becomes a
        // toplevel through the other branch.
        if (s.kind == backend::SurfaceKind::Popup && owner && (owner->xdg || owner->layer)) {
            xdg_positioner* positioner = xdg_wm_base_create_positioner(g.wm);
            xdg_positioner_set_size(positioner, s.width, s.height);
            // Our pop-ups are placed against their owner; where that leaves
            // them outside the output, the compositor slides them in.
            xdg_positioner_set_anchor_rect(positioner, s.x - owner->x, s.y - owner->y, 1, 1);
            // With this gravity the pop-up's top left corner lands on the anchor point: an owner
            // at (100, 80) and a pop-up at (130, 200) give the point (30, 120).
            xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
            xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
            xdg_positioner_set_constraint_adjustment(
                positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
            // A layer surface is no xdg parent, so the parent is null here and the next line
            // supplies it. That must happen before the pop-up's first commit.
            s.popup = xdg_surface_get_popup(s.xdg, owner->xdg, positioner);
            if (!owner->xdg) zwlr_layer_surface_v1_get_popup(owner->layer, s.popup);
            xdg_popup_add_listener(s.popup, &kPopupListener, &s);
            // The pop-up took its placement from the positioner when it was made, so the
            // positioner is no longer needed.
            xdg_positioner_destroy(positioner);
        } else {
            s.toplevel = xdg_surface_get_toplevel(s.xdg);
            xdg_toplevel_add_listener(s.toplevel, &kToplevelListener, &s);
            xdg_toplevel_set_title(s.toplevel, s.title.c_str());
            xdg_toplevel_set_app_id(s.toplevel, "kelvora");
            // Our windows have the sizes their templates give them, which
            // also makes tiling compositors float them.
            xdg_toplevel_set_min_size(s.toplevel, s.width, s.height);
            xdg_toplevel_set_max_size(s.toplevel, s.width, s.height);
            // Needs the owner's toplevel, so an owner presented later than this window is not set
            // as its parent.
            if (owner && owner->toplevel) xdg_toplevel_set_parent(s.toplevel, owner->toplevel);
            if (g.decorations && s.kind == backend::SurfaceKind::Window) {
                s.decoration =
                    zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, s.toplevel);
                zxdg_toplevel_decoration_v1_add_listener(s.decoration, &kDecorationListener, &s);
                zxdg_toplevel_decoration_v1_set_mode(s.decoration,
                                                     ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
            }
        }
    }
    // The first commit has no buffer: it asks for the configure.
    wl_surface_commit(s.surface);
}

// The order is the protocol's: a decoration goes before its toplevel, and a toplevel or pop-up
// before its xdg_surface. The wl_surface and the buffers are left, so that Revive can show the
// same picture under a new role.
void EndRole(Surface& s) {
    if (s.inhibitor) zwp_idle_inhibitor_v1_destroy(s.inhibitor);
    if (s.decoration) zxdg_toplevel_decoration_v1_destroy(s.decoration);
    if (s.popup) xdg_popup_destroy(s.popup);
    if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
    if (s.xdg) xdg_surface_destroy(s.xdg);
    if (s.layer) zwlr_layer_surface_v1_destroy(s.layer);
    s.inhibitor = nullptr;
    s.decoration = nullptr;
    s.popup = nullptr;
    s.toplevel = nullptr;
    s.xdg = nullptr;
    s.layer = nullptr;
    s.started = s.configured = false;
}

void Destroy(Surface& s) {
    // The role has to end before the wl_surface below it is destroyed.
    EndRole(s);
    if (s.surface) wl_surface_destroy(s.surface);
    s.surface = nullptr;
    for (auto& b : s.buffers) waylandshm::Destroy(&b);
    s.current = -1;
}

// ---- buffers ---------------------------------------------------------------

// A buffer the compositor is not reading, holding the surface's newest
// picture except where its missing list says; null when none can be made.
waylandshm::Buffer* FreeBuffer(Surface& s) {
    // The first round looks for an idle buffer, then makes one if a slot is empty, then waits. The
    // second looks again at what the wait released.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kBuffers; ++i) {
            waylandshm::Buffer& b = s.buffers[i];
            // The current buffer is excluded even when idle, so the newest picture stays intact
            // while the next is drawn.
            if (b.buffer && !b.busy && i != s.current) return &b;
        }
        for (int i = 0; i < kBuffers; ++i) {
            waylandshm::Buffer& b = s.buffers[i];
            if (b.buffer) continue;
            // When memory runs out the surface makes do with the buffers it has, and waits for one
            // of those.
            if (!waylandshm::Create(g.shm, s.width, s.height, s.width * 4, WL_SHM_FORMAT_XRGB8888,
                                    &b))
                break;
            // A new buffer lacks everything.
            b.missing.assign(1, platform::Box{0, 0, s.width, s.height});
            return &b;
        }
        if (round == 0)
            DispatchUntil(
                [&] {
                    // Releases arrive as events, so the wait has to dispatch. Other listeners run
                    // meanwhile, and they may queue input or commit surfaces.
                    for (int i = 0; i < kBuffers; ++i)
                        if (s.buffers[i].buffer && !s.buffers[i].busy && i != s.current) return true;
                    return false;
                },
                kBufferWaitMs);
    }
    // The compositor holds every one: the oldest is drawn into anyway, and
    // its changes are damaged, so nothing is lost.
    for (int i = 0; i < kBuffers; ++i)
        if (s.buffers[i].buffer && i != s.current) return &s.buffers[i];
    // Reached when no buffer besides the current one exists and none could be made.
    return nullptr;
}

void Commit(Surface& s) {
    // Called after each Put and each configure; whichever comes second sends the first picture. A
    // buffer attached before the configure would be a protocol error that ends the connection.
    if (!s.configured || !s.commitWanted || s.current < 0 || g.dead || s.closed) return;
    waylandshm::Buffer& b = s.buffers[s.current];
    wl_surface_attach(s.surface, b.buffer, 0, 0);
    for (const platform::Box& r : s.damage) {
        // Damage in buffer pixels came with version 4. No buffer scale is set, so both requests
        // take the same numbers.
        if (g.compositorVersion >= 4)
            wl_surface_damage_buffer(s.surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
        else
            wl_surface_damage(s.surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    s.damage.clear();
    wl_surface_commit(s.surface);
    // The buffer is the compositor's until it is released; drawing into it before that could show
    // a half-made frame.
    b.busy = true;
    s.commitWanted = false;
}

// Puts the changed rects of pixels (the whole surface) on the surface.
void Put(Surface& s, const uint32_t* pixels, int stride, const platform::Box* rects, int count) {
    // Each buffer lists the areas where it is behind. With buffers A and B, a first change r1 is
    // noted for both and drawn into B; A still lacks it. When r2 follows, A is drawn with r1 and
    // r2 and is then up to date.
    for (auto& b : s.buffers)
        if (b.buffer)
            for (int i = 0; i < count; ++i) b.missing.push_back(rects[i]);
    waylandshm::Buffer* b = FreeBuffer(s);
    if (!b) {
        if (platform::FirstTime("wayland:buffer"))
            Log("cannot show a window", "no shared memory for its pixels");
        return;
    }
    // The list can hold older areas than rects names, so pixels must be valid for the whole
    // surface and not just inside rects.
    for (const platform::Box& r : b->missing) waylandshm::Copy(b, pixels, stride, r);
    b->missing.clear();
    s.current = int(b - s.buffers);
    // Damage is counted from the last commit, unlike the buffer's own list, which goes back to
    // that buffer's last use.
    for (int i = 0; i < count; ++i) s.damage.push_back(rects[i]);
    s.commitWanted = true;
    Commit(s);
}

// A covering surface's picture: black, or with copies on, the saver's
// frame over that output's own part of the desktop picture.
void PresentCover(Surface& c, const uint32_t* frame, int stride, const Surface& full,
                  const platform::Box* rects, int count, bool whole) {
    if (c.gone) return;
    // The role starts with the saver's first frame, so a cover appears together with it.
    if (!c.started) StartRole(c);
    const platform::Box all = {0, 0, c.width, c.height};
    const size_t area = size_t(c.width) * size_t(c.height);
    if (c.picture.size() != area) c.picture.assign(area, 0);
    if (!g_copies) {
        // Black does not change, so it is put once and later frames cost nothing.
        if (whole) Put(c, c.picture.data(), c.width, &all, 1);
        return;
    }
    if (c.desktop.size() != area) c.desktop.assign(area, 0);
    // A desktop picture of another size cannot be compared with the frame, so black takes its
    // place.
    if (g.primaryDesktop.size() != size_t(full.width) * size_t(full.height))
        g.primaryDesktop.assign(size_t(full.width) * size_t(full.height), 0);
    std::vector<platform::Box> changed;
    if (whole) {
        changed.push_back(all);
    } else {
        for (int i = 0; i < count; ++i) {
            // The frame's rects stand at the same place on the copy.
            platform::Box r = rects[i];
            // Cuts to a smaller output: on a cover 1280 wide, a rect from 1200 to 1400 ends at
            // 1280, and one starting at 1300 is left out.
            r.right = std::min(r.right, c.width);
            r.bottom = std::min(r.bottom, c.height);
            if (r.left < r.right && r.top < r.bottom) changed.push_back(r);
        }
        if (changed.empty()) return;
    }
    // The whole picture is kept: a buffer that missed earlier changes
    // takes them from it too.
    for (const platform::Box& r : changed)
        monitors::ComposeCopy(frame, stride, g.primaryDesktop.data(), full.width, full.height,
                              c.desktop.data(), c.picture.data(), c.width, c.width, c.height, r);
    Put(c, c.picture.data(), c.width, changed.data(), int(changed.size()));
}

void CoverOthers() {
    const monitors::Arrangement arrangement = Arrangement();
    for (const platform::Box& r : arrangement.others) {
        const int index = OutputAt(r);
        // An output may have changed since its box was worked out; it then gets no cover.
        if (index < 0) continue;
        Surface c;
        c.kind = backend::SurfaceKind::FullScreen;
        c.cover = true;
        c.output = index;
        c.width = r.right - r.left;
        c.height = r.bottom - r.top;
        g.covers.push_back(std::move(c));
    }
    // Their surfaces are made once the list stops moving (a surface's
    // listeners find it by its place).
    for (Surface& c : g.covers) c.surface = wl_compositor_create_surface(g.compositor);
}

// ---- the screen copy -------------------------------------------------------

struct Copy {
    // Filled in by the frame's events. It lives on CopyOutput's stack, so the frame object must be
    // destroyed before that function returns.
    waylandshm::Buffer buffer;
    uint32_t format = 0;
    int width = 0, height = 0, stride = 0;
    bool offered = false, done = false, failed = false, inverted = false;
};

void CopyBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width,
                uint32_t height, uint32_t stride) {
    Copy* c = static_cast<Copy*>(data);
    c->format = format;
    c->width = int(width);
    c->height = int(height);
    c->stride = int(stride);
    c->offered = true;
}
void CopyFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<Copy*>(data)->inverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void CopyReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Copy*>(data)->done = true;
}
void CopyFailed(void* data, zwlr_screencopy_frame_v1*) {
    Copy* c = static_cast<Copy*>(data);
    // Failure also sets done, so one condition ends the wait in either case.
    c->failed = c->done = true;
}
const zwlr_screencopy_frame_v1_listener kCopyListener = {CopyBuffer, CopyFlags, CopyReady,
                                                         CopyFailed};

// What an output shows, scaled to width x height, as 0x00RRGGBB into
// pixels (stride pixels a row); false when the compositor gives none.
bool CopyOutput(int index, uint32_t* pixels, int width, int height, int stride) {
    // The protocol runs in two steps: the compositor offers a format and size, a buffer of just
    // that shape is made, and the copy into it is requested. The result is scaled into pixels
    // afterwards.
    if (!g.screencopy || index < 0) return false;
    Copy copy;
    // The 0 leaves the pointer out of the picture.
    zwlr_screencopy_frame_v1* frame =
        zwlr_screencopy_manager_v1_capture_output(g.screencopy, 0, g.outputs[size_t(index)].output);
    zwlr_screencopy_frame_v1_add_listener(frame, &kCopyListener, &copy);
    DispatchUntil([&] { return copy.offered || copy.done; }, kCopyWaitMs);
    const bool known = copy.format == WL_SHM_FORMAT_XRGB8888 ||
                       copy.format == WL_SHM_FORMAT_ARGB8888 ||
                       copy.format == WL_SHM_FORMAT_XBGR8888 ||
                       copy.format == WL_SHM_FORMAT_ABGR8888;
    bool got = false;
    // A frame that failed before making its offer is already done, so no copy is asked of it.
    if (copy.offered && !copy.done && known && copy.width > 0 && copy.height > 0 &&
        waylandshm::Create(g.shm, copy.width, copy.height, copy.stride, copy.format, &copy.buffer)) {
        zwlr_screencopy_frame_v1_copy(frame, copy.buffer.buffer);
        DispatchUntil([&] { return copy.done; }, kCopyWaitMs);
        // When the wait runs out, done is still false and the copy counts as not got.
        got = copy.done && !copy.failed;
    }
    if (got) {
        const bool swapped =
            copy.format == WL_SHM_FORMAT_XBGR8888 || copy.format == WL_SHM_FORMAT_ABGR8888;
        const int rowWords = copy.stride / 4;
        for (int y = 0; y < height; ++y) {
            // Nearest-row scaling, with the product in 64 bits so that it cannot overflow. From
            // 2160 rows to 1080, row 10 reads row 20, or row 2139 when the copy is upside down.
            int sy = int(int64_t(y) * copy.height / height);
            if (copy.inverted) sy = copy.height - 1 - sy;
            const uint32_t* row = copy.buffer.pixels + size_t(sy) * size_t(rowWords);
            uint32_t* out = pixels + size_t(y) * size_t(stride);
            for (int x = 0; x < width; ++x) {
                uint32_t p = row[int64_t(x) * copy.width / width];
                // Exchanges red and blue: 0x112233 becomes 0x332211.
                if (swapped) p = (p & 0xFF00) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
                // Clears the top byte, which can hold alpha or undefined bits, so that pixels
                // compare equal by colour.
                out[x] = p & 0xFFFFFF;
            }
        }
    }
    // The frame goes first: it refers to the buffer and to copy, which end after it.
    zwlr_screencopy_frame_v1_destroy(frame);
    waylandshm::Destroy(&copy.buffer);
    return got;
}

// ---- the table -------------------------------------------------------------

// Lets go of every object of the compositor's and of the connection.
void Disconnect() {
    for (Output& o : g.outputs) {
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        if (o.output) wl_output_destroy(o.output);
    }
    g.outputs.clear();
    if (g.keyboard) wl_keyboard_destroy(g.keyboard);
    if (g.pointer) wl_pointer_destroy(g.pointer);
    if (g.seat) wl_seat_destroy(g.seat);
    if (g.dataDevices) wl_data_device_manager_destroy(g.dataDevices);
    if (g.xdgOutputs) zxdg_output_manager_v1_destroy(g.xdgOutputs);
    if (g.screencopy) zwlr_screencopy_manager_v1_destroy(g.screencopy);
    if (g.idle) zwp_idle_inhibit_manager_v1_destroy(g.idle);
    if (g.decorations) zxdg_decoration_manager_v1_destroy(g.decorations);
    // The layer shell's destroy request is newer than the version 1 bound here, so just the local
    // object is freed.
    if (g.layerShell) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(g.layerShell));
    if (g.wm) xdg_wm_base_destroy(g.wm);
    if (g.shm) wl_shm_destroy(g.shm);
    if (g.compositor) wl_compositor_destroy(g.compositor);
    if (g.registry) wl_registry_destroy(g.registry);
    // The destroy requests are still in the local buffer; they are sent before the connection
    // closes.
    Flush();
    wl_display_disconnect(g.display);
    g.display = nullptr;
}

bool Open(int* width, int* height, char* error, size_t errorSize) {
    // Starts from nothing, so an earlier connection must have been closed first, or its objects
    // would be lost.
    g = State{};
    g_table.nativeFrames = false;
    const char* name = getenv("WAYLAND_DISPLAY");
    // For the error texts; wl_display_connect reads the variable itself.
    const std::string shown = name && *name ? name : "wayland-0";
    if (!WatchSignals()) {
        snprintf(error, errorSize, "cannot watch for signals");
        return false;
    }
    g.display = wl_display_connect(nullptr);
    if (!g.display) {
        snprintf(error, errorSize, "cannot connect to the Wayland display \"%s\"", shown.c_str());
        return false;
    }
    g.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    g.registry = wl_display_get_registry(g.display);
    wl_registry_add_listener(g.registry, &kRegistryListener, nullptr);
    // The globals, then what the outputs and the seat say of themselves.
    bool reached = wl_display_roundtrip(g.display) >= 0;
    // The first round trip announced the globals and bound them. The events of those new objects,
    // such as modes and capabilities, come with the second.
    AskOutputPlaces();
    if (!reached || wl_display_roundtrip(g.display) < 0) {
        snprintf(error, errorSize, "the Wayland display \"%s\" went away", shown.c_str());
        Disconnect();
        return false;
    }
    // The three interfaces no surface can do without. The others are optional, and their users
    // test for null.
    const char* missing = !g.compositor ? "wl_compositor"
                          : !g.shm      ? "wl_shm"
                          : !g.wm       ? "xdg_wm_base"
                                        : nullptr;
    if (missing) {
        snprintf(error, errorSize, "the Wayland display \"%s\" lacks %s", shown.c_str(), missing);
        Disconnect();
        return false;
    }
    // Has to follow the second round trip, as the outputs have no size before it.
    const monitors::Arrangement arrangement = Arrangement();
    g.primary = arrangement.found ? OutputAt(arrangement.primary) : -1;
    if (g.primary < 0) {
        snprintf(error, errorSize, "the Wayland display \"%s\" shows no output", shown.c_str());
        Disconnect();
        return false;
    }
    if (g.dataDevices && g.seat) waylandclipboard::Start(g.display, g.dataDevices, g.seat);
    // Windows get frames from the compositor just when it offers the decoration protocol; the
    // layer reads this after Open.
    g_table.nativeFrames = g.decorations != nullptr;
    *width = g.outputs[size_t(g.primary)].Width();
    *height = g.outputs[size_t(g.primary)].Height();
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    // Must run before the saver's surface is shown, or the copy would contain the saver.
    if (g.dead || !g.display || !g.screencopy) return false;
    if (!CopyOutput(g.primary, pixels, width, height, stride)) {
        Log("no desktop picture", "the compositor gave no copy of the screen");
        return false;
    }
    // Kept only for copies on other outputs, which show it where the
    // saver's frame does not differ from it.
    if (!g_copies || Arrangement().others.empty()) return true;
    // Stored without the gap that stride may leave, since ComposeCopy is given no stride for this
    // picture.
    g.primaryDesktop.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + size_t(y) * size_t(stride), width,
                    g.primaryDesktop.begin() + ptrdiff_t(size_t(y) * size_t(width)));
    return true;
}

backend::SurfaceId CreateSurface(const backend::SurfaceSpec* spec) {
    if (!g.display || g.dead || !spec) return 0;
    Surface s;
    s.kind = spec->kind;
    if (s.kind == backend::SurfaceKind::FullScreen) {
        // One saver surface at a time; covers, cursor and focus all refer to the single
        // g.fullScreen.
        if (g.fullScreen) return 0;
        // The saver takes the primary output's size, whatever the spec asks for.
        s.output = g.primary;
        s.width = g.outputs[size_t(g.primary)].Width();
        s.height = g.outputs[size_t(g.primary)].Height();
    } else {
        s.x = spec->x;
        s.y = spec->y;
        // At least one pixel, as a buffer of no size cannot be made.
        s.width = std::max(spec->width, 1);
        s.height = std::max(spec->height, 1);
    }
    s.transientFor = spec->transientFor;
    s.title = platform::Windows1252ToUtf8(spec->title);
    s.modal = spec->modal;
    s.surface = wl_compositor_create_surface(g.compositor);
    if (!s.surface) return 0;
    // Counted up and not reused within a connection, so a late event for a destroyed surface
    // cannot reach a new one.
    const backend::SurfaceId id = g.nextId++;
    // Moved to its final place before any role exists; listeners take its address from here on.
    auto it = g.surfaces.emplace(id, std::move(s)).first;
    if (it->second.kind == backend::SurfaceKind::FullScreen) {
        g.fullScreen = id;
        CoverOthers();
        // With copies on, each other output's own part of the picture
        // is read now, before anything covers it.
        if (g_copies)
            for (Surface& c : g.covers) {
                c.desktop.assign(size_t(c.width) * size_t(c.height), 0);
                // A failed copy leaves the zeros from the line before, and the saver's frames then
                // run over black.
                CopyOutput(c.output, c.desktop.data(), c.width, c.height, c.width);
            }
    }
    return id;
}

void DestroySurface(backend::SurfaceId id) {
    Surface* s = Find(id);
    if (!s) return;
    // On a dead connection no requests are made; just our own records are dropped.
    if (!g.dead) {
        Destroy(*s);
        if (id == g.fullScreen) {
            // The covers exist for the saver's surface alone and go with it.
            for (Surface& c : g.covers) Destroy(c);
            g.covers.clear();
        }
        Flush();
    }
    if (g.keyFocus == id) g.keyFocus = 0;
    if (id == g.fullScreen) g.fullScreen = 0;
    g.surfaces.erase(id);
}

void MoveSurface(backend::SurfaceId id, int x, int y, int width, int height) {
    Surface* s = Find(id);
    if (!s || s->kind == backend::SurfaceKind::FullScreen || g.dead) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool sized = width != s->width || height != s->height;
    const bool moved = x != s->x || y != s->y;
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    if (sized) {
        // Buffers have a fixed size, so new ones are made at the next Present. With current at -1
        // that call draws everything and ignores its rects.
        for (auto& b : s->buffers) waylandshm::Destroy(&b);
        s->current = -1;
        s->damage.clear();
        if (s->toplevel) {
            // Both limits follow the size, or the compositor would hold the window to the old one.
            xdg_toplevel_set_min_size(s->toplevel, width, height);
            xdg_toplevel_set_max_size(s->toplevel, width, height);
        }
    }
    // A toplevel's place is the compositor's; a pop-up is placed anew
    // against its owner, shown again by the layer's next present.
    if (s->popup && (moved || sized)) {
        // The new wl_surface has no role yet; the next Present starts one, and its positioner then
        // uses the new place.
        Destroy(*s);
        s->surface = wl_compositor_create_surface(g.compositor);
    }
}

void SetTitle(backend::SurfaceId id, const char* title) {
    Surface* s = Find(id);
    if (!s || g.dead) return;
    s->title = platform::Windows1252ToUtf8(title);
    // Before the first present there is no toplevel; StartRole then uses the stored title.
    if (s->toplevel) xdg_toplevel_set_title(s->toplevel, s->title.c_str());
}

// Wayland lets no client raise itself or take the focus: a window is
// raised when it is made.
void RaiseSurface(backend::SurfaceId) {}

void Present(backend::SurfaceId id, const uint32_t* pixels, int stride, const platform::Box* rects,
             int count) {
    Surface* s = Find(id);
    if (!s || g.dead || !pixels || !s->surface) return;
    // Also true after a change of size. There is no earlier picture to add to, so the whole
    // surface is drawn whatever rects says.
    const bool first = !s->started || s->current < 0;
    if (!s->started) StartRole(*s);
    const platform::Box whole = {0, 0, s->width, s->height};
    if (first)
        Put(*s, pixels, stride, &whole, 1);
    else
        Put(*s, pixels, stride, rects, count);
    // The covers follow each saver frame; one without a picture yet is drawn whole.
    if (id == g.fullScreen)
        for (Surface& c : g.covers)
            PresentCover(c, pixels, stride, *s, rects, count, !c.started || c.current < 0);
    Flush();
}

// The saver's layer surface taken away by the compositor (its output went):
// it is made again on whichever output the compositor chooses, showing the
// newest picture, so that the saver is never left running unseen and
// without the keyboard.  A covering surface whose output went just ends.
void Revive() {
    Surface* s = Find(g.fullScreen);
    if (s && s->closed && s->layer) {
        EndRole(*s);
        // Role and surface are both replaced, so the new layer surface starts on a wl_surface
        // without history.
        wl_surface_destroy(s->surface);
        s->surface = wl_compositor_create_surface(g.compositor);
        s->closed = false;
        s->output = -1;
        // The new surface has shown nothing, so all of it is damaged. The current buffer is used
        // again, and its commit waits for the new configure.
        s->damage.assign(1, platform::Box{0, 0, s->width, s->height});
        StartRole(*s);
        s->commitWanted = s->current >= 0;
    }
    for (Surface& c : g.covers)
        if (c.closed && !c.gone) {
            EndRole(c);
            // Keeps PresentCover from starting the role again. The surface and its buffers stay
            // until the saver's surface is destroyed.
            c.gone = true;
        }
}

uint64_t NowMs() { return MonotonicMs(); }

int64_t CalendarTime() { return int64_t(time(nullptr)); }

bool WaitEvent(uint64_t deadline, backend::Event* event) {
    for (;;) {
        // Queued events come before the deadline, so one that has already arrived is delivered
        // even when time is up.
        if (!g.pending.empty()) {
            *event = g.pending.front();
            g.pending.pop_front();
            return true;
        }
        if (g.dead || !g.display) {
            *event = backend::Event{};
            // Once the connection is gone each call answers Terminate at once, so a caller's loop
            // cannot hang here.
            event->kind = backend::EventKind::Terminate;
            return true;
        }
        if (SignalCame()) {
            Queue(backend::EventKind::Terminate, 0);
            continue;
        }
        Repeat();
        Revive();
        // Revive and earlier round trips can leave events in libwayland's queue; they are handled
        // before the deadline is judged.
        if (wl_display_dispatch_pending(g.display) < 0) DisplayLost();
        if (!g.pending.empty()) continue;
        const uint64_t now = MonotonicMs();
        if (deadline != backend::kNoDeadline && now >= deadline) return false;
        uint64_t until = deadline;
        // A held key has to wake the wait too, or its repeats would come late.
        if (g.repeatKey && g.keyFocus) until = std::min(until, g.repeatAt);
        int timeout = -1;
        if (until != backend::kNoDeadline)
            timeout = int(std::min<uint64_t>(until > now ? until - now : 0, 60000));
        if (!Dispatch(timeout, true)) DisplayLost();
    }
}

void ShowCursor(bool show) {
    if (g.cursorShown == show) return;
    // Remembered even without a connection or a pointer over us; PointerEnter applies it later.
    g.cursorShown = show;
    if (!g.display || g.dead) return;
    ApplyCursor();
    Flush();
}

bool SetClipboard(const char* text) {
    if (!g.display || g.dead) return false;
    // The compositor accepts a new selection only with the serial of a recent input event. Null
    // text counts as empty.
    return waylandclipboard::Set(text ? text : "", g.inputSerial);
}

int GetClipboard(char* buffer, size_t size) {
    if (!g.display || g.dead) return -1;
    // Reading may have to wait for another client, so the clipboard gets a way to keep events
    // moving; input that arrives meanwhile is queued for WaitEvent.
    return waylandclipboard::Get(buffer, size, [](int timeout) {
        if (!Dispatch(timeout)) DisplayLost();
    });
}

int DisplayDpi() { return 0; }

void Close() {
    // On a dead connection the protocol objects are left alone, and just the memory on our side is
    // released below.
    if (g.display && !g.dead) {
        for (Surface& c : g.covers) Destroy(c);
        for (auto& [id, s] : g.surfaces) Destroy(s);
        // The clipboard was started with this display and its device manager, so it stops before
        // Disconnect lets go of them.
        waylandclipboard::Stop();
        if (g.cursorSurface) wl_surface_destroy(g.cursorSurface);
        if (g.cursorTheme) wl_cursor_theme_destroy(g.cursorTheme);
        Disconnect();
    }
    // The xkb objects have no tie to the connection and are released in either case.
    if (g.keys) xkb_state_unref(g.keys);
    if (g.keymap) xkb_keymap_unref(g.keymap);
    if (g.xkb) xkb_context_unref(g.xkb);
    g.keys = nullptr;
    g.keymap = nullptr;
    g.xkb = nullptr;
    g.covers.clear();
    g.surfaces.clear();
    g.display = nullptr;
}

}  // namespace

const backend::Backend* WaylandBackend() {
    // Each call fills the same static table again, so nativeFrames returns to false until the next
    // Open.
    g_table = backend::Backend{
        .name = "wayland",
        .nativeFrames = false,  // Open tells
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
        // No client may move the pointer on Wayland.
        .set_cursor_pos = nullptr,
        .show_cursor = ShowCursor,
        .set_clipboard = SetClipboard,
        .get_clipboard = GetClipboard,
        .display_dpi = DisplayDpi,
        .close = Close,
        // The layer surface holds the keyboard itself; no client can hold
        // the pointer.
        .grab_input = nullptr,
        .surface_memory = nullptr,
    };
    return &g_table;
}

// Kept outside State, so it can be set before Open and survives it. Null means that DisplayLost
// just ends the process.
void OnDisplayLost(void (*handler)()) { g_displayLost = handler; }

// Has to be set before GrabDesktop and CreateSurface, which read the desktop pictures for the
// copies just when it is on.
void SetMonitorCopies(bool copies) { g_copies = copies; }

}  // namespace wayland
