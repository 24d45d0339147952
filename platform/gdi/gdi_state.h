// State shared by the raster engine's files: the object records, their
// handle tables and the small helpers every drawing call uses (resolving a
// device context to the pixels it writes, clipping, dirty rectangles).
// Only platform/gdi includes it; the engine runs on one thread and nothing
// here is locked.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/common/box.h"
#include "platform/common/handle_table.h"
#include "platform/gdi/gdi_seam.h"
#include "platform/gdi/kernels.h"
#include "platform/gdi/pixel_memory.h"

namespace gdi::detail {

using platform::Bound;
using platform::Box;
using platform::Intersect;

// The written areas of a colour bitmap since the window layer last took
// them.  A handful of rectangles, merged when they overlap; when the list
// is full a new one joins the rectangle it grows least.
class DirtyList {
public:
    static constexpr int kMax = 16;
    void Add(const Box& box);
    int Take(RECT* out, int max);
    void Clear() { count_ = 0; }

private:
    Box boxes_[kMax];
    int count_ = 0;
};

// A bitmap: colour (0x00RRGGBB per pixel) or monochrome.  Monochrome pixels
// are whole 32-bit words too, 0 or kMonoOne: every blit, conversion
// included, is then a loop of 32-bit lanes (a colour-to-monochrome blit is
// a lane compare, the way back a lane select), and AND and OR mean the same
// on all-ones as on one bit.
constexpr uint32_t kMonoOne = 0xFFFFFFFFu;

struct Bitmap {
    int width = 0, height = 0;
    bool mono = false;
    bool stock = false;
    PixelBuffer pixels;  // rows top down, stride = width
    uintptr_t selectedIn = 0;  // the memory DC holding it (not for the stock bitmap)
    DirtyList dirty;
    // Pixels still to be supplied before their first use: a window's start
    // from the screen (see DeferFill), or the zeros of a new bitmap whose
    // memory was used before.  A drawing call that writes every pixel
    // before reading any (a FillRect or a copy over the whole bitmap) drops
    // it unrun.  The fill is told whether the memory holds zeros alone
    // (see zeroed) and says whether it still does after.
    bool (*pendingFill)(void* context, const Pixels& pixels, bool zeroed) = nullptr;
    void* pendingContext = nullptr;
    // The memory holds zeros and nothing has been drawn in it or handed
    // out since (fresh pages of the system, or lent memory known to be
    // fresh): a black fill then need write nothing, and the pages stay
    // untouched until something else is drawn there.  Any other use of the
    // pixels ends it.
    bool zeroed = false;
};

// Supplies a deferred fill's pixels now, if one is pending (its memory then
// no longer holds zeros alone).
void RunPendingFill(Bitmap& b);

struct Pen {
    int style = PS_SOLID;
    COLORREF colour = 0;
    bool stock = false;
    int selections = 0;  // device contexts holding it
};

struct Brush {
    bool null = false;
    COLORREF colour = 0;
    bool stock = false;
    int selections = 0;
};

struct SizedFont;  // cached faces and glyphs (text.cpp)

// A font object is a small reference to cached, shared data.
struct Font {
    SizedFont* sized = nullptr;  // null: not resolved yet (the stock font) or no face
    bool stock = false;
    int selections = 0;
};

struct DC {
    bool surface = false;
    uintptr_t bitmap = 0;  // memory DC: the selected bitmap; surface DC: the target
    int originX = 0, originY = 0;  // surface DC: the target's point that is (0, 0)
    Box clip;                      // surface DC: in target coordinates
    uintptr_t pen = 0, brush = 0, font = 0;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

struct Tables {
    platform::HandleTable<DC, platform::kTagDC> dcs;
    platform::HandleTable<Bitmap, platform::kTagBitmap> bitmaps;
    platform::HandleTable<Pen, platform::kTagPen> pens;
    platform::HandleTable<Brush, platform::kTagBrush> brushes;
    platform::HandleTable<Font, platform::kTagFont> fonts;
    // Stock objects, made first (always in the same order, so their handle
    // values survive ResetForTests).
    uintptr_t stock[SYSTEM_FONT + 1] = {};
    uintptr_t stockBitmap = 0;  // the 1 x 1 monochrome bitmap of a fresh memory DC
};
Tables& Objects();

// The pixels a device context writes: its bitmap, where its (0, 0) lies in
// it, and the part of it that may be written (inside the bitmap).
struct Target {
    Bitmap* bitmap = nullptr;
    int originX = 0, originY = 0;
    Box clip;
};
// Supplies the bitmap's pending pixels first, as a target about to be drawn
// in (it no longer counts as zeroed), unless told not to: the caller then
// sees to both, before it reads or writes any.
bool ResolveTarget(const DC& dc, Target* out, bool supplyPending = true);

// The device value of a colour in a bitmap: the pixel for colour bitmaps;
// for monochrome ones 1 (kMonoOne) when the colour's luminance (30% red,
// 59% green, 11% blue) is at least 128, else 0.
inline uint32_t DeviceValue(const Bitmap& b, COLORREF c) {
    if (!b.mono) return PixelFromColour(c);
    unsigned lum = (GetRValue(c) * 30u + GetGValue(c) * 59u + GetBValue(c) * 11u) / 100u;
    return lum >= 128 ? kMonoOne : 0u;
}

// Writes value over [x0, x1) of row y (bitmap coordinates, already clipped).
inline void FillSpan(Bitmap& b, int x0, int x1, int y, uint32_t value) {
    if (x1 <= x0) return;
    uint32_t* d = b.pixels.data() + size_t(y) * b.width + x0;
    int n = x1 - x0;
    // Outline pieces and glyph runs are short: a call would cost more.
    if (n < 8) {
        for (int i = 0; i < n; ++i) d[i] = value;
    } else {
        kernels::Fill(d, n, value);
    }
}
// Same, clipped to box (bitmap coordinates).
inline void FillSpanClipped(Bitmap& b, const Box& clip, int x0, int x1, int y, uint32_t value) {
    if (y < clip.top || y >= clip.bottom) return;
    FillSpan(b, std::max(x0, clip.left), std::min(x1, clip.right), y, value);
}
inline void MarkDirty(Bitmap& b, const Box& box) {
    if (!b.mono && !box.Empty()) b.dirty.Add(box);
}

DC* FindDC(HDC dc);
Bitmap* FindBitmap(uintptr_t bitmap);
Pen* FindPen(uintptr_t pen);
Brush* FindBrush(uintptr_t brush);
Font* FindFont(uintptr_t font);

// Text (text.cpp): resolves the stock font the first time it is used.
SizedFont* StockSystemFont();

}  // namespace gdi::detail
