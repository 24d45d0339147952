// The monitors under the saver: the arrangement and the copies' pixels.
// See monitors.h.
#include "platform/backend/monitors.h"

#include <algorithm>
#include <cstddef>

namespace monitors {

Arrangement Arrange(const std::vector<Monitor>& list) {
    Arrangement result;
    const Monitor* primary = nullptr;
    for (const Monitor& m : list) {
        if (m.bounds.Empty()) continue;
        if (!primary || (m.primary && !primary->primary)) primary = &m;
    }
    if (!primary) return result;
    result.found = true;
    result.primary = primary->bounds;
    for (const Monitor& m : list) {
        if (&m == primary || m.bounds.Empty() || result.primary.Covers(m.bounds)) continue;
        if (std::any_of(result.others.begin(), result.others.end(),
                        [&](const platform::Box& r) { return r == m.bounds; }))
            continue;
        result.others.push_back(m.bounds);
    }
    return result;
}

namespace {

int Along(int at, int covered, int primary) {
    if (covered <= primary || covered <= 0) return at;
    return int(int64_t(at) * primary / covered);
}

}  // namespace

void PointOnPrimary(const platform::Box& covered, const platform::Box& primary, int* x, int* y) {
    *x = Along(*x, covered.Width(), primary.Width());
    *y = Along(*y, covered.Height(), primary.Height());
}

bool DesktopPointOnPrimary(const platform::Box& covered, const platform::Box& primary, int* x,
                           int* y) {
    if (!covered.Contains(*x, *y)) return false;
    *x -= covered.left;
    *y -= covered.top;
    PointOnPrimary(covered, primary, x, y);
    return true;
}

namespace {

// One run of a row over the frame: the frame where it differs from its
// desktop, else the copy's own.  In blocks of eight, which the compiler
// turns into vector code (this runs over every changed rectangle of every
// tick); the rows never overlap.
void SelectRun(const uint32_t* __restrict frame, const uint32_t* __restrict desktop,
               const uint32_t* __restrict own, uint32_t* __restrict out, int count) {
    int x = 0;
    for (; x + 8 <= count; x += 8)
        for (int i = 0; i < 8; ++i) {
            const uint32_t f = frame[x + i], o = own[x + i];
            out[x + i] = f != desktop[x + i] ? f : o;
        }
    for (; x < count; ++x) out[x] = frame[x] != desktop[x] ? frame[x] : own[x];
}

}  // namespace

void ComposeCopy(const uint32_t* frame, int frameStride, const uint32_t* frameDesktop,
                 int frameWidth, int frameHeight, const uint32_t* ownDesktop, uint32_t* out,
                 int outStride, int outWidth, int outHeight, platform::Box rect) {
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, outWidth), bottom = std::min(rect.bottom, outHeight);
    if (left >= right) return;
    // Each row in two runs: over the frame, and beyond it the copy's own
    // desktop as it is.
    const int split = std::clamp(frameWidth, left, right);
    for (int y = top; y < bottom; ++y) {
        const uint32_t* own = ownDesktop + size_t(y) * size_t(outWidth);
        uint32_t* row = out + ptrdiff_t(y) * outStride;
        int x = left;
        if (y < frameHeight) {
            SelectRun(frame + ptrdiff_t(y) * frameStride + x,
                      frameDesktop + size_t(y) * size_t(frameWidth) + x, own + x, row + x,
                      split - x);
            x = split;
        }
        std::copy(own + x, own + right, row + x);
    }
}

}  // namespace monitors
