// State shared by the window layer's files: the window records, classes,
// queues, timers and the composed screen.  Only platform/user includes it.
// The layer runs on one thread; nothing here is locked.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/common/box.h"
#include "platform/common/handle_table.h"
#include "platform/platform.h"

namespace user::detail {

using platform::Bound;
using platform::Box;
using platform::Intersect;
using platform::Offset;
using platform::SizeBox;
inline Box BoxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT RectOf(const Box& b);  // clamped to the 16-bit range

struct Class {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    ATOM atom = 0;
    int windows = 0;  // live windows of the class: it cannot go while any remain
    bool system = false;  // registered by the platform: never unregistered, not counted
};

struct Window {
    HWND self = nullptr;
    Class* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // children only
    HWND owner = nullptr;   // top-level windows only
    std::vector<HWND> children;  // top of the z-order first
    Box rect;    // the window, in the parent's client area (the screen for top-level)
    Box client;  // the client area, in the window's own coordinates
    std::string text;
    WORD id = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;
    bool desktop = false;
    bool destroying = false;

    // Painting: one bounding rectangle of what needs painting.
    Box update;
    bool erase = false;
    unsigned paintSerial = 0;  // moves whenever the update area changes

    // Top-level windows keep their own pixels, frame included.
    HBITMAP backing = nullptr;
    bool fresh = false;  // nothing drawn yet: refill from the screen when shown

    // Top-level windows: the caption's look and the system menu.
    bool captionActive = false;
    HMENU systemMenu = nullptr;

    // Top-level windows: where they are shown.  A composed window is part
    // of the full-screen surface's picture; any other has a surface of its
    // own while it is visible.
    backend::SurfaceId surface = 0;
    backend::SurfaceKind surfaceKind = backend::SurfaceKind::Window;
    bool composed = false;
    bool presentsFrame = true;  // false: the desktop draws the frame, we show the client area
    bool surfaceShown = false;  // presented once: later presents send changed parts only
    std::vector<Box> surfaceDirty;  // window coordinates still to present to its own surface
};

struct QueuedInput {
    MSG msg;
    // A key press's character message (WM_CHAR or WM_SYSCHAR, 0 for none)
    // and its character, for TranslateMessage to post.
    UINT charMessage = 0;
    char ch = 0;
};

struct Timer {
    HWND window = nullptr;
    UINT id = 0;
    UINT interval = 1;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

struct DcRecord {
    HDC dc = nullptr;
    HWND window = nullptr;  // the window asked for (0: the desktop)
    HBITMAP target = nullptr;
};

struct State {
    bool initialised = false;
    const backend::Backend* backend = nullptr;
    int width = 0, height = 0;

    platform::HandleTable<Window, platform::kTagWindow> windows;
    HWND desktopWindow = nullptr;
    std::vector<HWND> zorder;  // visible or not, top first; the topmost band first
    std::vector<std::unique_ptr<Class>> classes;
    ATOM nextAtom = 0xC000;

    std::deque<MSG> posted;
    bool quitPending = false;  // WM_QUIT comes once the posted and input messages are out
    int quitCode = 0;
    std::deque<QueuedInput> input;
    std::deque<backend::Event> lookahead;  // events read ahead while following the focus
    QueuedInput lastKey;                   // the key message last taken off the queue
    DWORD messageTime = 0;
    POINT messagePos = {0, 0};

    std::vector<Timer> timers;
    UINT nextTimerId = 0x100;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND lastActive = nullptr;  // the window to reactivate when the display gives focus back
    bool appActive = false;
    HWND capture = nullptr;

    // Input state.
    bool keyDown[256] = {};
    int cursorX = 0, cursorY = 0;
    bool pointerReported = false;  // the backend has told where the pointer is
    bool buttonDown[3] = {};
    struct Click {
        HWND window = nullptr;
        int button = -1;
        uint64_t time = 0;
        int x = 0, y = 0;
    } lastClick;
    HCURSOR cursor = nullptr;
    int showCount = 0;
    bool cursorShownToBackend = true;

    std::vector<HOOKPROC> msgFilters;  // innermost (latest) last

    // Surfaces.  The full-screen surface shows the composed screen: the
    // desktop picture with every composed window over it.
    backend::SurfaceId fullScreenSurface = 0;
    HWND fullScreenWindow = nullptr;
    bool displayLost = false;  // nothing is presented any more
    // The pop-up surface (an open list) that holds the display's pointer
    // while a window on it has the capture, or 0.
    backend::SurfaceId pointerHeld = 0;

