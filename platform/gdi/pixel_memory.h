// Where bitmaps keep their pixels.  Two kinds of request dominate: screen-
// sized bitmaps made once (a window's backing, the desktop picture) and
// sprite-sized work bitmaps made and deleted several times every tick.
//
// Large buffers are mapped straight from the system: their pages are zero
// and cost nothing until touched, so a screen-sized bitmap is not cleared
// once by us and then again by its first fill, and its memory goes back to
// the system when it is freed.  Small buffers come from a short list of
// buffers freed before, kept by size, so that a tick that makes and deletes
// the same bitmaps reuses the same memory; they are not cleared, and the
// caller says whether they must be (Zeroed()).
//
// Like the rest of the raster engine this runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi::detail {

class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { Free(); }
    PixelBuffer(PixelBuffer&& other) noexcept { *this = static_cast<PixelBuffer&&>(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Room for count pixels, starting on a cache line; any earlier buffer is
    // given up.  False when memory runs out (the buffer is then empty).
    bool Allocate(size_t count);
    // Uses count pixels of memory that someone else owns and keeps alive
    // for as long as this buffer (a display's frame); it is never freed
    // or reused from here, and its contents count as unknown.
    void Borrow(uint32_t* data, size_t count);
    // True when every pixel is known to be 0 (fresh pages from the system).
    bool Zeroed() const { return zeroed_; }
    bool Borrowed() const { return borrowed_; }

    uint32_t* data() { return data_; }
    const uint32_t* data() const { return data_; }
    size_t size() const { return count_; }
    uint32_t& operator[](size_t i) { return data_[i]; }
    const uint32_t& operator[](size_t i) const { return data_[i]; }

private:
    void Free();

    uint32_t* data_ = nullptr;
    size_t count_ = 0;
    size_t mapped_ = 0;  // bytes mapped from the system; 0 for pooled memory
    bool zeroed_ = false;
    bool borrowed_ = false;
};

// What the small-buffer list holds now (tests and diagnostics).
struct PixelPoolFigures {
    size_t buffers = 0;
    size_t bytes = 0;
};
PixelPoolFigures PixelPoolNow();

}  // namespace gdi::detail
