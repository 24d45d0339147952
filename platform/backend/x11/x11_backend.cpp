// The X11 backend's table (see x11_backend.h).  Each surface is an X
// window made when the layer asks for it and mapped by its first present,
// so that it appears with its pixels.  Everything runs on the module's one
// thread; a signal only writes a byte to a pipe that the event wait
// watches.  The only round trips are the ones a start or a rare call needs
// (the atoms, the shared frame, the pointer's place, a grab, the
// clipboard); a present copies the changed rectangles into the shared
// frame, asks the server to show them and flushes.
#include "platform/backend/x11/x11_backend.h"

#include "platform/backend/x11/x11_clipboard.h"
#include "platform/backend/x11/x11_display_loss.h"
#include "platform/backend/x11/x11_input.h"
#include "platform/backend/x11/x11_link.h"
#include "platform/backend/x11/x11_monitors.h"
#include "platform/backend/x11/xft_dpi.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/common/cp1252.h"

namespace x11 {
namespace {

// A warp's own motion event is recognised for this long; after that a
// motion onto the same spot is the user's.
constexpr uint64_t kWarpEchoMs = 1000;
// A grab the server refuses (another client holds one) is tried again at
// most this often, for as long as it is wanted; after this many refusals
// in a row, the user is told once.
constexpr uint64_t kGrabRetryMs = 100;
constexpr int kGrabTries = 30;
// The full-screen window takes the focus back, and raises itself again,
// at once the first time and then no more often than this: another
// program doing the same is not fought at the speed of the connection.
constexpr uint64_t kReclaimMs = 100;
// An owned window comes back over its raised owner at most this often in
// this span.
constexpr int kReraises = 5;
constexpr uint64_t kReraiseSpanMs = 2000;

enum AtomName {
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmName,
    kUtf8String,
    kNetWmState,
    kNetWmStateFullscreen,
    kNetWmStateAbove,
    kNetWmStateModal,
    kNetWmWindowType,
    kNetWmWindowTypeDialog,
    kNetWmWindowTypeNormal,
    kNetWmIcon,
    kNetWmPid,
    kNetWmBypassCompositor,
    kMotifWmHints,
    kNetSupportingWmCheck,
    kNetSupported,
    kNetActiveWindow,
    kAtomCount
};
const char* kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",          "WM_DELETE_WINDOW",         "_NET_WM_NAME",
    "UTF8_STRING",           "_NET_WM_STATE",            "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",   "_NET_WM_STATE_MODAL",      "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_ICON",
    "_NET_WM_PID",           "_NET_WM_BYPASS_COMPOSITOR", "_MOTIF_WM_HINTS",
    "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
    "_NET_ACTIVE_WINDOW",
};

struct Surface {
    backend::SurfaceKind kind = backend::SurfaceKind::Window;
    int x = 0, y = 0, width = 0, height = 0;  // screen (the primary monitor's), as the layer asked
    backend::SurfaceId transientFor = 0;
    Window window = 0;
    bool shown = false;   // mapped by a present
    bool mapped = false;  // the server says it is
    bool raisePending = false;
    bool inputHeld = false;  // the keyboard and pointer wanted while shown
    bool grabbed = false;
    int grabTries = 0;
    uint64_t grabRetryAt = 0;
    bool reparented = false;  // a window manager framed it: real ConfigureNotify positions are the frame's
    // The full-screen surface: out of the window manager's hands (see
    // CreateSurface), and what it is to take back from other clients,
    // with when it last did.
    bool overrideRedirect = false;
    bool focusWanted = false;
    bool raiseWanted = false;
    uint64_t focusTakenAt = 0;
    bool pointerHeld = false;  // a pop-up's hold of the pointer, wanted while shown
    int reraises = 0;  // brought back over its owner since raisedAt
    uint64_t raisedAt = 0;
    // The request that first put all of the full-screen window's pixels:
    // what the server exposed before it (its mapping) is drawn already.
    unsigned long wholeFrom = 0;
};

struct State {
    Display* display = nullptr;
    bool dead = false;  // the display went away: no Xlib call any more
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    bool hostRgb = false;
    GC gc = nullptr;
    Atom atoms[kAtomCount] = {};
    platform::Box bounds;  // the primary monitor, in root coordinates
    int dpi = 0;

    std::map<backend::SurfaceId, Surface> surfaces;
    backend::SurfaceId nextId = 1;
    backend::SurfaceId fullScreen = 0;
    backend::SurfaceId focused = 0;
    // The full-screen surface's picture as last presented, in memory the
    // server reads as well.
    x11link::SharedFrame frame;
    // Whether the frame holds what the screen shows (else the layer is
    // asked to present again what an Expose uncovers).
    bool frameOnScreen = false;

    bool cursorShown = true;
    Cursor blank = 0;
    bool warpPending = false;
    int warpX = 0, warpY = 0;  // screen pixels
    uint64_t warpTime = 0;

    Window selectionOwner = 0;  // an unmapped window for the clipboard
    std::set<unsigned> keysDown;
    std::deque<backend::Event> pending;

