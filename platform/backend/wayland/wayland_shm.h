// Shared-memory buffers for the Wayland backend: 0x00RRGGBB pixels in
// memory the compositor maps too (XRGB8888, which in the host's byte order
// is our own pixel format).
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend/backend.h"

namespace waylandshm {

// One buffer: the compositor reads it from a commit until it releases it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    int stride = 0;  // bytes a row
    bool busy = false;
    // What changed in the surface since this buffer last got its pixels.
    std::vector<platform::Box> missing;
};

// A buffer of width x height in format (a wl_shm format) with stride bytes
// a row, at out (which must stay where it is: the compositor's release
// finds it there); false, with nothing made, when no memory can be had.
bool Create(wl_shm* shm, int width, int height, int stride, uint32_t format, Buffer* out);
void Destroy(Buffer* buffer);

// Copies rect (clipped to the buffer) from pixels (stride pixels a row,
// the buffer's size) into the buffer.
void Copy(Buffer* buffer, const uint32_t* pixels, int stride, platform::Box rect);

}  // namespace waylandshm
