// Drawing objects and device contexts: the handle tables, stock objects,
// creating, selecting and deleting, device-context attributes, surface
// device contexts for the window layer, dirty rectangles and live counts.
// Pixels are written elsewhere (blit.cpp, shapes.cpp, text.cpp); fonts are
// resolved in text.cpp.
#include <cstring>
#include <new>

#include "platform/common/report_once.h"
#include "platform/gdi/gdi_state.h"

namespace gdi::detail {

namespace {

// Bitmaps larger than this are refused rather than risking an allocation
// that takes the machine down; the largest screens in use are well inside.
constexpr int kMaxSide = 16384;
// 2^26 pixels is 256 MiB at four bytes each. The side limit alone would let 16384 x 16384 (2^28
// pixels) through; with this one 16384 x 4096 is just allowed.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Takes the tables as a parameter because Objects() calls it while its own static is still being
// initialised; calling Objects() from here would re-enter that initialisation. The order of the
// Add calls fixes the stock handle values, so keep it.
void MakeStock(Tables& t) {
    auto brush = [&](int id, COLORREF c, bool null) {
        auto b = std::make_unique<Brush>();
        b->colour = c;
        b->null = null;
        b->stock = true;
        t.stock[id] = t.brushes.Add(std::move(b));
    };
    auto pen = [&](int id, COLORREF c, int style) {
        auto p = std::make_unique<Pen>();
        p->colour = c;
        p->style = style;
        p->stock = true;
        t.stock[id] = t.pens.Add(std::move(p));
    };
    brush(WHITE_BRUSH, RGB(255, 255, 255), false);
    brush(LTGRAY_BRUSH, RGB(192, 192, 192), false);
    brush(GRAY_BRUSH, RGB(128, 128, 128), false);
    brush(DKGRAY_BRUSH, RGB(64, 64, 64), false);
    brush(BLACK_BRUSH, RGB(0, 0, 0), false);
    brush(NULL_BRUSH, RGB(0, 0, 0), true);
    pen(WHITE_PEN, RGB(255, 255, 255), PS_SOLID);
    pen(BLACK_PEN, RGB(0, 0, 0), PS_SOLID);
    pen(NULL_PEN, RGB(0, 0, 0), PS_NULL);
    auto f = std::make_unique<Font>();
    f->stock = true;
    t.stock[SYSTEM_FONT] = t.fonts.Add(std::move(f));
    auto b = std::make_unique<Bitmap>();
    b->width = b->height = 1;
    b->mono = true;
    b->stock = true;
    if (b->pixels.Allocate(1)) b->pixels[0] = 0;
    t.stockBitmap = t.bitmaps.Add(std::move(b));
}

// These must match what MakeStock adds, six brushes and three pens for instance, because
// GetGdiLiveCounts subtracts them. A new stock object needs its count raised here.
constexpr int kStockBrushes = 6, kStockPens = 3, kStockFonts = 1, kStockBitmaps = 1;

// Zero and negative sides are refused too, so callers can convert width and height to size_t and
// multiply them without a wrapped result.
bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           int64_t(width) * height <= kMaxPixels;
}

// Returns the flag it was given, so memory that had to be cleared here still does not count as
// zeroed afterwards, and a later black fill writes to it as usual. The context is not used.
bool ClearPixels(void*, const Pixels& px, bool zeroed) {
    if (!zeroed) std::memset(px.data, 0, size_t(px.stride) * size_t(px.height) * sizeof(uint32_t));
    return zeroed;
}

// A new bitmap, all 0 (black or monochrome 0); null when the size is
// refused or memory runs out.  Memory that was used before is cleared only
// when the bitmap is first used, and not at all when that use overwrites
// it whole, as the work bitmaps made every tick are.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, bool mono) {
    if (!SizeAllowed(width, height)) return nullptr;
    auto b = std::unique_ptr<Bitmap>(new (std::nothrow) Bitmap);
    if (!b) return nullptr;
    b->width = width;
    b->height = height;
    b->mono = mono;
    if (!b->pixels.Allocate(size_t(width) * height)) return nullptr;
    b->zeroed = b->pixels.Zeroed();
    // The clear only waits here: RunPendingFill runs it at the first use, DeferFill may replace
    // it, and a copy over the whole bitmap in BitBlt drops it.
    if (!b->zeroed) b->pendingFill = ClearPixels;
    return b;
}

