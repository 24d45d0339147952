// Kelvora platform layer: the public reference card.
//
// This is the only header the application (resources/, saverbase/, settings/,
// saver/, shell/) includes.
// It declares our own small stand-in for the parts of a 16-bit windowing system
// that the application uses: the initialisation-file calls, the raster calls,
// windows, messages and timers, and a few kernel services.  Names and numeric
// values follow the calls the application's code was written against; nothing
// else of that system is used.
//
// Conventions, stated once:
//  * Handles are small integers with a generation count.  A stale or foreign
//    handle is refused (the call fails as documented), never dereferenced.
//  * Calls returning BOOL give non-zero on success, 0 on failure.
//  * Calls returning a handle give 0 (nullptr) on failure.
//  * Text is Windows-1252 bytes, zero-terminated unless a count is given.
//  * Coordinates are pixels; rectangles exclude their right and bottom edges.
#pragma once

#include <cstddef>
#include <cstdint>

// The types, records and values the layers below the window layer share
// with it and with the application: the integer and handle types, RECT and
// POINT, colours and the word macros; the drawing calls' values and
// records; the module's resource records.  They are this card's first page.
#include "platform/common/types.h"

// ===========================================================================
// Initialisation files (platform/profile)
//
// A bare file name such as "control.ini" resolves in the Windows directory,
// $XDG_CONFIG_HOME/kelvora/ (default ~/.config/kelvora/), created when first
// written.  Section and key names compare without regard to case.  Values
// are Windows-1252 bytes; a file with a UTF-8 or UTF-16 byte-order mark is
// read and written in its own encoding.  Reads never fail: what cannot be
// read gives the default.  A write that cannot be made (a read-only file, a
// lock held by another process for over 2 s) returns FALSE, leaves the file
// whole and says why in one line on stderr.
// ===========================================================================

// The key's value as a decimal integer (leading blanks, optional sign, digits;
// trailing text ignored; no digits gives 0); the default when section or key
// is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* file);
// Copies the key's value, or defaultText when the key is missing, cut to
// size - 1 bytes and zero-terminated.  Returns the number of bytes copied.
// A key present with an empty value gives the empty text.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* file);
// Creates file, section and key as needed and replaces the key's value; an
// empty text leaves the key present and empty; a null text deletes the key.
// The write is atomic: the old file stays whole if it cannot be made.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* text,
                               const char* file);
// Writes count keys of one section in one atomic rewrite, as key by key would; all or none.
BOOL WritePrivateProfileKeys(const char* section, const char* const* keys,
                             const char* const* values, int count, const char* file);
// Says that file holds a secret: from then on every write to it in this
// process leaves it readable and writable by its owner only (mode 0600),
// and a write that changes none of its bytes still narrows a file that
// others could read.
void SetPrivateProfileSecret(const char* file);
// The directory that bare file names resolve in (no trailing slash).
// Returns the length written, 0 if no home can be found.
UINT GetWindowsDirectory(char* buffer, UINT size);

// ===========================================================================
// Drawing (platform/gdi)
// ===========================================================================

// The drawing calls' values (raster operations, background modes, stock
// objects, pen styles, font weights, CLR_INVALID) are in
// platform/common/types.h.


// Device contexts.  A window's device context comes from GetDC (user).
// A memory device context starts with a 1 x 1 monochrome bitmap, white
// background, black text, black pen, white brush, opaque mode, system font.
HDC CreateCompatibleDC(HDC reference);  // reference may be 0 (the screen)
BOOL DeleteDC(HDC dc);

// A bitmap in the format of the bitmap selected into dc: colour for a
// window or screen device context, monochrome for a fresh memory one.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap from bits: bitsPerPixel 1 (rows of bits, MSB first, padded to 16
// bits) or 24 (rows of B, G, R bytes, padded to 16 bits); bits may be null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

