// Shapes and single pixels: Ellipse, Rectangle, FillRect, SetPixel and
// GetPixel.  Everything is drawn in spans of whole rows.  Blits are in
// blit.cpp, text in text.cpp.
//
// The ellipse is the set of pixels whose centres lie inside the ellipse
// inscribed in the rectangle (pixel x covers [x, x + 1)), worked out in
// exact integer arithmetic on doubled coordinates, so it is symmetric and
// the same wherever the rectangle is.  Its middle row(s) and column(s) are
// always drawn in full, so that it touches all four sides of its rectangle
// and even a 1 x N or a very flat rectangle draws something.  Outline
// pixels are the inside pixels with a 4-neighbour outside; the rest is fill.
// A null pen leaves the outline pixels untouched; a null brush the fill.
#include <vector>

#include "platform/common/report_once.h"
#include "platform/gdi/gdi_state.h"

using namespace gdi;
using namespace gdi::detail;
using platform::FromHandle;

namespace {

// Coordinates are 16-bit at the application's calls; an ellipse larger
// than that is not drawn (and its arithmetic would overflow).
constexpr int kMaxExtent = 32767;

struct Paint {
    Target target;
    bool outline = false, fill = false;
    uint32_t outlineValue = 0, fillValue = 0;
};

// The target and the pen and brush values of a drawing DC; false for a
// stale DC.
bool PrepareShape(HDC handle, Paint* p) {
    DC* dc = FindDC(handle);
    if (!dc || !ResolveTarget(*dc, &p->target)) return false;
    Pen* pen = FindPen(dc->pen);
    Brush* brush = FindBrush(dc->brush);
    if (pen && pen->style != PS_NULL) {
        p->outline = true;
        p->outlineValue = DeviceValue(*p->target.bitmap, pen->colour);
    }
    if (brush && !brush->null) {
        p->fill = true;
        p->fillValue = DeviceValue(*p->target.bitmap, brush->colour);
    }
    return true;
}

// The ellipse inscribed in a W x H rectangle, row by row: span[j] is the
// largest doubled distance k of a pixel centre from the centre line in row j
// (0 <= j < H); the row's pixels are those at doubled offsets -k, -k+2 .. k,
// which have W + 1's parity.  Inside means dx^2 H^2 + dy^2 W^2 <= W^2 H^2;
// with sides below 2^15 every product fits 63 bits.  Going from the top row
// to the middle k only grows, so it is found by stepping, without roots.
void EllipseSpans(int w, int h, std::vector<int>* spans) {
    spans->resize(size_t(h));
    int* span = spans->data();
    const int64_t ww = int64_t(w) * w, hh = int64_t(h) * h;
    int k = (w & 1) ? 0 : 1;  // the middle column(s), drawn in every row
    for (int j = 0; 2 * j + 1 < h - 1; ++j) {
        int64_t dy = 2 * j + 1 - h;
        int64_t limit = ww * (hh - dy * dy);
        while (int64_t(k + 2) * (k + 2) * hh <= limit) k += 2;
        span[j] = span[h - 1 - j] = k;
    }
    // The middle row(s) reach the left and right sides.
    span[(h - 1) / 2] = span[h / 2] = w - 1;
}

}  // namespace

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Paint p;
    if (!PrepareShape(dc, &p)) return FALSE;
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || (!p.outline && !p.fill)) return TRUE;
    if (w > kMaxExtent || h > kMaxExtent) {
        platform::ReportOnce("gdi:ellipse-size",
                             "gdi: Ellipse: rectangles beyond 32767 pixels draw nothing");
        return TRUE;
    }
    Bitmap& b = *p.target.bitmap;
    const Box& clip = p.target.clip;
    int l = left + p.target.originX, t = top + p.target.originY;
    int j0 = std::max(0, clip.top - t), j1 = std::min(h, clip.bottom - t);
    if (j0 >= j1) return TRUE;
    static std::vector<int> spans;  // kept: one thread draws, and rows repeat
    EllipseSpans(w, h, &spans);
    const int* span = spans.data();
    // Row j covers [from(k), to(k)) for its half-span k; centre2 = 2 l + w is
    // the doubled centre, so both divisions are exact.
    const int centre2 = 2 * l + w;
    const int cl = clip.left, cr = clip.right;
    for (int j = j0; j < j1; ++j) {
        const int y = t + j;
        const int here = span[j];
        const int a = (centre2 - here - 1) / 2, e = (centre2 + here + 1) / 2;
        int inL = e, inR = e;  // the top and bottom rows are all outline
        if (j > 0 && j < h - 1) {
            const int narrower = std::min(span[j - 1], span[j + 1]);
            inL = std::max(a + 1, (centre2 - narrower - 1) / 2);
            inR = std::min(e - 1, (centre2 + narrower + 1) / 2);
            if (inR < inL) inL = inR = e;
        }
        if (p.outline) {
            FillSpan(b, std::max(a, cl), std::min(inL, cr), y, p.outlineValue);
            FillSpan(b, std::max(inR, cl), std::min(e, cr), y, p.outlineValue);
        }
        if (p.fill) FillSpan(b, std::max(inL, cl), std::min(inR, cr), y, p.fillValue);
    }
    MarkDirty(b, Intersect(Box{l, t, l + w, t + h}, clip));
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Paint p;
    if (!PrepareShape(dc, &p)) return FALSE;
    if (right <= left || bottom <= top || (!p.outline && !p.fill)) return TRUE;
    Bitmap& b = *p.target.bitmap;
    const Box& clip = p.target.clip;
    int l = left + p.target.originX, t = top + p.target.originY;
    int r = right + p.target.originX, bt = bottom + p.target.originY;
    Box area = Intersect(Box{l, t, r, bt}, clip);
    for (int y = area.top; y < area.bottom; ++y) {
        bool edgeRow = y == t || y == bt - 1;
        if (edgeRow) {
            if (p.outline) FillSpanClipped(b, clip, l, r, y, p.outlineValue);
            continue;
        }
        if (p.outline) {
            FillSpanClipped(b, clip, l, l + 1, y, p.outlineValue);
            FillSpanClipped(b, clip, r - 1, r, y, p.outlineValue);
        }
        if (p.fill) FillSpanClipped(b, clip, l + 1, r - 1, y, p.fillValue);
    }
    MarkDirty(b, area);
    return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    DC* dc = FindDC(handle);
    Brush* brush = FindBrush(FromHandle(brushHandle));
    Target target;
    if (!dc || !rect || !brush) return 0;
    // Pixels still to be supplied need not be if this fill covers them all.
    if (Bitmap* pending = FindBitmap(dc->bitmap); pending && pending->pendingFill && !brush->null) {
        Box whole{0, 0, pending->width, pending->height};
        Box clip = dc->surface ? Intersect(dc->clip, whole) : whole;
        int ox = dc->surface ? dc->originX : 0, oy = dc->surface ? dc->originY : 0;
        Box area = Intersect(Box{rect->left + ox, rect->top + oy, rect->right + ox,
                                 rect->bottom + oy},
                             clip);
        if (area.Covers(whole)) pending->pendingFill = nullptr;
    }
    // Black over memory known to hold zeros writes nothing: it is shown as
    // drawn, and its pages are left untouched.
    Bitmap* known = FindBitmap(dc->bitmap);
    const bool zeros = known && known->zeroed && !known->pendingFill && !brush->null &&
                       DeviceValue(*known, brush->colour) == 0;
    if (!ResolveTarget(*dc, &target, !zeros)) return 0;
    if (brush->null) return 1;
    Bitmap& b = *target.bitmap;
    Box area = Intersect(Box{rect->left + target.originX, rect->top + target.originY,
                             rect->right + target.originX, rect->bottom + target.originY},
                         target.clip);
    if (zeros) {
        MarkDirty(b, area);
        return 1;
    }
    uint32_t value = DeviceValue(b, brush->colour);
    for (int y = area.top; y < area.bottom; ++y) FillSpan(b, area.left, area.right, y, value);
    MarkDirty(b, area);
    return 1;
}

