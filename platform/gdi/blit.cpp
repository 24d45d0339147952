// BitBlt: SRCCOPY, SRCAND and SRCPAINT between colour and monochrome
// bitmaps, with the conversions through the background and text colours,
// clipping to the destination and black outside the source.  Every other
// drawing call lives in shapes.cpp and text.cpp.
//
// Each destination row is split into the part that reads inside the source
// and the parts that read outside it (a constant); each part is one call of
// a row kernel (kernels.h).  When source and destination rows follow each
// other without a gap (whole-width blits, as between the sprite bitmaps),
// the whole rectangle is one call.
#include <cstring>
#include <optional>

#include "platform/common/report_once.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/kernels.h"

using namespace gdi;
using namespace gdi::detail;
using kernels::Rop;

namespace {

uint32_t* RowOf(Bitmap& b, int y) { return b.pixels.data() + size_t(y) * b.width; }

// How a row of source pixels becomes destination pixels.
enum class Convert { None, ColourToMono, MonoToColour };

struct Conversion {
    Convert kind = Convert::None;
    uint32_t key = 0;              // colour to mono: the source DC's background
    uint32_t zero = 0, diff = 0;   // mono to colour: text colour; background ^ text
    uint32_t Of(uint32_t v) const {
        switch (kind) {
            case Convert::ColourToMono: return v == key ? kMonoOne : 0;
            case Convert::MonoToColour: return zero ^ (diff & v);
            default: return v;
        }
    }
    template <Rop R>
    void Span(uint32_t* d, const uint32_t* s, int n) const {
        if (n <= 0) return;
        switch (kind) {
            case Convert::ColourToMono: kernels::ColourToMono(R, d, s, n, key); break;
            case Convert::MonoToColour: kernels::MonoToColour(R, d, s, n, zero, diff); break;
            default: kernels::Raw<R>(d, s, n); break;
        }
    }
};

// Writes the clipped destination box c; the source pixel of destination
// (X, Y) is (X + offX, Y + offY).
template <Rop R>
void Blit(Bitmap& dst, Bitmap& src, const Box& c, int offX, int offY, const Conversion& conv) {
    const uint32_t outside = conv.Of(0);
    const int inL = std::clamp(-offX, c.left, c.right);
    const int inR = std::clamp(src.width - offX, inL, c.right);
    const bool rowsInside = c.top + offY >= 0 && c.bottom + offY <= src.height;
    if (rowsInside && inL == c.left && inR == c.right && c.left == 0 && c.right == dst.width &&
        offX == 0 && src.width == dst.width) {
        conv.Span<R>(RowOf(dst, c.top), RowOf(src, c.top + offY), c.Width() * c.Height());
        return;
    }
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* d = RowOf(dst, y);
        int sy = y + offY;
        if (sy < 0 || sy >= src.height) {
            kernels::Constant<R>(d + c.left, c.Width(), outside);
            continue;
        }
        kernels::Constant<R>(d + c.left, inL - c.left, outside);
        conv.Span<R>(d + inL, RowOf(src, sy) + inL + offX, inR - inL);
        kernels::Constant<R>(d + inR, c.right - inR, outside);
    }
}

// A copy of the source pixels that box c of the destination reads (black
// outside the source), so that a blit within one bitmap reads every pixel
// before any is written.  False when there is no memory for it.
bool CopyRegion(Bitmap& src, const Box& c, int offX, int offY, Bitmap* copy) {
    copy->width = c.Width();
    copy->height = c.Height();
    copy->mono = src.mono;
    if (!copy->pixels.Allocate(size_t(copy->width) * copy->height)) return false;
    if (!copy->pixels.Zeroed())
        std::memset(copy->pixels.data(), 0, copy->pixels.size() * sizeof(uint32_t));
    Box from = Intersect(Box{c.left + offX, c.top + offY, c.right + offX, c.bottom + offY},
                         Box{0, 0, src.width, src.height});
    for (int y = from.top; y < from.bottom; ++y)
        std::memcpy(RowOf(*copy, y - c.top - offY) + (from.left - c.left - offX),
                    RowOf(src, y) + from.left, size_t(from.Width()) * sizeof(uint32_t));
    return true;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop) {
    Rop r;
    switch (rop) {
        case SRCCOPY: r = Rop::Copy; break;
        case SRCAND: r = Rop::And; break;
        case SRCPAINT: r = Rop::Or; break;
        default:
            platform::ReportOnce("gdi:rop",
                                 "gdi: BitBlt: raster operations other than SRCCOPY, SRCAND "
                                 "and SRCPAINT are not supported");
            return FALSE;
    }
    DC* d = FindDC(dest);
    DC* s = FindDC(source);
    Target dt, st;
    // The destination's pending pixels are supplied below, once it is known
    // whether this blit leaves any of them; the source's are needed now
    // (and when the source is the destination, that supplies both).  A
    // source only read keeps its memory's zeros.
    if (!d || !s || !ResolveTarget(*d, &dt, false) || !ResolveTarget(*s, &st, false)) return FALSE;
    RunPendingFill(*st.bitmap);
    Box want{x + dt.originX, y + dt.originY, x + dt.originX + width, y + dt.originY + height};
    Box c = Intersect(want, dt.clip);
    if (dt.bitmap->pendingFill) {
        if (r == Rop::Copy && width > 0 && height > 0 &&
            c.Covers(Box{0, 0, dt.bitmap->width, dt.bitmap->height}))
            dt.bitmap->pendingFill = nullptr;
        else
            RunPendingFill(*dt.bitmap);
    }
    if (width <= 0 || height <= 0 || c.Empty()) return TRUE;
    dt.bitmap->zeroed = false;
    int offX = sx + st.originX - want.left;
    int offY = sy + st.originY - want.top;

    Bitmap* src = st.bitmap;
    Conversion conv;
    if (dt.bitmap->mono && !src->mono) {
        conv.kind = Convert::ColourToMono;
        conv.key = PixelFromColour(s->bkColour);
    } else if (!dt.bitmap->mono && src->mono) {
        conv.kind = Convert::MonoToColour;
        conv.zero = PixelFromColour(d->textColour);
        conv.diff = PixelFromColour(d->bkColour) ^ conv.zero;
    }
    std::optional<Bitmap> copy;
    if (src == dt.bitmap) {
        copy.emplace();
        if (!CopyRegion(*src, c, offX, offY, &*copy)) return FALSE;
        src = &*copy;
        offX = -c.left;
        offY = -c.top;
    }
    switch (r) {
        case Rop::Copy: Blit<Rop::Copy>(*dt.bitmap, *src, c, offX, offY, conv); break;
        case Rop::And: Blit<Rop::And>(*dt.bitmap, *src, c, offX, offY, conv); break;
        case Rop::Or: Blit<Rop::Or>(*dt.bitmap, *src, c, offX, offY, conv); break;
    }
    MarkDirty(*dt.bitmap, c);
    return TRUE;
}