uintptr_t NewBitmap(int width, int height, bool mono) {
    auto b = MakeBitmap(width, height, mono);
    return b ? Objects().bitmaps.Add(std::move(b)) : 0;
}

// For a new DC only: it overwrites the pen, brush and font handles without releasing what was
// there, which would leave the counts of ordinary objects too high.
void SetDefaults(DC& dc) {
    Tables& t = Objects();
    dc.pen = t.stock[BLACK_PEN];
    dc.brush = t.stock[WHITE_BRUSH];
    dc.font = t.stock[SYSTEM_FONT];
    dc.textColour = RGB(0, 0, 0);
    dc.bkColour = RGB(255, 255, 255);
    dc.bkMode = OPAQUE;
    // Stock objects keep no selection count: they can never be deleted.
}

// Undoes a selection, finding the object's kind by trying each table in turn. A bitmap is let go
// only by the DC recorded in selectedIn, so the stock bitmap, whose selectedIn stays 0, is
// unaffected however many DCs drop it.
void Release(uintptr_t object, uintptr_t dcHandle) {
    Tables& t = Objects();
    if (Pen* p = t.pens.Get(object)) {
        if (!p->stock && p->selections > 0) --p->selections;
    } else if (Brush* b = t.brushes.Get(object)) {
        if (!b->stock && b->selections > 0) --b->selections;
    } else if (Font* f = t.fonts.Get(object)) {
        if (!f->stock && f->selections > 0) --f->selections;
    } else if (Bitmap* bm = t.bitmaps.Get(object)) {
        if (bm->selectedIn == dcHandle) bm->selectedIn = 0;
    }
}

// Counts a pen, brush or font as selected once more. Bitmaps are not handled because SelectObject
// records their single holder in selectedIn itself.
void Hold(uintptr_t object) {
    Tables& t = Objects();
    if (Pen* p = t.pens.Get(object)) {
        if (!p->stock) ++p->selections;
    } else if (Brush* b = t.brushes.Get(object)) {
        if (!b->stock) ++b->selections;
    } else if (Font* f = t.fonts.Get(object)) {
        if (!f->stock) ++f->selections;
    }
}

}  // namespace

// Built on the first call and never freed, so the tables are still there while other static
// objects are destroyed at exit.
Tables& Objects() {
    static Tables* tables = [] {
        auto* t = new Tables;
        MakeStock(*t);
        return t;
    }();
    return *tables;
}

DC* FindDC(HDC dc) { return Objects().dcs.Get(platform::FromHandle(dc)); }
Bitmap* FindBitmap(uintptr_t bitmap) { return Objects().bitmaps.Get(bitmap); }
Pen* FindPen(uintptr_t pen) { return Objects().pens.Get(pen); }
Brush* FindBrush(uintptr_t brush) { return Objects().brushes.Get(brush); }
Font* FindFont(uintptr_t font) { return Objects().fonts.Get(font); }

void RunPendingFill(Bitmap& b) {
    if (!b.pendingFill) return;
    auto fill = b.pendingFill;
    // Cleared before the call, so a fill that reaches this bitmap again, through BitmapPixels for
    // example, finds nothing pending instead of running itself a second time.
    b.pendingFill = nullptr;
    const bool zeroed = b.zeroed;
    // The fill's return value replaces the flag, so a caller that wants zeroed to be false must
    // clear it after this function, as ResolveTarget and BitmapPixels do.
    b.zeroed = fill(b.pendingContext, Pixels{b.pixels.data(), b.width, b.height, b.width}, zeroed);
}

