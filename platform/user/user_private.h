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
    Box rect;                    // in the parent's client area (the screen for top-level)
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

    // Top-level windows keep their own pixels.
    HBITMAP backing = nullptr;
    bool fresh = false;  // nothing drawn yet: refill from the screen when shown
};

struct QueuedInput {
    MSG msg;
    char ch = 0;  // the character the key produced (from the following text event)
    bool hasChar = false;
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
    std::deque<backend::Event> lookahead;  // events read ahead while pairing keys with text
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

    // Composition.
    HBITMAP desktopBitmap = nullptr;
    std::vector<uint32_t> screen;
    std::vector<Box> toCompose;  // screen areas whose pixels must be recomposed
    std::vector<Box> toPresent;  // recomposed areas not yet presented
    std::vector<DcRecord> dcs;
    uint64_t lastFlush = 0;  // clock of the last presentation
};

State& S();

// --- lookups ------------------------------------------------------------
// The record of a live window (a 16-bit value, as GetWindowWord gives, is
// taken as the window in that slot); nullptr otherwise.
Window* Find(HWND window);
Window* TopLevelOf(Window* w);
bool IsDescendant(HWND window, HWND ancestor);  // also true when equal
bool IsVisibleChain(Window* w);                 // it and every parent visible
bool IsEnabledChain(Window* w);                 // it and every parent enabled
Box ScreenRectOf(Window* w);
// The window's area in its top-level window's pixels, and the part of it
// that it may draw (clipped by every parent).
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
void DropAllWindows();  // no messages: the layer is being reset
void MakeDesktopWindow();
void BringWindowToTopInternal(HWND window);
WNDPROC ProcOfToken(uintptr_t value);  // nullptr when value is no procedure token

// --- focus and activation -------------------------------------------------
void Activate(HWND window, bool sendAppMessage);
void ChooseNewActive(HWND leaving);
// Focus, capture and activation leave a window being hidden or destroyed
// (one being destroyed gets no more messages about it).
void OnWindowGone(HWND window);

// --- composition ----------------------------------------------------------
void MarkScreen(const Box& box);  // screen coordinates
void CollectAndCompose();
void FillFromBelow(Window* w);  // the backing gets the pixels under the window
bool MakeBacking(Window* w);
void ResizeBacking(Window* w, int oldWidth, int oldHeight);
void DropBacking(Window* w);
void DropDcsOf(HBITMAP target);
// A device context on the window's pixels, clipped to it (and to limit, in
// the window's coordinates, when given).
HDC MakeWindowDC(Window* w, const Box* limit);
void ResetComposition();

// --- messages ---------------------------------------------------------------
// A message stamped with the clock and the cursor position.
MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PurgeMessagesOf(HWND window);
void HandleEvent(const backend::Event& event);
void ResetInput();
void MouseMovedTo(int x, int y, bool fromBackend);
bool SetCursorVisible();

// --- timers -------------------------------------------------------------
void KillTimersOf(HWND window);

}  // namespace user::detail