    int signals = -1;
    // What the last wait found ready: the pipe and the socket are read only
    // then, so that a tick that merely timed out costs no reads.
    bool signalsReady = true;
    bool displayReady = true;
    // The number of the first request not yet flushed at the last flush.
    unsigned long flushedBefore = 0;
};

State g;
void (*g_displayLost)() = nullptr;
bool g_expectFullScreen = true;

void Log(const char* what, const char* reason) { fprintf(stderr, "kelvora: %s: %s\n", what, reason); }

Surface* Find(backend::SurfaceId id) {
    auto it = g.surfaces.find(id);
    return it == g.surfaces.end() ? nullptr : &it->second;
}

backend::SurfaceId SurfaceOf(Window window) {
    for (auto& [id, s] : g.surfaces)
        if (s.window == window) return id;
    return 0;
}

// ---- the end of the display ------------------------------------------------

[[noreturn]] void DisplayLost() {
    g.dead = true;
    Log("the display went away", "closing");
    if (g_displayLost) g_displayLost();
    _exit(backend::kExitDisplayLost);
}

void Terminate() {
    backend::Event event;
    event.kind = backend::EventKind::Terminate;
    g.pending.push_back(event);
}

// ---- windows --------------------------------------------------------------

void SetTitleProperties(Window window, const char* title) {
    // WM_NAME is Latin-1, which Windows-1252 is outside 0x80-0x9F.
    std::string latin1;
    for (const char* p = title ? title : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        latin1.push_back(c >= 0x80 && c < 0xA0 ? '?' : char(c));
    }
    XChangeProperty(g.display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    std::string utf8 = platform::Windows1252ToUtf8(title);
    XChangeProperty(g.display, window, g.atoms[kNetWmName], g.atoms[kUtf8String], 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    int(utf8.size()));
}

void SetAtoms(Window window, Atom property, std::initializer_list<Atom> values) {
    std::vector<long> list(values.begin(), values.end());
    XChangeProperty(g.display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
}

void SetIcon(Window window, const uint32_t* icon) {
    if (!icon) return;
    // Format 32 properties travel as longs in Xlib.
    std::vector<long> data(2 + 32 * 32);
    data[0] = data[1] = 32;
    for (int i = 0; i < 32 * 32; ++i) data[2 + i] = long(icon[i]);
    XChangeProperty(g.display, window, g.atoms[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

// The cursor that shows nothing.  Made at the start: Xlib loads its cursor
// library with the first cursor, and mapping a library is slow once other
// threads are running (every change of the memory map then waits for them).
void MakeBlankCursor() {
    static const char nothing[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(g.display, g.root, nothing, 1, 1);
    XColor black = {};
    g.blank = XCreatePixmapCursor(g.display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(g.display, pixmap);
}

Cursor CurrentCursor() {
    if (g.cursorShown) return 0;
    if (!g.blank) MakeBlankCursor();
    return g.blank;
}

void ApplyCursor(Window window) {
    if (Cursor cursor = CurrentCursor())
        XDefineCursor(g.display, window, cursor);
    else
        XUndefineCursor(g.display, window);
}

// A property of 32-bit items (a window, atoms), as longs; empty when it is
// missing or of another type, or the window is gone.
std::vector<long> LongProperty(Window window, Atom property, Atom type) {
    std::vector<long> out;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    x11link::TakeError();
    if (XGetWindowProperty(g.display, window, property, 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        !x11link::TakeError() && actualType == type && format == 32 && data) {
        const long* items = reinterpret_cast<const long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// Whether the X server is XWayland, a guest of a Wayland compositor (its
// outputs are named XWAYLAND0, XWAYLAND1...).  The compositor draws the
// screen there, its own panels above every X window it does not manage.
bool UnderWaylandCompositor() {
    int event, error;
    if (!XRRQueryExtension(g.display, &event, &error)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(g.display, g.root);
    if (!resources) return false;
    bool guest = false;
    for (int i = 0; i < resources->noutput && !guest; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(g.display, resources, resources->outputs[i]);
        if (!output) continue;
        guest = output->name && strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return guest;
}

// Whether a window manager runs that follows the desktop's rules and
// knows the full-screen state: its check window names itself, and the
// state is among what it supports.  Without one (no manager, or one such
// as twm) a managed window would get a frame and a title bar, and be
// placed where the manager likes.
bool ManagerKnowsFullScreen() {
    std::vector<long> check = LongProperty(g.root, g.atoms[kNetSupportingWmCheck], XA_WINDOW);
    if (check.size() != 1 || !check[0]) return false;
    std::vector<long> self =
        LongProperty(Window(check[0]), g.atoms[kNetSupportingWmCheck], XA_WINDOW);
    if (self.size() != 1 || self[0] != check[0]) return false;
    std::vector<long> supported = LongProperty(g.root, g.atoms[kNetSupported], XA_ATOM);
    return std::find(supported.begin(), supported.end(), long(g.atoms[kNetWmStateFullscreen])) !=
           supported.end();
}

// Asks the window manager to make a mapped window full screen and keep it
// above others.  Some (XWayland's) take the state only from this request,
// not from the property the window had when it was mapped.
void RequestFullScreen(Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = g.atoms[kNetWmState];
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = long(g.atoms[kNetWmStateFullscreen]);
    event.xclient.data.l[2] = long(g.atoms[kNetWmStateAbove]);
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(g.display, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

Window MakeWindow(const backend::SurfaceSpec& spec, Surface& s) {
    XSetWindowAttributes attributes = {};
    unsigned long mask = CWBorderPixel | CWEventMask | CWBackPixmap;
    // Nothing is drawn by the server when the window appears: its first
    // present follows at once, and the screen shows what it showed until then.
    attributes.background_pixmap = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | FocusChangeMask | ExposureMask |
                            StructureNotifyMask;
    // A window told when it is covered can come back over an owner that a
    // window manager raised above it.
    if (s.kind == backend::SurfaceKind::Window) attributes.event_mask |= VisibilityChangeMask;
    if (s.kind == backend::SurfaceKind::Popup) {
        attributes.override_redirect = True;
        attributes.save_under = True;
        mask |= CWOverrideRedirect | CWSaveUnder;
    }
    if (s.kind == backend::SurfaceKind::FullScreen) {
        // Told when another window covers it, to rise again.
        attributes.event_mask |= VisibilityChangeMask;
        if (s.overrideRedirect) {
            attributes.override_redirect = True;
            mask |= CWOverrideRedirect;
        }
    }
    Window window = XCreateWindow(g.display, g.root, g.bounds.left + s.x, g.bounds.top + s.y,
                                  unsigned(s.width), unsigned(s.height), 0, g.depth, InputOutput,
                                  g.visual, mask, &attributes);
    if (!window) return 0;
    SetTitleProperties(window, spec.title);
    XClassHint cls;
    cls.res_name = const_cast<char*>("kelvora");
    cls.res_class = const_cast<char*>("Kelvora");
    XSetClassHint(g.display, window, &cls);
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(g.display, window, &hints);
    XSizeHints size = {};
    size.flags = PPosition | PSize | USPosition | USSize;
    size.x = g.bounds.left + s.x;
    size.y = g.bounds.top + s.y;
    size.width = s.width;
    size.height = s.height;
    if (s.kind == backend::SurfaceKind::Window) {
        // Our windows have the sizes their templates give them.
        size.flags |= PMinSize | PMaxSize;
        size.min_width = size.max_width = s.width;
        size.min_height = size.max_height = s.height;
    }
    XSetWMNormalHints(g.display, window, &size);
    Atom protocols[] = {g.atoms[kWmDeleteWindow]};
    XSetWMProtocols(g.display, window, protocols, 1);
    long pid = long(getpid());
    XChangeProperty(g.display, window, g.atoms[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    SetIcon(window, spec.icon);
    switch (s.kind) {
    case backend::SurfaceKind::FullScreen: {
        // Full screen by the desktop's rules keeps panels and docks below
        // it; it already covers the monitor, so nothing moves when the
        // window manager grants it.
        SetAtoms(window, g.atoms[kNetWmState],
                 {g.atoms[kNetWmStateFullscreen], g.atoms[kNetWmStateAbove]});
        long bypass = 1;
        XChangeProperty(g.display, window, g.atoms[kNetWmBypassCompositor], XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&bypass), 1);
        // No frame, for window managers that do not know the state.
        long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(g.display, window, g.atoms[kMotifWmHints], g.atoms[kMotifWmHints], 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
        break;
    }
    case backend::SurfaceKind::Window: {
        Surface* owner = Find(s.transientFor);
        if (owner && owner->window) {
            XSetTransientForHint(g.display, window, owner->window);
            SetAtoms(window, g.atoms[kNetWmWindowType], {g.atoms[kNetWmWindowTypeDialog]});
        } else {
            SetAtoms(window, g.atoms[kNetWmWindowType], {g.atoms[kNetWmWindowTypeNormal]});
        }
        if (spec.modal) SetAtoms(window, g.atoms[kNetWmState], {g.atoms[kNetWmStateModal]});
        // Our windows have a caption with the system menu (Move, Close)
        // and nothing to minimise, maximise or resize them: flags
        // (functions, decorations), then move and close; border, title and
        // menu.
        long motif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
        XChangeProperty(g.display, window, g.atoms[kMotifWmHints], g.atoms[kMotifWmHints], 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
        break;
    }
    case backend::SurfaceKind::Popup: break;
    }
    ApplyCursor(window);
    return window;
}

void Focus(Surface& s) {
    if (!s.mapped || s.kind == backend::SurfaceKind::Popup) return;
    // Where no window manager hands out the focus, the window takes it; a
    // window not yet viewable is refused, which is only noted.
    XSetInputFocus(g.display, s.window, RevertToParent, CurrentTime);
}

// A window manager that follows the desktop's rules activates the window
// when asked (it may keep the focus elsewhere otherwise); without one
// nobody hears the request.
void AskToActivate(const Surface& s) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = s.window;
    event.xclient.message_type = g.atoms[kNetActiveWindow];
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(g.display, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The child of the root that holds window: the window itself, or the
// frame a window manager put it in; 0 when it cannot be had.
Window FrameOf(Window window) {
    for (int depth = 0; window && depth < 16; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(g.display, window, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
    return 0;
}

// An owned window that something covers: when it is its owner (a window
// manager raised the owner, as a click on its caption does under some),
// the owned window comes back over it, so that an owner never hides its
// dialog.  Other windows may cover it as they like.
void KeepAboveOwner(Surface& s) {
    Surface* owner = Find(s.transientFor);
    if (!owner || !owner->window || !owner->mapped || !s.mapped) return;
    const Window frame = FrameOf(s.window), ownerFrame = FrameOf(owner->window);
    if (!frame || !ownerFrame || frame == ownerFrame) return;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(g.display, g.root, &root, &parent, &children, &count)) return;
    int at = -1, ownerAt = -1;  // bottom first
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == frame) at = int(i);
        if (children[i] == ownerFrame) ownerAt = int(i);
    }
    if (children) XFree(children);
    if (at < 0 || ownerAt < at) return;
    // A manager that puts the owner back over it each time is let be after
    // a few tries, rather than fought for ever.
    const uint64_t now = x11link::MonotonicMs();
    if (now - s.raisedAt > kReraiseSpanMs) s.reraises = 0;
    if (s.reraises == 0) s.raisedAt = now;
    if (++s.reraises > kReraises) return;
    XRaiseWindow(g.display, s.window);
}

void TryGrab(Surface& s) {
    if (!s.inputHeld || s.grabbed || !s.mapped) return;
    uint64_t now = x11link::MonotonicMs();
    if (now < s.grabRetryAt) return;
    ++s.grabTries;
    s.grabRetryAt = now + kGrabRetryMs;
    // Both or neither: a keyboard held without the pointer (or the other
    // way round) is let go again, and the layer asks no password of a
    // saver that lacks either.
    int keyboard = XGrabKeyboard(g.display, s.window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pointer = XGrabPointer(g.display, s.window, True,
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    if (keyboard == GrabSuccess && pointer == GrabSuccess) {
        s.grabbed = true;
        return;
    }
    if (keyboard == GrabSuccess) XUngrabKeyboard(g.display, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(g.display, CurrentTime);
    if (s.grabTries == kGrabTries) Log("cannot hold the keyboard and the pointer", "another program holds them");
}

// Another program holds the keyboard (a screen locker started over the
// saver, or one that held it first): the full-screen window then leaves it
// the top and the focus rather than fight for them.
bool OtherHoldsInput(Surface& s) {
    if (s.grabbed) return false;
    if (s.inputHeld) return true;  // the saver's own grab was refused
    const int probe =
        XGrabKeyboard(g.display, s.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (probe == GrabSuccess) {
        XUngrabKeyboard(g.display, CurrentTime);
        return false;
    }
    return probe == AlreadyGrabbed || probe == GrabFrozen;
}

// When the full-screen window is next to take back the focus or the top
// (kNoDeadline: nothing to take back).
uint64_t ReclaimDue() {
    const Surface* s = Find(g.fullScreen);
    if (!s || !s->mapped) return backend::kNoDeadline;
    uint64_t due = backend::kNoDeadline;
    if (s->focusWanted) due = std::min(due, s->focusTakenAt + kReclaimMs);
    if (s->raiseWanted) due = std::min(due, s->raisedAt + kReclaimMs);
    return due;
}

// Takes back what another client took from the full-screen window: the
// focus (a window that took it, even for a moment, would keep the keys
// from the saver) and the top of the stack (a window over it, also one
// out of the window manager's hands).  Without a window manager's
// agreement neither holds for long, and neither is fought for against a
// program that holds the keyboard.
void Reclaim() {
    Surface* s = Find(g.fullScreen);
    if (!s || !s->mapped || (!s->focusWanted && !s->raiseWanted)) return;
    const uint64_t now = x11link::MonotonicMs();
    if (now < ReclaimDue()) return;
    if (OtherHoldsInput(*s)) {
        if (s->focusWanted && g.focused == g.fullScreen) {
            g.focused = 0;
            backend::Event event;
            event.kind = backend::EventKind::FocusLost;
            event.surface = g.fullScreen;
            g.pending.push_back(event);
        }
        s->focusWanted = s->raiseWanted = false;
        return;
    }
    if (s->raiseWanted && now >= s->raisedAt + kReclaimMs) {
        s->raiseWanted = false;
        s->raisedAt = now;
        XRaiseWindow(g.display, s->window);
    }
    if (s->focusWanted && now >= s->focusTakenAt + kReclaimMs) {
        s->focusWanted = false;
        s->focusTakenAt = now;
        XSetInputFocus(g.display, s->window, RevertToParent, CurrentTime);
    }
}

// An open list holds the pointer: presses anywhere come to it, reported
// where they are relative to it, while our other windows still get their
// own (owner events).  An override-redirect window is viewable once its
// map is carried out, so the hold is taken as it is shown; it ends with
// the window.
void HoldPointer(Surface& s, bool hold) {
    s.pointerHeld = hold;
    if (!hold) {
        if (s.grabbed) XUngrabPointer(g.display, CurrentTime);
        s.grabbed = false;
        return;
    }
    if (s.grabbed || !s.shown) return;
    s.grabbed = XGrabPointer(g.display, s.window, True,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                             GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
}

void Ungrab(Surface& s) {
    if (!s.grabbed) return;
    XUngrabKeyboard(g.display, CurrentTime);
    XUngrabPointer(g.display, CurrentTime);
    s.grabbed = false;
}

// The pointer's real place, reported as a movement when the full-screen
// window first shows: until the user moves it, the layer would otherwise
// take the pointer to stand at the screen's centre, and the window under
// it would not be told to set its cursor (the saver hides it).
void ReportPointer() {
    Window rootReturn, child;
    int rootX, rootY, winX, winY;
    unsigned mask;
    if (!XQueryPointer(g.display, g.root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask))
        return;
    backend::Event event;
    event.kind = backend::EventKind::MouseMove;
    event.surface = g.fullScreen;
    event.x = rootX - g.bounds.left;
    event.y = rootY - g.bounds.top;
    // Over another monitor the pointer stands where a movement there
    // will be reported: at the same place on the primary.
    int x = rootX, y = rootY;
    if (x11monitors::RootToPrimary(&x, &y)) {
        event.x = x;
        event.y = y;
    }
    g.pending.push_back(event);
}

// ---- the table ------------------------------------------------------------

bool Open(int* width, int* height, char* error, size_t errorSize) {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) {
        snprintf(error, errorSize, "no display to show on (DISPLAY is not set)");
        return false;
    }
    g = State{};
    g.signals = x11link::WatchSignals(false);
    if (g.signals < 0) {
        snprintf(error, errorSize, "cannot watch for signals");
        return false;
    }
    g.display = XOpenDisplay(nullptr);
    if (!g.display) {
        snprintf(error, errorSize, "cannot open the display \"%s\"", name);
        return false;
    }
    x11loss::Watch(&DisplayLost);
    const int screen = DefaultScreen(g.display);
    g.root = RootWindow(g.display, screen);
    g.visual = DefaultVisual(g.display, screen);
    g.depth = DefaultDepth(g.display, screen);
    if (!g.visual || g.visual->c_class != TrueColor) {
        snprintf(error, errorSize, "the display \"%s\" does not have a TrueColor visual", name);
        XCloseDisplay(g.display);
        g.display = nullptr;
        return false;
    }
    g.hostRgb = x11link::HostOrderRgb(g.display, g.visual, g.depth);
    XInternAtoms(g.display, const_cast<char**>(kAtomNames), kAtomCount, False, g.atoms);
    g.bounds = x11monitors::Primary(g.display);
    // Held keys repeat as presses alone, so that a repeat is told from a
    // new press.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(g.display, True, &detectable);
    g.dpi = x11link::XftDpiFromResource(XGetDefault(g.display, "Xft", "dpi"));
    // Its foreground is black, for the full-screen surface's black parts.
    XGCValues black = {};
    black.foreground = BlackPixel(g.display, screen);
    g.gc = XCreateGC(g.display, g.root, GCForeground, &black);
    if (g_expectFullScreen) {
        MakeBlankCursor();
        // The full-screen surface's frame, made now.  Its pages come in as
        // they are used: a black first frame needs none of them (see
        // PutFullScreen), and bringing them in beside the start, even on
        // idle time, made that frame slower.
        g.frame.Create(g.display, g.visual, g.depth, g.bounds.Width(), g.bounds.Height());
    }
    *width = g.bounds.Width();
    *height = g.bounds.Height();
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    if (g.dead || !g.display) return false;
    width = std::min(width, g.bounds.Width());
    height = std::min(height, g.bounds.Height());
    bool got = false;
    // The full-screen surface's frame is made here when it can be: the
    // desktop is read straight into it, and it then holds what the screen
    // shows under the window that is about to cover it.
    if (width == g.bounds.Width() && height == g.bounds.Height() &&
        g.frame.Create(g.display, g.visual, g.depth, g.bounds.Width(), g.bounds.Height()))
        got = g.frame.Read(g.display, g.root, g.bounds.left, g.bounds.top, pixels, stride);
    if (!got) {
        x11link::TakeError();
        XImage* image = XGetImage(g.display, g.root, g.bounds.left, g.bounds.top, unsigned(width),
                                  unsigned(height), AllPlanes, ZPixmap);
        if (!image || x11link::TakeError()) {
            if (image) XDestroyImage(image);
            Log("no desktop picture", "the server refused to read the screen");
            return false;
        }
        x11link::ImageToRgb(image, g.visual, pixels, stride);
        XDestroyImage(image);
    }
    x11monitors::NoteDesktop(g.display, pixels, width, height, stride);
    return true;
}

// Part of the screen as it is now, with whatever windows show there; what
// lies outside the root window is black.  One reply of that part's size.
bool ReadScreen(int x, int y, uint32_t* pixels, int width, int height, int stride) {
    if (g.dead || !g.display || width <= 0 || height <= 0) return false;
    for (int row = 0; row < height; ++row) std::fill_n(pixels + ptrdiff_t(row) * stride, width, 0u);
    const int rootWidth = DisplayWidth(g.display, DefaultScreen(g.display));
    const int rootHeight = DisplayHeight(g.display, DefaultScreen(g.display));
    const int left = std::max(g.bounds.left + x, 0), top = std::max(g.bounds.top + y, 0);
    const int right = std::min(g.bounds.left + x + width, rootWidth);
    const int bottom = std::min(g.bounds.top + y + height, rootHeight);
    if (left >= right || top >= bottom) return true;
    x11link::TakeError();
    XImage* image = XGetImage(g.display, g.root, left, top, unsigned(right - left),
                              unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image || x11link::TakeError()) {
        if (image) XDestroyImage(image);
        return false;
    }
    uint32_t* out =
        pixels + ptrdiff_t(top - g.bounds.top - y) * stride + (left - g.bounds.left - x);
    for (int row = 0; row < bottom - top; ++row, out += stride) {
        if (g.hostRgb && image->bits_per_pixel == 32) {
            const auto* in =
                reinterpret_cast<const uint32_t*>(image->data + ptrdiff_t(row) * image->bytes_per_line);
            for (int col = 0; col < right - left; ++col) out[col] = in[col] & 0xFFFFFF;
        } else {
            for (int col = 0; col < right - left; ++col)
                out[col] = x11link::PixelToRgb(XGetPixel(image, col, row), g.visual);
        }
    }
    XDestroyImage(image);
    return true;
}

backend::SurfaceId CreateSurface(const backend::SurfaceSpec* spec) {
    if (!g.display || g.dead || !spec) return 0;
    Surface s;
    s.kind = spec->kind;
    if (s.kind == backend::SurfaceKind::FullScreen) {
        if (g.fullScreen) return 0;
        s.width = g.bounds.Width();
        s.height = g.bounds.Height();
    } else {
        s.x = spec->x;
        s.y = spec->y;
        s.width = std::max(spec->width, 1);
        s.height = std::max(spec->height, 1);
    }
    s.transientFor = spec->transientFor;
    // The full-screen window is out of the window manager's hands, as long-
    // standing X screen savers' are: it covers the monitor where it is put,
    // and only another such window can come over it, which it rises above
    // again (a manager keeps the windows it manages below those; openbox
    // does even with full screen and above asked for).  Under a Wayland
    // compositor the compositor's full screen is the only way above its
    // panels, so there the window is managed and asks for it.
    if (s.kind == backend::SurfaceKind::FullScreen)
        s.overrideRedirect = !(UnderWaylandCompositor() && ManagerKnowsFullScreen());
    s.window = MakeWindow(*spec, s);
    if (!s.window) {
        Log("cannot create a window", "the server refused");
        return 0;
    }
    backend::SurfaceId id = g.nextId++;
    g.surfaces.emplace(id, s);
    if (s.kind == backend::SurfaceKind::FullScreen) {
        g.fullScreen = id;
        // Asked now, while the server has nothing else to do: behind the
        // first frame, the answer would wait for the whole frame to be
        // drawn.
        ReportPointer();
    }
    return id;
}

void DestroySurface(backend::SurfaceId id) {
    Surface* s = Find(id);
    if (!s) return;
    if (!g.dead) {
        Ungrab(*s);
        if (id == g.fullScreen) x11monitors::Uncover(g.display);
        // A pop-up that had the keyboard gives it back to the window it
        // was opened for: without a window manager nobody else would.
        Surface* owner = Find(s->transientFor);
        XDestroyWindow(g.display, s->window);
        if (g.focused == id && owner && owner->mapped) Focus(*owner);
        XFlush(g.display);
    }
    if (g.focused == id) g.focused = 0;
    // The frame stays until the backend closes: a window may still keep
    // its pixels in it.
    if (id == g.fullScreen) g.fullScreen = 0;
    g.surfaces.erase(id);
}

void MoveSurface(backend::SurfaceId id, int x, int y, int width, int height) {
    Surface* s = Find(id);
    if (!s || s->kind == backend::SurfaceKind::FullScreen || g.dead) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool sized = width != s->width || height != s->height;
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    if (sized && s->kind == backend::SurfaceKind::Window) {
        XSizeHints size = {};
        size.flags = PPosition | PSize | USPosition | USSize | PMinSize | PMaxSize;
        size.x = g.bounds.left + x;
        size.y = g.bounds.top + y;
        size.width = size.min_width = size.max_width = width;
        size.height = size.min_height = size.max_height = height;
        XSetWMNormalHints(g.display, s->window, &size);
    }
    XMoveResizeWindow(g.display, s->window, g.bounds.left + x, g.bounds.top + y, unsigned(width),
                      unsigned(height));
}

void SetTitle(backend::SurfaceId id, const char* title) {
    Surface* s = Find(id);
    if (!s || g.dead) return;
    SetTitleProperties(s->window, title);
}

void RaiseSurface(backend::SurfaceId id) {
    Surface* s = Find(id);
    if (!s || g.dead) return;
    if (!s->shown) {
        s->raisePending = true;  // raised as it appears
        return;
    }
    XRaiseWindow(g.display, s->window);
    Focus(*s);
    if (s->kind == backend::SurfaceKind::Window) AskToActivate(*s);
}

// Part of a frame of the full-screen surface.  The shared frame carries it
// when the frame is ours alone, or when the frame is the saver window's own
// pixels and they are what is presented.  A picture composed elsewhere (a
// dialog over the saver) goes down the socket instead: copied into a lent
// frame it would overwrite the saver window's pixels.
void PutFullScreen(Surface& s, const uint32_t* pixels, int stride, platform::Box r) {
    if (!pixels) {
        // Black, which the lent frame holds there too (see backend.h):
        // filled by the server, none of the frame's pages read.
        XFillRectangle(g.display, s.window, g.gc, r.left, r.top, unsigned(r.right - r.left),
                       unsigned(r.bottom - r.top));
        g.frameOnScreen = g.frame.Lent();
        return;
    }
    if (g.frame.Ready() && (!g.frame.Lent() || g.frame.Holds(pixels))) {
        g.frame.Put(g.display, s.window, g.gc, pixels, stride, r);
        g.frameOnScreen = true;
    } else {
        x11link::PutThroughSocket(g.display, s.window, g.gc, g.visual, g.depth, g.hostRgb, pixels,
                                  stride, r);
        g.frameOnScreen = false;
    }
}

// The first present: the window appears with all its pixels.
void Show(backend::SurfaceId id, Surface& s, const uint32_t* pixels, int stride) {
    s.shown = true;
    s.raisePending = false;
    XMapRaised(g.display, s.window);
    platform::Box whole = {0, 0, s.width, s.height};
    if (id == g.fullScreen) {
        g.frame.Create(g.display, g.visual, g.depth, s.width, s.height);
        s.wholeFrom = NextRequest(g.display);
        PutFullScreen(s, pixels, stride, whole);
        x11monitors::Cover(g.display, CurrentCursor());
    } else {
        x11link::PutThroughSocket(g.display, s.window, g.gc, g.visual, g.depth, g.hostRgb, pixels,
                                  stride, whole);
        if (s.pointerHeld) HoldPointer(s, true);
    }
}

void Present(backend::SurfaceId id, const uint32_t* pixels, int stride, const platform::Box* rects,
             int count) {
    Surface* s = Find(id);
    if (!s || g.dead || (!pixels && id != g.fullScreen)) return;
    // Copies on other monitors are made from the frame's pixels: its zeros
    // are read after all.
    if (!pixels && x11monitors::CopiesFrame()) {
        pixels = g.frame.Lent() ? g.frame.Lend() : nullptr;
        stride = g.frame.Width();
    }
    if (!s->shown) {
        Show(id, *s, pixels, stride);
    } else {
        for (int i = 0; i < count; ++i) {
            const platform::Box r =
                platform::Intersect(rects[i], platform::SizeBox(s->width, s->height));
            if (r.Empty()) continue;
            if (id == g.fullScreen)
                PutFullScreen(*s, pixels, stride, r);
            else
                x11link::PutThroughSocket(g.display, s->window, g.gc, g.visual, g.depth,
                                          g.hostRgb, pixels, stride, r);
        }
        if (id == g.fullScreen) x11monitors::Present(g.display, pixels, stride, rects, count);
        TryGrab(*s);
    }
    // The saver's frames are only sent (a tick costs no failed read of the
    // socket); a window of the dialogs is flushed the whole way, reading
    // what came meanwhile, since its map and focus must not wait for the
    // next event to wake the loop.
    if (id == g.fullScreen)
        x11link::Send(g.display);
    else
        XFlush(g.display);
    g.flushedBefore = NextRequest(g.display);
    if (id == g.fullScreen) x11link::ReportFirstFrame();
}

uint64_t NowMs() { return x11link::MonotonicMs(); }

int64_t CalendarTime() { return int64_t(time(nullptr)); }

void Queue(backend::EventKind kind, backend::SurfaceId surface, int x = 0, int y = 0) {
    backend::Event event;
    event.kind = kind;
    event.surface = surface;
    event.x = x;
    event.y = y;
    g.pending.push_back(event);
}

// A pointer event's surface and its point there: over another monitor's
// covering window, the pointer is where it is seen from the saver's.
backend::SurfaceId PointerSurface(Window window, int* x, int* y) {
    if (x11monitors::ToPrimary(window, x, y)) return g.fullScreen;
    return SurfaceOf(window);
}

void Translate(XEvent& in) {
    using backend::EventKind;
    if (x11clipboard::HandleEvent(g.display, in)) return;
    switch (in.type) {
    case KeyPress:
    case KeyRelease: {
        backend::Event event;
        event.surface = SurfaceOf(in.xkey.window);
        event.vk = x11input::VirtualKey(&in.xkey);
        if (in.type == KeyPress) {
            event.kind = EventKind::KeyDown;
            event.repeat = !g.keysDown.insert(in.xkey.keycode).second;
            char text[16];
            int n = x11input::TypedText(&in.xkey, text, int(sizeof text));
            if (n > 0) event.text = text[0];
            g.pending.push_back(event);
            for (int i = 1; i < n; ++i) {
                backend::Event typed;
                typed.kind = EventKind::Text;
                typed.surface = event.surface;
                typed.text = text[i];
                g.pending.push_back(typed);
            }
        } else {
            g.keysDown.erase(in.xkey.keycode);
            event.kind = EventKind::KeyUp;
            g.pending.push_back(event);
        }
        return;
    }
    case MotionNotify: {
        int x = in.xmotion.x, y = in.xmotion.y;
        backend::SurfaceId surface = PointerSurface(in.xmotion.window, &x, &y);
        if (!surface) return;
        if (g.warpPending) {
            const bool echo = in.xmotion.x_root - g.bounds.left == g.warpX &&
                              in.xmotion.y_root - g.bounds.top == g.warpY;
            if (echo || x11link::MonotonicMs() - g.warpTime > kWarpEchoMs) g.warpPending = false;
            // The layer makes its own movement message for a warp.
            if (echo) return;
        }
        Queue(EventKind::MouseMove, surface, x, y);
        return;
    }
    case ButtonPress:
    case ButtonRelease: {
        int button;
        switch (in.xbutton.button) {
        case Button1: button = 0; break;
        case Button3: button = 1; break;
        case Button2: button = 2; break;
        default: return;  // the wheel and extra buttons: the original had none
        }
        int x = in.xbutton.x, y = in.xbutton.y;
        backend::SurfaceId surface = PointerSurface(in.xbutton.window, &x, &y);
        if (!surface) return;
        Queue(in.type == ButtonPress ? EventKind::ButtonDown : EventKind::ButtonUp, surface, x, y);
        g.pending.back().button = button;
        return;
    }
    case FocusIn:
    case FocusOut: {
        // A grab's own focus changes, and those about the pointer or a
        // child, are no change of the window's focus.
        if (in.xfocus.mode == NotifyGrab || in.xfocus.mode == NotifyUngrab ||
            in.xfocus.detail == NotifyPointer || in.xfocus.detail == NotifyInferior)
            return;
        backend::SurfaceId surface = SurfaceOf(in.xfocus.window);
        if (!surface) return;
        if (surface == g.fullScreen) {
            // Another client took the focus: it is taken back (at once,
            // unless that was just done), and the layer, still active,
            // is told nothing unless the saver yields it.
            Surface* s = Find(surface);
            if (in.type == FocusOut && g.focused == surface && s->mapped) {
                s->focusWanted = true;
                return;
            }
            if (in.type == FocusIn) s->focusWanted = false;
        }
        if (in.type == FocusIn) {
            if (g.focused == surface) return;
            g.focused = surface;
            Queue(EventKind::FocusGained, surface);
        } else {
            if (g.focused != surface) return;
            g.focused = 0;
            Queue(EventKind::FocusLost, surface);
        }
        return;
    }
    case ClientMessage:
        if (in.xclient.message_type == g.atoms[kWmProtocols] && in.xclient.format == 32 &&
            Atom(in.xclient.data.l[0]) == g.atoms[kWmDeleteWindow])
            if (backend::SurfaceId surface = SurfaceOf(in.xclient.window))
                Queue(EventKind::CloseRequest, surface);
        return;
    case MapNotify: {
        backend::SurfaceId id = SurfaceOf(in.xmap.window);
        Surface* s = Find(id);
        if (!s) return;
        s->mapped = true;
        if (id == g.fullScreen && !s->overrideRedirect) RequestFullScreen(s->window);
        Focus(*s);
        TryGrab(*s);
        return;
    }
    case VisibilityNotify:
        // Covered, in part or whole, by another window: the full-screen
        // window rises again; an owned window comes back over its owner.
        if (in.xvisibility.state == VisibilityUnobscured || !in.xvisibility.window) return;
        if (g.fullScreen && SurfaceOf(in.xvisibility.window) == g.fullScreen) {
            Find(g.fullScreen)->raiseWanted = true;
        } else if (Surface* s = Find(SurfaceOf(in.xvisibility.window));
                   s && s->kind == backend::SurfaceKind::Window) {
            KeepAboveOwner(*s);
        }
        return;
    case UnmapNotify:
        // A window that is not viewable loses its grab with it.
        if (Surface* s = Find(SurfaceOf(in.xunmap.window))) s->mapped = s->grabbed = false;
        return;
    case ReparentNotify:
        if (Surface* s = Find(SurfaceOf(in.xreparent.window))) s->reparented = in.xreparent.parent != g.root;
        return;
    case ConfigureNotify: {
        backend::SurfaceId id = SurfaceOf(in.xconfigure.window);
        Surface* s = Find(id);
        if (!s || s->kind != backend::SurfaceKind::Window) return;
        // A framed window's real notices give its place in the frame; the
        // window manager's own (sent) ones give its place on the screen.
        if (s->reparented && !in.xconfigure.send_event) return;
        const int x = in.xconfigure.x - g.bounds.left, y = in.xconfigure.y - g.bounds.top;
        if (x == s->x && y == s->y) return;  // where we put it
        s->x = x;
        s->y = y;
        Queue(EventKind::Moved, id, x, y);
        return;
    }
    case Expose: {
        if (x11monitors::HandleExpose(g.display, in.xexpose)) return;
        backend::SurfaceId id = SurfaceOf(in.xexpose.window);
        if (!id) return;
        // The mapping's own exposure, which the first present's whole
        // picture (a later request) covers: shown again, it would only cost
        // a second read of every pixel.
        if (id == g.fullScreen && long(in.xexpose.serial - Find(id)->wholeFrom) < 0) return;
        if (id == g.fullScreen && g.frame.Ready() && g.frameOnScreen) {
            // The frame still holds what was presented.
            g.frame.Show(g.display, in.xexpose.window, g.gc,
                         platform::Box{in.xexpose.x, in.xexpose.y, in.xexpose.x + in.xexpose.width,
                                       in.xexpose.y + in.xexpose.height});
            return;
        }
        if (in.xexpose.count == 0) Queue(EventKind::Exposed, id);
        return;
    }
    default: return;
    }
}

bool WaitEvent(uint64_t deadline, backend::Event* event) {
    for (;;) {
        if (!g.pending.empty()) {
            *event = g.pending.front();
            g.pending.pop_front();
            return true;
        }
        if (g.dead || !g.display) {
            *event = backend::Event{};
            event->kind = backend::EventKind::Terminate;
            return true;
        }
        if (g.signalsReady && x11link::SignalCame()) Terminate();
        g.signalsReady = false;
        // Events already read (a reply's wait reads them too) are taken
        // without a call to the server; the socket is read only when it
        // has something, and written only when a request is waiting (each
        // flush costs Xlib a few reads of its own).
        if (NextRequest(g.display) != g.flushedBefore) {
            XFlush(g.display);
            g.flushedBefore = NextRequest(g.display);
        }
        if (g.displayReady || x11link::ReadDue()) {
            XEventsQueued(g.display, QueuedAfterReading);
            x11link::EventsRead();
        }
        g.displayReady = false;
        while (XEventsQueued(g.display, QueuedAlready)) {
            XEvent x;
            XNextEvent(g.display, &x);
            Translate(x);
        }
        Reclaim();
        // What the events asked for (the focus, a raise) goes out before
        // the wait; round trips, and a flush, may bring in more events.
        if (NextRequest(g.display) != g.flushedBefore) {
            XFlush(g.display);
            g.flushedBefore = NextRequest(g.display);
        }
        if (!g.pending.empty() || XEventsQueued(g.display, QueuedAlready)) continue;
        const uint64_t now = x11link::MonotonicMs();
        if (deadline != backend::kNoDeadline && now >= deadline) return false;
        pollfd fds[2] = {{g.signals, POLLIN, 0}, {ConnectionNumber(g.display), POLLIN, 0}};
        // Woken for a reclaim that waits its turn as well.
        const uint64_t wake = std::min(deadline, ReclaimDue());
        int timeout = -1;
        if (wake != backend::kNoDeadline)
            timeout = int(std::min<uint64_t>(wake > now ? wake - now : 0, 60000));
        int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) {
            Log("cannot wait for input", strerror(errno));
            Terminate();
            continue;
        }
        g.signalsReady = ready < 0 || (fds[0].revents & POLLIN);
        g.displayReady = ready < 0 || (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
    }
}

void SetCursorPos(int x, int y) {
    if (!g.display || g.dead) return;
    Window rootReturn, child;
    int rootX, rootY, winX, winY;
    unsigned mask;
    // The pointer does not move, so no motion event will come to swallow.
    if (XQueryPointer(g.display, g.root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) &&
        rootX == g.bounds.left + x && rootY == g.bounds.top + y)
        return;
    XWarpPointer(g.display, 0, g.root, 0, 0, 0, 0, g.bounds.left + x, g.bounds.top + y);
    XFlush(g.display);
    g.warpPending = true;
    g.warpX = x;
    g.warpY = y;
    g.warpTime = x11link::MonotonicMs();
}

void ShowCursor(bool show) {
    if (g.cursorShown == show) return;
    g.cursorShown = show;
    if (!g.display || g.dead) return;
    for (auto& [id, s] : g.surfaces) ApplyCursor(s.window);
    x11monitors::SetCursor(g.display, CurrentCursor());
    XFlush(g.display);
}

Window SelectionOwner() {
    if (!g.selectionOwner) {
        XSetWindowAttributes attributes = {};
        g.selectionOwner = XCreateWindow(g.display, g.root, -10, -10, 1, 1, 0, 0, InputOnly,
                                         CopyFromParent, 0, &attributes);
    }
    return g.selectionOwner;
}

bool SetClipboard(const char* text) {
    if (!g.display || g.dead) return false;
    return x11clipboard::Set(g.display, SelectionOwner(), text ? text : "");
}

int GetClipboard(char* buffer, size_t size) {
    if (!g.display || g.dead) return -1;
    return x11clipboard::Get(g.display, SelectionOwner(), buffer, size);
}

int DisplayDpi() { return g.dpi; }

void Close() {
    if (g.display && !g.dead) {
        x11monitors::Uncover(g.display);
        for (auto& [id, s] : g.surfaces) {
            Ungrab(s);
            XDestroyWindow(g.display, s.window);
        }
        g.frame.Destroy(g.display);
        x11clipboard::Forget();
        if (g.selectionOwner) XDestroyWindow(g.display, g.selectionOwner);
        if (g.blank) XFreeCursor(g.display, g.blank);
        XFreeGC(g.display, g.gc);
        XCloseDisplay(g.display);
    } else {
        g.frame.Abandon();
    }
    g.surfaces.clear();
    g.display = nullptr;
}

// The full-screen surface's frame, for the layer to draw the saver into.
uint32_t* SurfaceMemory(backend::SurfaceId id, int width, int height, bool* zeroed) {
    if (g.dead || id != g.fullScreen || !g.frame.Ready() || width != g.frame.Width() ||
        height != g.frame.Height())
        return nullptr;
    return g.frame.Lend(zeroed);
}

void GrabInput(backend::SurfaceId id, bool grab) {
    Surface* s = Find(id);
    if (!s || g.dead) return;
    if (s->kind == backend::SurfaceKind::Popup) {
        HoldPointer(*s, grab);
        XFlush(g.display);
        return;
    }
    // Asked again while refused, the grab is tried at once: the layer keeps
    // its own time between tries.
    if (grab && !s->inputHeld) s->grabTries = 0;
    s->inputHeld = grab;
    if (grab) {
        s->grabRetryAt = 0;
        TryGrab(*s);
    } else {
        Ungrab(*s);
    }
    XFlush(g.display);
}

bool InputHeld(backend::SurfaceId id) {
    const Surface* s = Find(id);
    return s && s->grabbed;
}

const backend::Backend kBackend = {
    .name = "x11",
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
    .surface_memory = SurfaceMemory,
    .input_held = InputHeld,
    .display_opened = nullptr,
    .read_screen = ReadScreen,
};

}  // namespace

const backend::Backend* X11Backend() { return &kBackend; }

void OnDisplayLost(void (*handler)()) { g_displayLost = handler; }

void SetMonitorCopies(bool copies) { x11monitors::SetCopies(copies); }

void ExpectFullScreen(bool expected) { g_expectFullScreen = expected; }

}  // namespace x11