// Looks the bitmap up by handle on each call and returns false, with out untouched, when the
// handle no longer names one. With supplyPending false neither the pending fill nor the zeroed
// flag is touched, which lets BitBlt drop a fill it is about to overwrite.
bool ResolveTarget(const DC& dc, Target* out, bool supplyPending) {
    Bitmap* b = Objects().bitmaps.Get(dc.bitmap);
    if (!b) return false;
    if (supplyPending) {
        RunPendingFill(*b);
        b->zeroed = false;  // to be drawn in
    }
    out->bitmap = b;
    Box bounds{0, 0, b->width, b->height};
    if (dc.surface) {
        out->originX = dc.originX;
        out->originY = dc.originY;
        // CreateSurfaceDC stores the clip as given, so it is cut to the bitmap here. The row
        // kernels check no bounds; this clip is what keeps their writes inside the pixel memory.
        out->clip = Intersect(dc.clip, bounds);
    } else {
        out->originX = out->originY = 0;
        out->clip = bounds;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Dirty rectangles
// ---------------------------------------------------------------------------

static bool Overlap(const Box& a, const Box& b) {
    // Boxes exclude their right and bottom edges, so neighbours that only touch, such as columns 0
    // to 10 and 10 to 20, do not overlap and stay separate entries.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
static int64_t Area(const Box& b) { return int64_t(b.Width()) * b.Height(); }

// Records a written box in three stages: ignore it if one entry already covers it, absorb the
// entries it overlaps, then append the result or, with the list full, widen an existing entry.
// Recorded areas only grow here, so no written pixel is lost.
void DirtyList::Add(const Box& box) {
    // The common case on every blit: the area is already recorded.
    for (int i = 0; i < count_; ++i) {
        const Box& r = boxes_[i];
        if (box.left >= r.left && box.top >= r.top && box.right <= r.right &&
            box.bottom <= r.bottom)
            return;
    }
    Box merged = box;
    for (int i = 0; i < count_;) {
        // Each merge removes an entry, so restarting the scan still ends. With (0,0,5,5) and
        // (0,8,20,12) listed, adding (10,2,12,10) misses the first and joins the second into
        // (0,2,20,12); that now overlaps the first, and the restart joins both into (0,0,20,12).
        if (Overlap(boxes_[i], merged)) {
            merged = Bound(merged, boxes_[i]);
            boxes_[i] = boxes_[--count_];
            i = 0;  // the grown rectangle may now overlap one already passed
        } else {
            ++i;
        }
    }
    // Any merge above has freed a slot, so the code after this block runs only when the list was
    // full and the new box overlapped none of its entries.
    if (count_ < kMax) {
        boxes_[count_++] = merged;
        return;
    }
    int best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (int i = 0; i < count_; ++i) {
        // Growth is the extra area the entry would cover: widening (0,0,10,10) to take in
        // (10,0,20,10) gives 200 - 100 = 100. On a tie the earlier entry wins.
        int64_t growth = Area(Bound(boxes_[i], merged)) - Area(boxes_[i]);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    // The widened entry may now overlap others, and it is not merged again, so entries are not
    // guaranteed to be disjoint.
    boxes_[best] = Bound(boxes_[best], merged);
}

// Hands over the rectangles and empties the list. With max below 1 or no output array it returns 0
// and keeps everything for a later call.
int DirtyList::Take(RECT* out, int max) {
    if (max <= 0 || !out) return 0;
    // Fold the list down to max rectangles, joining the pair that grows least.
    while (count_ > max) {
        // The loop runs only with at least two entries, since max is at least 1, so the pair 0 and
        // 1 exists as a starting choice.
        int bi = 0, bj = 1;
        int64_t bestGrowth = INT64_MAX;
        for (int i = 0; i < count_; ++i)
            for (int j = i + 1; j < count_; ++j) {
                // Both areas are subtracted, so this measures the unwritten space a join would
                // add: two 10 x 10 boxes side by side give 200 - 100 - 100 = 0. For overlapping
                // boxes it can be negative, which makes them the preferred pair.
                int64_t growth = Area(Bound(boxes_[i], boxes_[j])) - Area(boxes_[i]) -
                                 Area(boxes_[j]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bi = i;
                    bj = j;
                }
            }
        boxes_[bi] = Bound(boxes_[bi], boxes_[bj]);
        // bj is always greater than bi, so filling its place with the last entry cannot disturb
        // the joined box at bi. When bj is itself the last entry, this just drops it.
        boxes_[bj] = boxes_[--count_];
    }
    // RECT is filled with 16-bit values. Bitmap sides are at most 16384, so any coordinate inside
    // a bitmap fits.
    for (int i = 0; i < count_; ++i)
        out[i] = RECT{int16_t(boxes_[i].left), int16_t(boxes_[i].top),
                      int16_t(boxes_[i].right), int16_t(boxes_[i].bottom)};
    int n = count_;
    count_ = 0;
    return n;
}

}  // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;
using platform::FromHandle;
using platform::ToHandle;

// ---------------------------------------------------------------------------
// The window layer's seam
// ---------------------------------------------------------------------------

namespace gdi {

HBITMAP CreateColourBitmap(int width, int height) {
    return ToHandle<HBITMAP>(NewBitmap(width, height, false));
}

// The memory is borrowed, and its size is taken as exactly width * height pixels. Unless zeroed is
// given, whatever it holds is discarded: the clear waits for the first use.
HBITMAP CreateColourBitmapOver(uint32_t* pixels, int width, int height, bool zeroed) {
    if (!pixels || !SizeAllowed(width, height)) return nullptr;
    auto b = std::unique_ptr<Bitmap>(new (std::nothrow) Bitmap);
    if (!b) return nullptr;
    b->width = width;
    b->height = height;
    b->pixels.Borrow(pixels, size_t(width) * size_t(height));
    b->zeroed = zeroed;
    if (!zeroed) b->pendingFill = ClearPixels;
    return ToHandle<HBITMAP>(Objects().bitmaps.Add(std::move(b)));
}

void DeferFill(HBITMAP bitmap, bool (*fill)(void*, const Pixels&, bool), void* context) {
    Bitmap* b = Objects().bitmaps.Get(FromHandle(bitmap));
    if (!b || b->mono) return;
    // Replaces any fill already waiting, including the clear of a new bitmap. The new fill must
    // therefore write every pixel itself when it is told the memory is not zeroed, and the context
    // must stay valid until the fill has run or been dropped.
    b->pendingFill = fill;
    b->pendingContext = context;
}

bool BitmapSize(HBITMAP bitmap, int* width, int* height) {
    const Bitmap* b = Objects().bitmaps.Get(FromHandle(bitmap));
    if (!b || b->mono) return false;
    *width = b->width;
    *height = b->height;
    return true;
}

bool BlackOverZeroedMemory(HBITMAP bitmap) {
    Bitmap* b = Objects().bitmaps.Get(FromHandle(bitmap));
    // Memory the bitmap owns does not qualify, even when zeroed. If the flag is already false the
    // answer is known, and a pending fill is left waiting.
    if (!b || b->mono || !b->pixels.Borrowed() || !b->zeroed) return false;
    // Pixels still to come are got now (the caller shows them either way):
    // a fill that finds nothing to write leaves the zeros standing.
    RunPendingFill(*b);
    return b->zeroed;
}

bool BitmapPixels(HBITMAP bitmap, Pixels* out) {
    Bitmap* b = Objects().bitmaps.Get(FromHandle(bitmap));
    if (!b || b->mono || !out) return false;
    // Must come before the flag is cleared: the fill is told the flag's present value, and its
    // result is then stored in it.
    RunPendingFill(*b);
    b->zeroed = false;  // the caller may write them
    out->data = b->pixels.data();
    out->width = b->width;
    out->height = b->height;
    out->stride = b->width;
    return true;
}

// The target is held by handle and not marked as selected, so this DC does not stop DeleteObject
// from removing it; ResolveTarget then returns false for the DC.
HDC CreateSurfaceDC(HBITMAP target, int originX, int originY, const RECT& clip) {
    Bitmap* b = Objects().bitmaps.Get(FromHandle(target));
    if (!b || b->mono) return nullptr;
    auto dc = std::make_unique<DC>();
    dc->surface = true;
    dc->bitmap = FromHandle(target);
    dc->originX = originX;
    dc->originY = originY;
    dc->clip = Box{clip.left, clip.top, clip.right, clip.bottom};
    SetDefaults(*dc);
    return ToHandle<HDC>(Objects().dcs.Add(std::move(dc)));
}

int TakeDirtyRects(HBITMAP bitmap, RECT* out, int max) {
    Bitmap* b = Objects().bitmaps.Get(FromHandle(bitmap));
    if (!b) return 0;
    // MarkDirty skips monochrome bitmaps, so for those the list stays empty and the result is 0.
    return b->dirty.Take(out, max);
}

void ResetForTests() {
    Tables& t = Objects();
    t.dcs.Clear();
    t.bitmaps.Clear();
    t.pens.Clear();
    t.brushes.Clear();
    t.fonts.Clear();
    // Must follow the clearing of all the tables; it also overwrites the stale handles left in
    // stock and stockBitmap.
    MakeStock(t);
}

}  // namespace gdi

// ---------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC reference) {
    // The reference only has to be a live DC or null; nothing is copied from it.
    if (reference && !FindDC(reference)) return nullptr;
    auto dc = std::make_unique<DC>();
    // All fresh memory DCs share this bitmap, which is why selectedIn is not set for it.
    dc->bitmap = Objects().stockBitmap;
    SetDefaults(*dc);
    return ToHandle<HDC>(Objects().dcs.Add(std::move(dc)));
}

BOOL DeleteDC(HDC handle) {
    uintptr_t h = FromHandle(handle);
    DC* dc = Objects().dcs.Get(h);
    if (!dc) return FALSE;
    // A surface DC never claimed its bitmap, so there is nothing to release. The releases come
    // before Remove because they read the handles out of the DC record.
    if (!dc->surface) Release(dc->bitmap, h);
    Release(dc->pen, h);
    Release(dc->brush, h);
    Release(dc->font, h);
    Objects().dcs.Remove(h);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
    bool mono = false;
    if (handle) {
        DC* dc = FindDC(handle);
        if (!dc) return nullptr;
        if (!dc->surface) {
            Bitmap* b = Objects().bitmaps.Get(dc->bitmap);
            // A fresh memory DC still holds the monochrome stock bitmap, so a bitmap made from it
            // is monochrome. A surface DC, a memory DC with a colour bitmap selected, or a null
            // handle gives a colour one.
            mono = !b || b->mono;
        }
    }
    return ToHandle<HBITMAP>(NewBitmap(width, height, mono));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24)) return nullptr;
    std::unique_ptr<Bitmap> b = MakeBitmap(width, height, bitsPerPixel == 1);
    if (!b) return nullptr;
    if (bits) {
        // A clear left pending here would run at the first use and erase the pixels copied below.
        b->pendingFill = nullptr;  // every pixel is written below
        b->zeroed = false;
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        if (bitsPerPixel == 1) {
            // Rows of one-bit data are padded to whole 16-bit words: a width of 17 gives (17 + 15)
            // / 16 = 2 words, 4 bytes. The caller must supply this many bytes for each row, as no
            // length is passed to check against.
            size_t rowBytes = size_t((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = src + rowBytes * y;
                uint32_t* out = b->pixels.data() + size_t(y) * width;
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted
                // right by 5. Each bit widens to a whole word, as the blit kernels expect.
                for (int x = 0; x < width; ++x)
                    out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kMonoOne : 0;
            }
        } else {
            // Rows of 24-bit data are padded to an even byte count: width 5 needs 15 bytes and
            // takes 16, width 2 needs 6 and takes 6.
            size_t rowBytes = (size_t(width) * 3 + 1) & ~size_t(1);
            for (int y = 0; y < height; ++y) {
                const uint8_t* row = src + rowBytes * y;
                uint32_t* out = b->pixels.data() + size_t(y) * width;
                // The source bytes run blue, green, red, so the bytes 0x10, 0x20, 0x30 become the
                // pixel 0x302010.
                for (int x = 0; x < width; ++x)
                    out[x] = (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) |
                             row[3 * x];
            }
        }
    }
    return ToHandle<HBITMAP>(Objects().bitmaps.Add(std::move(b)));
}

// ---------------------------------------------------------------------------
// Pens, brushes, stock objects
// ---------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_NULL) {
        // Dashed and other styles are not used by the application; drawing
        // them solid keeps the outline visible.
        platform::ReportOnce("gdi:pen-style",
                             "gdi: pen styles other than PS_SOLID and PS_NULL draw solid");
        style = PS_SOLID;
    }
    // The width is only reported, since Pen has no field for it; the pen is still created.
    if (width > 1)
        platform::ReportOnce("gdi:pen-width", "gdi: pens wider than 1 pixel draw 1 pixel wide");
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->colour = colour & 0x00FFFFFF;
    return ToHandle<HPEN>(Objects().pens.Add(std::move(p)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<Brush>();
    b->colour = colour & 0x00FFFFFF;
    return ToHandle<HBRUSH>(Objects().brushes.Add(std::move(b)));
}

HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object > SYSTEM_FONT) return nullptr;
    // Numbers in range for which MakeStock makes nothing hold 0, and so return null as well.
    return reinterpret_cast<HGDIOBJ>(Objects().stock[object]);
}

