// The rectangle helpers.  Rectangles exclude their right and bottom edges;
// one with no width or no height is empty.  Drawing is elsewhere.
#include <algorithm>

#include "platform/common/types.h"

namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
    if (!rect) return FALSE;
    *rect = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return !rect || Empty(*rect); }

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest) return FALSE;
    if (!a || !b) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

// The smallest rectangle holding both; an empty one does not count.
// Non-zero unless both are empty (dest is then emptied).
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest) return FALSE;
    bool aEmpty = !a || Empty(*a), bEmpty = !b || Empty(*b);
    if (aEmpty && bEmpty) {
        *dest = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (aEmpty) {
        *dest = *b;
    } else if (bEmpty) {
        *dest = *a;
    } else {
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                     std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left = int16_t(rect->left + dx);
    rect->right = int16_t(rect->right + dx);
    rect->top = int16_t(rect->top + dy);
    rect->bottom = int16_t(rect->bottom + dy);
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}