// The bitmap under a device context's pixel (x, y), with x and y turned into
// the bitmap's coordinates; nullptr outside the context's clip.
static Bitmap* LocatePixel(HDC handle, int* x, int* y) {
    DC* dc = FindDC(handle);
    Target target;
    if (!dc || !ResolveTarget(*dc, &target)) return nullptr;
    *x += target.originX;
    *y += target.originY;
    const Box& c = target.clip;
    if (*x < c.left || *x >= c.right || *y < c.top || *y >= c.bottom) return nullptr;
    return target.bitmap;
}

COLORREF GetPixel(HDC handle, int x, int y) {
    const Bitmap* bitmap = LocatePixel(handle, &x, &y);
    if (!bitmap) return CLR_INVALID;
    const Bitmap& b = *bitmap;
    size_t at = size_t(y) * b.width + x;
    if (b.mono) return b.pixels[at] ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return ColourFromPixel(b.pixels[at]);
}

// Returns the colour the pixel was given (black or white in a monochrome
// bitmap), CLR_INVALID outside.
COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
    Bitmap* bitmap = LocatePixel(handle, &x, &y);
    if (!bitmap) return CLR_INVALID;
    Bitmap& b = *bitmap;
    uint32_t value = DeviceValue(b, colour);
    FillSpan(b, x, x + 1, y, value);
    MarkDirty(b, Box{x, y, x + 1, y + 1});
    if (b.mono) return value ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return colour & 0x00FFFFFF;
}