HPEN CreatePen(int style, int width, COLORREF colour);  // any width draws 1 pixel wide
HBRUSH CreateSolidBrush(COLORREF colour);
// Height < 0: the character (em) height in pixels; > 0: the cell height;
// 0: a default size.  The face resolves through fontconfig to a scalable face
// ("Arial Bold" finds its metric twin); 0 when no such face exists.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                 BYTE outputPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, const char* faceName);
HGDIOBJ GetStockObject(int object);
// Returns the object selected before, 0 on failure (nothing changes then).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Stock objects and objects selected into a device context are not deleted
// (TRUE for a stock object, which stays as it is; FALSE for a selected one).
BOOL DeleteObject(HGDIOBJ object);

COLORREF SetTextColor(HDC dc, COLORREF colour);  // returns the previous colour
COLORREF SetBkColor(HDC dc, COLORREF colour);    // returns the previous colour
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // returns the previous mode
int GetBkMode(HDC dc);

// Copies width x height pixels; only the part inside the destination (its
// bitmap, or its window's clip) is written; source pixels outside the source
// read as black.  Colour to monochrome: 1 where the source pixel equals the
// source's background colour.  Monochrome to colour: 1 becomes the
// destination's background colour, 0 its text colour.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop);
// The ellipse inscribed in the rectangle (right and bottom excluded), filled
// with the brush and outlined with the pen.  A null pen leaves the outline's
// pixels as they were, a null brush the inside.  Drawing in a monochrome
// bitmap gives 1 for colours whose luminance (30% red, 59% green, 11% blue)
// is at least 128, else 0.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// MAKELONG(width, height) of the text's cell in the selected font.
DWORD GetTextExtent(HDC dc, const char* text, int count);
// Draws with the cell's top-left corner at (x, y) in the text colour; in
// OPAQUE mode the cell is filled with the background colour first.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
// Non-zero, with the intersection in dest, when a and b overlap with a
// positive width and height; otherwise dest is emptied and 0 returned.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL PtInRect(const RECT* rect, POINT point);

// Live drawing objects (GdiLiveCounts), for tests that prove a run leaks nothing.
GdiLiveCounts GetGdiLiveCounts();

// ===========================================================================
// Windows, messages and timers (platform/user)
// ===========================================================================

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_SAVEBITS 0x0800

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_THICKFRAME 0x00040000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L

// GetWindowLong / GetWindowWord indices.
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4  // shown without taking the activation
#define SW_SHOW 5
#define SW_SHOWNA 8

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// System metrics.  The sizes are those of a 96-dpi screen grown with the
// display's resolution (rounded to whole pixels, never under one; the icon
// by a whole factor).
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4   // caption bar height, its bottom line included
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7  // width of a modal dialog frame's side
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXSIZE 30     // the system-menu box
#define SM_CYSIZE 31
#define SM_CXFRAME 32    // width of a sizing frame's side
#define SM_CYFRAME 33
#define SM_PENWINDOWS 41

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_CTLCOLOR 0x0019  // wParam: the control's DC; HIWORD(lParam): CTLCOLOR_*
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111  // wParam: id; lParam: MAKELONG(control handle word, notification)
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_USER 0x0400

// WM_NCHITTEST answers: which part of a window a point is on.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTBORDER 18

// WM_ACTIVATE word parameter.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// System commands.
#define SC_MOVE 0xF010
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

// Mouse-message key state (word parameter).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_CAPITAL 0x14
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F12 0x7B
// '0'..'9' and 'A'..'Z' are their ASCII codes.

// PeekMessage options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

ATOM RegisterClass(const WNDCLASS* wndClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// The window procedure receives WM_NCCREATE and WM_CREATE before this returns;
// a WM_CREATE result of -1 destroys the window and gives 0.  A visible
// top-level window starts with the pixels that were under it and is painted
// (WM_ERASEBKGND, WM_PAINT) when the queue is next empty.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);  // children first get WM_DESTROY after their parent
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // returns non-zero if it was disabled
BOOL ShowWindow(HWND window, int command);    // returns non-zero if it was visible
BOOL UpdateWindow(HWND window);
// A top-level window with WS_CAPTION, WS_DLGFRAME, DS_MODALFRAME,
// WS_EX_DLGMODALFRAME or WS_BORDER has a frame (and a caption bar) around
// its client area; the window rectangle includes them.  Children have none.
BOOL GetClientRect(HWND window, RECT* rect);  // left and top 0
BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates, frame included
// x, y, width and height give the window rectangle, frame included.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Grows a client rectangle to the window rectangle a top-level window of
// that style has around it (menu: always FALSE here).
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // rect 0: all
BOOL ValidateRect(HWND window, const RECT* rect);
HWND GetDesktopWindow();
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
// GWL_WNDPROC gives a token that stands for the procedure (a pointer does
// not fit a LONG); SetWindowLong and CallWindowProc take the token back.
// Indices 0 and up read and write the class's window extra bytes.
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);
WORD GetWindowWord(HWND window, int index);
BOOL SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int GetSystemMetrics(int index);