    // Composition.  The desktop picture is taken when first needed; a
    // window that covers the screen with nothing under it takes it into its
    // own pixels, and the desktop bitmap is then made only if something
    // else needs it.
    HBITMAP desktopBitmap = nullptr;
    bool desktopGrabbed = false;
    // The composed screen, made only when a composed window is over the
    // full-screen window; while none is, the full-screen surface is
    // presented from that window's own pixels (presentDirect).
    std::vector<uint32_t> screen;
    bool presentDirect = false;
    std::vector<Box> toCompose;  // screen areas whose pixels must be recomposed
    std::vector<Box> toPresent;  // recomposed areas not yet presented
    std::vector<DcRecord> dcs;
    uint64_t lastFlush = 0;  // clock of the last presentation
};

State& Layer();
// The whole screen, in screen coordinates.
inline Box ScreenBox() { return SizeBox(Layer().width, Layer().height); }

// --- lookups ------------------------------------------------------------
// The record of a live window (a 16-bit value, as GetWindowWord gives, is
// taken as the window in that slot); nullptr otherwise.
Window* Find(HWND window);
Window* TopLevelOf(Window* w);
bool IsDescendant(HWND window, HWND ancestor);  // also true when equal
bool IsVisibleChain(Window* w);                 // it and every parent visible
bool IsEnabledChain(Window* w);                 // it and every parent enabled
Box ScreenRectOf(Window* w);  // the whole window, on the screen
Box ClientScreenRect(Window* w);  // the client area, on the screen
inline Box ClientBox(const Window* w) { return SizeBox(w->client.Width(), w->client.Height()); }
// Where the window's client area lies in its top-level window's pixels, and
// the part of it that it may draw (clipped by every parent's client area).
void SurfaceGeometry(Window* w, int* originX, int* originY, Box* clip);
uint64_t Now();

// --- windows ------------------------------------------------------------
// The handle kept for each slot, for handles squeezed into a WORD.
std::vector<HWND>& BySlot();
Class* FindClass(const char* name);  // nullptr when no class has that name
// Where a new top-level window goes in the z-order: the top of its band.
size_t BandTop(Window* w);
void InvalidateBox(Window* w, const Box& box, bool erase);  // children too
void InvalidateAll(Window* w);
// Moves and sizes the window (window rectangle, in the parent's client area
// or on the screen) with WM_MOVE and WM_SIZE; moveSurface false when the
// desktop moved the window's surface itself.
bool MoveWindowRecord(Window* w, int x, int y, int width, int height, bool repaint,
                      bool moveSurface);
void DropAllWindows();  // no messages: the layer is being reset
void MakeDesktopWindow();
void BringWindowToTopInternal(HWND window);
WNDPROC ProcOfToken(uintptr_t value);  // nullptr when value is no procedure token

// --- frames (nonclient.cpp) ---------------------------------------------------
// The client area of a window of that style and size, in its own
// coordinates: inside the border or dialog frame, below the caption.
// Children and windows without a frame have no non-client area.
Box ClientAreaFor(DWORD style, DWORD exStyle, bool child, int width, int height);
bool HasCaption(const Window* w);
bool HasSystemMenuBox(const Window* w);
// Paints the frame and caption into the window's pixels (WM_NCPAINT).
void PaintFrame(Window* w);
// Sends WM_NCPAINT when the window has a frame of ours to show.
void RedrawFrame(Window* w);
// Which part of the window a screen point is on (WM_NCHITTEST's default).
LRESULT HitTest(Window* w, int screenX, int screenY);
// The display's resolution, for the point sizes of fonts and the sizes of
// what the layer draws (96 when the display does not say).
int DisplayDpi();

// --- the system menu (system_menu.cpp) -------------------------------------
// False when the window's system menu has Close greyed or disabled: then
// no close button, Alt+F4 or menu closes it.
bool CloseAllowed(HWND window);
// Runs the system menu of the window's top-level window until an item is
// chosen (WM_SYSCOMMAND with its command) or the menu is dismissed.
void TrackSystemMenu(HWND window);
void DropSystemMenu(Window* w);
// Moves the window with the arrow keys until Enter (Escape puts it back).
void MoveWindowByKeyboard(HWND window);
void ResetMenus();

// --- surfaces (surfaces.cpp) ------------------------------------------------
// Gives a top-level window being shown its place: a surface of its own or
// the full-screen picture; takes it away again when it is hidden.
void AttachSurface(Window* w);
void DetachSurface(Window* w);
// Holds the input for a new full-screen surface when a saver asked for it
// (system_parameters.cpp).
void HoldInputFor(backend::SurfaceId surface);
// While a hold asked for is refused: when the next try is due (else
// kNoDeadline), and the try itself once it is due.
uint64_t HoldRetryDue();
void RetryHold();
void ResetSystemParameters();
// The window shown by a surface (the full-screen window for that surface).
Window* WindowOfSurface(backend::SurfaceId surface);
// The screen position of a point local to a surface.
void SurfaceToScreen(backend::SurfaceId surface, int* x, int* y);
// Tells the surface of a moved or resized window (not when the move came
// from the desktop itself).
void SyncSurfaceGeometry(Window* w);
void SyncSurfaceTitle(Window* w);
void RaiseSurfaceOf(Window* w);
// Marks part of a window (window coordinates) to be shown again.
void MarkWindow(Window* w, const Box& box);
void PresentSurfaces();
void DropAllSurfaces();

// --- focus and activation (activation.cpp) ---------------------------------
void Activate(HWND window, bool sendAppMessage);
// A bare popup owned by another window (a list, a menu) works for that
// window and does not take the activation from it.
bool ActivatesOnClick(const Window* w);
// Activates, or brings to the front, the window that works in place of
// the one on surface when that cannot be active (a modal dialog in place
// of its disabled owner).
void BringUpInstead(backend::SurfaceId surface);
// The display gave a surface the focus, or took it from one.
void OnFocusGained(backend::SurfaceId surface);
void OnFocusLost(backend::SurfaceId surface);
void ChooseNewActive(HWND leaving);
// Focus, capture and activation leave a window being hidden or destroyed
// (one being destroyed gets no more messages about it).
void OnWindowGone(HWND window);

// --- composition ----------------------------------------------------------
void MarkScreen(const Box& box);  // screen coordinates, the composed picture
// Marks a top-level window's area changed wherever it is shown.
void MarkShown(Window* w);
// Keeps a list of areas free of areas inside others, within limit; a list
// grown long becomes its bounding box.
void AddBox(std::vector<Box>& list, Box box, const Box& limit);
void CollectAndCompose();
bool DirectPresentable();  // see composition.cpp
void FillFromBelow(Window* w);  // the backing gets the pixels under the window
bool MakeBacking(Window* w);
void ResizeBacking(Window* w, int oldWidth, int oldHeight);
// A full-screen window whose surface the backend lends memory for keeps
// its pixels there from now on (what it drew so far is carried over).
void UseSurfaceMemory(Window* w);
void DropBacking(Window* w);
void DropDcsOf(HBITMAP target);
// A device context on the window's client area, clipped to it (and to
// limit, in client coordinates, when given).
HDC MakeWindowDC(Window* w, const Box* limit);
// A device context on a top-level window's whole pixels, frame included,
// clipped to clip (window coordinates) when given.
HDC MakeFrameDC(Window* w, const Box* clip = nullptr);
void ResetComposition();
// The desktop bitmap, made and filled from the backend, without marking
// anything to compose (the caller is composing).  False when there is no
// memory for it: the desktop is then black.
bool TakeDesktopPicture();
// Takes the desktop picture from the backend the first time it is needed:
// a program that never shows it need not wait for it.
void EnsureDesktop();
// The pixels the full-screen surface is presented from: the full-screen
// window's own while nothing composed is over it, else the composed screen.
const uint32_t* FullScreenPixels(int* stride);
// True when that is the full-screen window's own, still all black in
// memory the backend lent zeroed: the backend then shows it black without
// reading it (see present in backend.h).
bool FullScreenBlack();

// --- messages ---------------------------------------------------------------
// A message stamped with the clock and the cursor position.
MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PurgeMessagesOf(HWND window);
void HandleEvent(const backend::Event& event);
void ResetInput();
// A key event (down true for a press) and text typed with no key of its
// own, as the key and character messages of the window that gets keys
// (keyboard.cpp).
void OnKey(const backend::Event& event, bool down);
void OnText(const backend::Event& event);
void MouseMovedTo(int x, int y, bool fromBackend);
// Shows or hides the cursor as its shape and show count say (cursor.cpp).
bool SetCursorVisible();

// --- timers -------------------------------------------------------------
void KillTimersOf(HWND window);

}  // namespace user::detail