// Puts the object in the DC slot for its kind and returns what was there, so the caller can select
// it back. A null result means nothing changed.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ object) {
    uintptr_t h = FromHandle(dcHandle);
    uintptr_t o = reinterpret_cast<uintptr_t>(object);
    Tables& t = Objects();
    DC* dc = t.dcs.Get(h);
    if (!dc) return nullptr;
    uintptr_t* slot = nullptr;
    if (t.pens.Get(o)) {
        slot = &dc->pen;
    } else if (t.brushes.Get(o)) {
        slot = &dc->brush;
    } else if (t.fonts.Get(o)) {
        slot = &dc->font;
    } else if (Bitmap* b = t.bitmaps.Get(o)) {
        // A window's pixels are not the application's to replace, and a
        // bitmap is in one memory DC at a time.
        if (dc->surface) return nullptr;
        if (!b->stock && b->selectedIn && b->selectedIn != h) return nullptr;
        uintptr_t previous = dc->bitmap;
        if (previous == o) return object;
        // Frees the old bitmap for other DCs and for DeleteObject; for the stock bitmap this does
        // nothing.
        Release(previous, h);
        if (!b->stock) b->selectedIn = h;
        dc->bitmap = o;
        return reinterpret_cast<HGDIOBJ>(previous);
    } else {
        return nullptr;
    }
    uintptr_t previous = *slot;
    // Selecting the object already in the slot leaves the counts alone, so each DC counts once per
    // object it holds and the single Release in DeleteDC balances it.
    if (previous != o) {
        Hold(o);
        Release(previous, h);
        *slot = o;
    }
    return reinterpret_cast<HGDIOBJ>(previous);
}