// A device context drawing into the window's pixels, clipped to the window,
// with default attributes.  Release it with ReleaseDC.  GetDC(0) draws on
// the screen.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sleeps until a posted message, an input event, a paint or a due timer is
// there; 0 when the message is WM_QUIT, -1 on error, else non-zero.
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);  // posts WM_CHAR / WM_SYSCHAR for keys
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys; Alt+F4 (WM_SYSKEYDOWN) becomes WM_SYSCOMMAND SC_CLOSE
// and Alt+Space SC_KEYMENU ' ', both for the top-level window; SC_CLOSE
// sends WM_CLOSE unless the system menu's Close is greyed; SC_KEYMENU ' '
// and a click on the system-menu box open the system menu; WM_SETCURSOR
// asks the parent first, then shows the class cursor; WM_PAINT validates
// (with the erase); WM_ERASEBKGND fills with the class brush; WM_NCPAINT
// draws the frame and caption; WM_NCACTIVATE draws the caption active or
// not and gives TRUE; WM_NCHITTEST tells the part of the window a point is
// on; WM_NCCREATE gives TRUE; WM_SETTEXT (the caption too), WM_GETTEXT and
// WM_GETTEXTLENGTH keep the window's text; everything else 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The same number for the same name (0xC000 and up), 0 on failure.
UINT RegisterWindowMessage(const char* name);
DWORD GetMessageTime();
DWORD GetTickCount();  // milliseconds of the platform clock

// Posts WM_TIMER (id, callback) every interval ms, at most one pending per
// timer; a second start of the same window and id replaces the interval.
// Returns the id (non-zero) on success, 0 on failure.
UINT SetTimer(HWND window, UINT id, UINT interval, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT id);

HWND SetFocus(HWND window);  // returns the window that had the focus
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();

BOOL GetCursorPos(POINT* point);  // screen pixels
BOOL SetCursorPos(int x, int y);  // kept inside the screen
HCURSOR SetCursor(HCURSOR cursor);  // 0 hides the cursor; returns the previous one
#define IDC_ARROW ((const char*)32512)
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
int ShowCursor(BOOL show);

// Message-filter hook: called by modal loops with code 0 (dialog box loop)
// before each message is dispatched; a non-zero result consumes it.
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
#define WH_MSGFILTER (-1)
#define MSGF_DIALOGBOX 0
HOOKPROC SetWindowsHook(int type, HOOKPROC proc);  // returns the previous filter
BOOL UnhookWindowsHook(int type, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* previous);
// Runs the installed message-filter hooks; non-zero when one consumed msg.
BOOL CallMsgFilter(MSG* msg, int code);

// ===========================================================================
// Dialogs (platform/user)
//
// Templates are C++ data of the module (ModuleResources.dialogs), found by
// number.  Positions and sizes are dialog units: a horizontal unit is a
// quarter of the dialog font's average character width (the 52 letters
// A-Z, a-z measured together), a vertical one an eighth of its height.  The
// font's point size is taken at the display's resolution (96 dpi unless the
// desktop sets another, Xft.dpi).  A template's x, y are relative to the
// owner's client area (DS_ABSALIGN: to the screen).
// ===========================================================================

typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

// Control classes, as a template names them (case does not matter).
#define DLGC_CLASS_BUTTON "BUTTON"
#define DLGC_CLASS_STATIC "STATIC"
#define DLGC_CLASS_EDIT "EDIT"
#define DLGC_CLASS_COMBOBOX "COMBOBOX"

