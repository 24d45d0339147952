// Shared-memory buffers.  See wayland_shm.h.
#include "platform/backend/wayland/wayland_shm.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace waylandshm {
namespace {

// Makes pixel buffers from anonymous memory files that both this process and the compositor map,
// so frames need not travel through the socket. Create builds a buffer, Copy fills parts of it,
// and Destroy gives back buffer and mapping. The listener Create registers carries the Buffer's
// address, through which a release clears busy.
void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {Released};

}  // namespace

// A live buffer must go through Destroy first: the reset here drops its pointers without freeing
// them.
bool Create(wl_shm* shm, int width, int height, int stride, uint32_t format, Buffer* out) {
    *out = Buffer{};
    if (!shm || width <= 0 || height <= 0 || stride < width * 4) return false;
    const size_t bytes = size_t(stride) * size_t(height);
    const int fd = memfd_create("kelvora-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The buffer keeps the pool's storage alive and the mapping outlasts the descriptor, so both
    // handles can go.
    wl_shm_pool_destroy(pool);
    close(fd);
    if (!buffer) {
        munmap(memory, bytes);
        return false;
    }
    out->buffer = buffer;
    wl_buffer_add_listener(buffer, &kBufferListener, out);
    out->pixels = static_cast<uint32_t*>(memory);
    out->bytes = bytes;
    out->width = width;
    out->height = height;
    out->stride = stride;
    return true;
}

void Destroy(Buffer* b) {
    if (b->buffer) wl_buffer_destroy(b->buffer);
    if (b->pixels) munmap(b->pixels, b->bytes);
    *b = Buffer{};
}

void Copy(Buffer* b, const uint32_t* pixels, int stride, platform::Box r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, b->width);
    r.bottom = std::min(r.bottom, b->height);
    if (r.left >= r.right || r.top >= r.bottom || !b->pixels || !pixels) return;
    // Clipped, columns -5 to 10 become 0 to 10: 40 bytes a row.
    const size_t row = size_t(r.right - r.left) * sizeof(uint32_t);
    // The buffer's stride counts bytes, the source's counts pixels, so only the former is divided
    // by 4.
    for (int y = r.top; y < r.bottom; ++y)
        memcpy(b->pixels + size_t(y) * size_t(b->stride / 4) + size_t(r.left),
               pixels + size_t(y) * size_t(stride) + size_t(r.left), row);
}

}  // namespace waylandshm

