// The monitors under the saver: the arrangement and the copies' pixels.
// See monitors.h.
#include "platform/backend/monitors.h"

#include <algorithm>
#include <cstddef>

namespace monitors {
namespace {

bool HasArea(const backend::Rect& r) { return r.right > r.left && r.bottom > r.top; }

bool Inside(const backend::Rect& inner, const backend::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Same(const backend::Rect& a, const backend::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

Arrangement Arrange(const std::vector<Monitor>& list) {
    Arrangement result;
    const Monitor* primary = nullptr;
    for (const Monitor& m : list) {
        if (!HasArea(m.bounds)) continue;
        if (!primary || (m.primary && !primary->primary)) primary = &m;
    }
    if (!primary) return result;
    result.found = true;
    result.primary = primary->bounds;
    for (const Monitor& m : list) {
        if (&m == primary || !HasArea(m.bounds) || Inside(m.bounds, result.primary)) continue;
        if (std::any_of(result.others.begin(), result.others.end(),
                        [&](const backend::Rect& r) { return Same(r, m.bounds); }))
            continue;
        result.others.push_back(m.bounds);
    }
    return result;
}

void ComposeCopy(const uint32_t* frame, int frameStride, const uint32_t* frameDesktop,
                 int frameWidth, int frameHeight, const uint32_t* ownDesktop, uint32_t* out,
                 int outStride, int outWidth, int outHeight, backend::Rect rect) {
    int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    int right = std::min(rect.right, outWidth), bottom = std::min(rect.bottom, outHeight);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint32_t own = ownDesktop[size_t(y) * outWidth + x];
            uint32_t shown = own;
            if (x < frameWidth && y < frameHeight) {
                uint32_t f = frame[ptrdiff_t(y) * frameStride + x];
                if (f != frameDesktop[size_t(y) * frameWidth + x]) shown = f;
            }
            out[ptrdiff_t(y) * outStride + x] = shown;
        }
}

}  // namespace monitors