// Templates (DialogTemplate, DialogItemTemplate) are module resources:
// platform/common/types.h.

// Runs a modal dialog: creates it from template name (MAKEINTRESOURCE(id))
// owned by owner (0: none), disables the owner, runs its own message loop
// (every message passes CallMsgFilter(msg, MSGF_DIALOGBOX) first, then
// IsDialogMessage) until EndDialog, then enables and activates the owner
// again.  Returns EndDialog's result, -1 when the dialog cannot be made.
int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                   LPARAM param);
// A modeless dialog (no loop): for tests and tools.  0 on failure.
HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
// Ends the modal dialog once the current message is handled.
BOOL EndDialog(HWND dialog, int result);
// The dialog's default processing: the dialog class's window procedure
// calls the dialog procedure first and does this when it answers FALSE.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Keyboard navigation for a dialog: Tab and Shift+Tab, arrows in a group,
// mnemonics (Alt+letter anywhere, the letter alone where the focused control
// does not want characters), Enter (the default push button), Escape
// (WM_COMMAND IDCANCEL).  TRUE when msg was for the dialog and handled.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
// The next (or previous) enabled, visible control with WS_TABSTOP, wrapping;
// in a group: the next one up to the next WS_GROUP, wrapping in the group.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels, in place.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)  // HIWORD DC_HASDEFID, LOWORD the id
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// What a control wants of the dialog's keys (answers to WM_GETDLGCODE).
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// WM_CTLCOLOR types (HIWORD of lParam; LOWORD the control's handle word).
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// ===========================================================================
// Controls (platform/user/controls): classes the platform registers.
// A control tells its parent of a change with WM_COMMAND (id, MAKELONG(its
// handle word, notification)).  A disabled control is drawn greyed, keeps
// its state and takes no input.  Backgrounds come from WM_CTLCOLOR.
// ===========================================================================

// Buttons ("BUTTON").
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_LEFTTEXT 0x20L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)  // wParam BST_*
#define BM_GETSTATE (WM_USER + 2)  // BST_* | BST_PUSHED | BST_FOCUS
#define BM_SETSTATE (WM_USER + 3)  // wParam: pushed look on or off
#define BM_SETSTYLE (WM_USER + 4)  // wParam: the new BS_ style; lParam: redraw
#define BM_CLICK (WM_USER + 5)     // acts as a click: checks, unchecks its group, notifies
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0

// Static controls ("STATIC").
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L
#define STM_SETICON (WM_USER + 0)  // wParam: the icon; answers the old one
#define STM_GETICON (WM_USER + 1)

// Single-line edit fields ("EDIT").
#define ES_LEFT 0x0000L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L  // one '*' per character; no copy or cut
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define EM_GETSEL (WM_USER + 0)      // MAKELONG(start, end)
#define EM_SETSEL (WM_USER + 1)      // lParam MAKELONG(start, end); end -1: to the end
#define EM_REPLACESEL (WM_USER + 18)  // lParam: text
#define EM_LIMITTEXT (WM_USER + 21)  // wParam: most characters (0: the default, 30000)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// Drop-down lists ("COMBOBOX"); CBS_DROPDOWNLIST is the kind built here.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_SORT 0x0100L
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_ADDSTRING (WM_USER + 3)     // lParam: text; answers the index
#define CB_DELETESTRING (WM_USER + 4)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)     // CB_ERR when none is selected
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)    // an index that does not exist: no selection, CB_ERR
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

// ===========================================================================
// Message boxes, menus, icons and text layout (platform/user)
// ===========================================================================

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
// A modal box owned by owner (disabled meanwhile): the text wrapped to a
// sensible width, the icon, the buttons; Enter presses the default button,
// Escape answers IDCANCEL where there is a Cancel (or only OK).  Returns the
// ID* of the button, 0 when the box cannot be made.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
BOOL MessageBeep(UINT type);