// Stock objects are never deleted: DeleteObject on one does nothing and
// returns TRUE, so code that deletes what it was given stays harmless.
BOOL DeleteObject(HGDIOBJ object) {
    uintptr_t o = reinterpret_cast<uintptr_t>(object);
    Tables& t = Objects();
    if (Pen* p = t.pens.Get(o)) {
        if (p->stock) return TRUE;
        // Nothing is remembered for later: the caller must select another object or delete the DC,
        // then call DeleteObject again.
        if (p->selections) return FALSE;
        return t.pens.Remove(o);
    }
    if (Brush* b = t.brushes.Get(o)) {
        if (b->stock) return TRUE;
        if (b->selections) return FALSE;
        return t.brushes.Remove(o);
    }
    if (Font* f = t.fonts.Get(o)) {
        if (f->stock) return TRUE;
        if (f->selections) return FALSE;
        return t.fonts.Remove(o);
    }
    if (Bitmap* b = t.bitmaps.Get(o)) {
        if (b->stock) return TRUE;
        if (b->selectedIn) return FALSE;
        return t.bitmaps.Remove(o);
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

COLORREF SetTextColor(HDC handle, COLORREF colour) {
    DC* dc = FindDC(handle);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->textColour;
    // With the top byte cleared, a stored colour can never equal CLR_INVALID, so that return value
    // from the setters and getters always means a bad handle.
    dc->textColour = colour & 0x00FFFFFF;
    return previous;
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
    DC* dc = FindDC(handle);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->bkColour;
    // BitBlt reads this colour in two roles. On the source DC of a colour to monochrome blit,
    // pixels equal to it become ones; on the destination DC of a monochrome to colour blit, ones
    // are drawn in it and zeros in the text colour.
    dc->bkColour = colour & 0x00FFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC handle) {
    DC* dc = FindDC(handle);
    return dc ? dc->textColour : CLR_INVALID;
}

COLORREF GetBkColor(HDC handle) {
    DC* dc = FindDC(handle);
    return dc ? dc->bkColour : CLR_INVALID;
}

int SetBkMode(HDC handle, int mode) {
    DC* dc = FindDC(handle);
    // An unknown mode is refused with 0 and the current one stays in force.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int GetBkMode(HDC handle) {
    DC* dc = FindDC(handle);
    return dc ? dc->bkMode : 0;
}

GdiLiveCounts GetGdiLiveCounts() {
    Tables& t = Objects();
    // Stock objects cannot be deleted, so these differences do not go below zero, and they are all
    // zero when the application has freed everything it made.
    return GdiLiveCounts{t.dcs.Live(), t.bitmaps.Live() - kStockBitmaps,
                         t.pens.Live() - kStockPens, t.brushes.Live() - kStockBrushes,
                         t.fonts.Live() - kStockFonts};
}
