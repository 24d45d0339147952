// The raster engine's seam for the layers above it (the window layer and
// its composition, the test harness) and for the tests and tools that read
// pixels.  The application never includes this.
//
// Colour bitmaps hold 0x00RRGGBB pixels, one uint32_t each, rows top down.
#pragma once

#include "platform/common/types.h"

namespace gdi {

struct Pixels {
    uint32_t* data;
    int width;
    int height;
    int stride;  // in pixels
};

// 0x00RRGGBB from a colour word and back.
inline uint32_t PixelFromColour(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ColourFromPixel(uint32_t p) {
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// A colour bitmap, all black.
HBITMAP CreateColourBitmap(int width, int height);
// A colour bitmap whose pixels live in memory the caller owns (rows of
// width pixels, no gaps), all black until first used; the memory must
// outlive the bitmap.  It lets a window draw straight into what a display
// shows, so that presenting it copies nothing.  zeroed says the memory
// holds zeros already (fresh pages): it is then not cleared, and a black
// fill writes nothing to it.
HBITMAP CreateColourBitmapOver(uint32_t* pixels, int width, int height, bool zeroed = false);
// The pixels of a colour bitmap; false for a monochrome or stale one.
bool BitmapPixels(HBITMAP bitmap, Pixels* out);
// The size of a colour bitmap, its pixels left as they are (BitmapPixels
// supplies them); false for a monochrome or stale one.
bool BitmapSize(HBITMAP bitmap, int* width, int* height);
// True when the bitmap is made over memory said to hold zeros
// (CreateColourBitmapOver) and nothing but black has been drawn in it since,
// nor its pixels handed out: it is all black, and so is its memory.  Its
// pending pixels (DeferFill) are supplied first.
bool BlackOverZeroedMemory(HBITMAP bitmap);

// The pixels of a colour bitmap are supplied by fill (with context) the
// first time they are used: drawn on, read through a device context, or
// handed out by BitmapPixels.  A FillRect over the whole bitmap with a
// brush comes first makes the fill unneeded, and it is dropped.  Pixels
// costly to get (a window's start from the screen under it) are then got
// only when something shows them.  The fill is told whether the memory holds zeros alone (nothing written
// since it was lent or mapped fresh) and returns whether it still does,
// so that a start that is all black over zeros writes nothing.
void DeferFill(HBITMAP bitmap, bool (*fill)(void* context, const Pixels& pixels, bool zeroed),
               void* context);

// A device context of a display surface (a window's pixels): it draws into
// target, with (originX, originY) of the target as its (0, 0), and writes
// only inside clip (target coordinates).  It is a colour device: compatible
// bitmaps made from it are colour.  DeleteDC frees it; the target is not
// owned and must outlive it.
HDC CreateSurfaceDC(HBITMAP target, int originX, int originY, const RECT& clip);

// TextOut that also writes only inside limit (in the device context's
// coordinates) when limit is given: text laid out in a rectangle stays in it.
BOOL TextOutClipped(HDC dc, int x, int y, const char* text, int count, const RECT* limit);

// Every drawing call records the rectangles of a colour bitmap it wrote.
// Takes (and clears) them: at most max rectangles, merged as needed so that
// their union covers every written pixel.  Returns the count.
int TakeDirtyRects(HBITMAP bitmap, RECT* out, int max);

// Starts fontconfig (and finds the faces asked for first) on a thread of its
// own, so that the first font request, which waits for it, finds it ready.
// Optional: without it the first request starts fontconfig itself.
void StartFonts();

// The font file a font draws with (for tests and diagnostics); nullptr for
// a stale handle or a font with no face.
const char* FontFile(HFONT font);

// Drops every object and resets the live counts (tests only).  Stock
// objects are made again with the same handle values.
void ResetForTests();

}  // namespace gdi