// Help (platform/user/help.cpp): our own help window stands in for the help
// engine.  Help files are the module's (ModuleResources.helpFiles), found by
// name.  HELP_CONTEXT opens the window on the topic numbered data, or brings
// the open one forward showing it: a top-level window of its own with the
// topic's title as its caption, the text wrapped, and a Close button
// (Escape, Enter and Alt+C close it too; the arrow and page keys scroll).
// A file or topic that does not exist is said so in the window.  HELP_QUIT
// closes it.  Non-zero on success, 0 when the window cannot be made or the
// command is not one of these.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data);
// The help window, 0 when none is open (for tests).
HWND GetHelpWindow();

// The system menu of a window with WS_SYSMENU: Move and Close.  It opens
// from the system-menu box of a composed window's caption and on Alt+Space;
// a greyed Close does nothing, from the menu, Alt+F4 or a native close
// button.
#define MF_BYCOMMAND 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
HMENU GetSystemMenu(HWND window, BOOL revert);
// Returns the item's previous MF_ state, -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT id, UINT enable);
// MF_ state of an item (MF_GRAYED etc.), -1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);

// Icons are pictures of 32 x 32 pixels, shown at SM_CXICON x SM_CYICON: each
// of their pixels is a square of the whole factor at or below the display's
// dpi / 96.  DrawIcon paints one with its transparent parts left.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// Text layout in the selected font.  "&x" underlines x (and "&&" is one
// '&') unless DT_NOPREFIX; DT_WORDBREAK wraps at blanks to the rectangle's
// width; '\n' breaks a line.  DT_CALCRECT only measures, setting the
// rectangle's right and bottom.  Returns the height drawn.
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);

// Font metrics (TEXTMETRIC) of the font selected into dc.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

// System colours (GetSysColor) and their brushes.
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_WINDOWFRAME 6
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
COLORREF GetSysColor(int index);

// System parameters.  SPI_SCREENSAVERRUNNING with uiParam TRUE: a saver
// that asks for a password runs; the platform holds the keyboard and the
// pointer for the full-screen window (X11: both grabbed, as long as the
// window is there), so that no other window gets them, trying again every
// 100 ms while another program holds them.  FALSE lets them go.  Non-zero
// for an action known here, 0 otherwise.
#define SPI_SCREENSAVERRUNNING 97
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);
// Whether the keyboard and the pointer are held for the saver as
// SPI_SCREENSAVERRUNNING asked.  FALSE when it was not asked, and while
// another program holds either of them: the platform then tries again
// every 100 ms for as long as it runs, and this becomes TRUE once both are
// held.  TRUE where the display can tell nothing about holding them.
BOOL ScreenSaverHoldsInput(void);

// Live windows and timers, for tests that prove a run leaks nothing.
struct UserLiveCounts {
    int windows;
    int timers;
    int classes;
};
UserLiveCounts GetUserLiveCounts();

// ===========================================================================
// Kernel (platform/kernel)
// ===========================================================================

// The module's resource tables (ModuleResources, StringResource,
// IconResource, HelpFileResource): the application hands them to the
// platform once, before its entry point runs.
void SetModuleResources(const ModuleResources* resources);

// Copies the string, cut to size - 1 bytes and zero-terminated; returns the
// number of bytes copied, 0 when there is no such string.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
#define IDI_APPLICATION ((const char*)32512)
#define IDI_HAND ((const char*)32513)
#define IDI_QUESTION ((const char*)32514)
#define IDI_EXCLAMATION ((const char*)32515)
#define IDI_ASTERISK ((const char*)32516)
HICON LoadIcon(HINSTANCE instance, const char* name);
#define MAKEINTRESOURCE(i) ((const char*)(uintptr_t)(WORD)(i))

// Procedure instances: this platform calls procedures directly, so an
// instance is the procedure itself.
typedef void (*FARPROC)();
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
// No module exports entry points by name here; always 0.
FARPROC GetProcAddress(HINSTANCE module, const char* name);

int lstrcmpi(const char* a, const char* b);  // 0 when equal ignoring case (1252)
int lstrlen(const char* text);
char* AnsiUpper(char* text);  // upper-cases in place, accented letters included

// The calendar time in seconds since 1970 (64-bit), from the platform clock:
// the real time on a real screen, a scripted one on the headless screen.
int64_t GetCalendarTime();

// The application's entry point, called once by the platform's start-up with
// the command line after the program's name.  Its result is the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
