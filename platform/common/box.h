// The platform's one rectangle type.  Rectangles inside the platform are
// plain ints so that arithmetic on them never wraps; they become the
// application's 16-bit RECT only at the public calls.  Right and bottom
// are excluded, as everywhere in the platform.
#pragma once

#include <algorithm>

namespace platform {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // True when other lies wholly inside this one.
    bool Covers(const Box& other) const {
        return left <= other.left && top <= other.top && right >= other.right &&
               bottom >= other.bottom;
    }
    bool operator==(const Box&) const = default;
};

// The common part; the empty box when there is none.
inline Box Intersect(const Box& a, const Box& b) {
    Box r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
    if (r.Empty()) return Box{};
    return r;
}

// The smallest box holding both; an empty one does not count.
inline Box Bound(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

inline Box Offset(Box b, int dx, int dy) {
    b.left += dx;
    b.right += dx;
    b.top += dy;
    b.bottom += dy;
    return b;
}

// A box of the given size with its top-left corner at (0, 0).
inline Box SizeBox(int width, int height) { return Box{0, 0, width, height}; }

}  // namespace platform
