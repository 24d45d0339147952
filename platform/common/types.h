// The platform's shared types, below every layer: what the layers below
// the window layer (common, profile, gdi) need of the API and share with
// it and with the application.  platform/platform.h, the reference card
// the application includes, includes this as its first page; those layers
// include this alone, so that none of them can name a call of a layer
// above it.
#pragma once

#include <cstddef>
#include <cstdint>

// ===========================================================================
// Basic types
// ===========================================================================

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define DECLARE_PLATFORM_HANDLE(name) \
    struct name##__;                  \
    typedef struct name##__* name
DECLARE_PLATFORM_HANDLE(HWND);
DECLARE_PLATFORM_HANDLE(HDC);
DECLARE_PLATFORM_HANDLE(HBITMAP);
DECLARE_PLATFORM_HANDLE(HPEN);
DECLARE_PLATFORM_HANDLE(HBRUSH);
DECLARE_PLATFORM_HANDLE(HFONT);
DECLARE_PLATFORM_HANDLE(HINSTANCE);
DECLARE_PLATFORM_HANDLE(HICON);
DECLARE_PLATFORM_HANDLE(HCURSOR);
DECLARE_PLATFORM_HANDLE(HMENU);
#undef DECLARE_PLATFORM_HANDLE
typedef void* HGDIOBJ;  // any of HBITMAP, HPEN, HBRUSH, HFONT

// Rectangles and points are 16-bit, as the application's records rely on
// their layout (a ball's square is a RECT).
struct RECT {
    int16_t left, top, right, bottom;
};
struct POINT {
    int16_t x, y;
};

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((DWORD)((BYTE)(g)) << 8) | ((DWORD)((BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))

// ===========================================================================
// Drawing values and records (the calls: platform.h, platform/gdi)
// ===========================================================================

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
#define SRCPAINT 0x00EE0086u

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13

// Pen styles.
#define PS_SOLID 0
#define PS_NULL 5

// Font weights and a few request values (all others: 0 = default).
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

// What GetPixel answers outside the bitmap.
#define CLR_INVALID 0xFFFFFFFFu

// Live drawing objects, for tests that prove a run leaks nothing.
struct GdiLiveCounts {
    int deviceContexts;  // memory and window device contexts
    int bitmaps;
    int pens;
    int brushes;
    int fonts;
};

// Font metrics of the font selected into dc.
struct TEXTMETRIC {
    int tmHeight;        // ascent + descent
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;  // the width of 'x'
    int tmMaxCharWidth;
    int tmWeight;
};

// ===========================================================================
// The module's resources (SetModuleResources: platform.h, platform/common)
// ===========================================================================

// String resources, as the application's resource table gives them.
struct StringResource {
    UINT id;
    const char* text;
};
// An icon of the module: 32 x 32 pixels, rows top down, 0xAARRGGBB with
// alpha 0 (transparent) or 255.
struct IconResource {
    UINT id;
    const uint32_t* pixels;
};
// A help file of the module: its file name (as WinHelp is given it) and its
// text, in the format that platform/user/help.cpp reads.
struct HelpFileResource {
    const char* name;
    const char* text;
};
// A dialog template (platform.h: Dialogs), its controls in the order of
// keyboard navigation.
struct DialogItemTemplate {
    const char* className;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX" or a registered class
    const char* text;       // "&" marks the mnemonic; for SS_ICON the icon: "#100"
    int id;                 // -1 for none (a static label, a group box)
    DWORD style;            // WS_CHILD and WS_VISIBLE are implied
    int x, y, cx, cy;       // dialog units
};
struct DialogTemplate {
    UINT id;
    DWORD style;            // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME ...
    int x, y, cx, cy;       // dialog units
    const char* caption;
    const char* faceName;   // with DS_SETFONT; else the system font
    int pointSize;
    const DialogItemTemplate* items;
    size_t itemCount;
};
struct ModuleResources {
    const StringResource* strings;
    size_t stringCount;
    const DialogTemplate* dialogs;  // may be null
    size_t dialogCount;
    const IconResource* icons;      // may be null
    size_t iconCount;
    const HelpFileResource* helpFiles;  // may be null
    size_t helpFileCount;
};
