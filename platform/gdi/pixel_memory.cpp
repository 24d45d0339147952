// Pixel memory: mapped zero pages for large bitmaps, a short list of freed
// buffers for small ones (see pixel_memory.h).
#include "platform/gdi/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

namespace gdi::detail {

namespace {

// From this size on a buffer is mapped from the system: below it the
// allocator's own heap is quicker, and its zero pages would save little.
constexpr size_t kMapFrom = size_t(1) << 20;
// Buffers up to this size are kept for reuse when freed, at most this many
// bytes and entries in all: enough for every work bitmap of a tick (three
// of 50 x 50 pixels) and of a ball's painting, and no more, since what is
// kept counts in the process's memory.
constexpr size_t kPoolLargest = size_t(256) << 10;
constexpr size_t kPoolBytes = size_t(1) << 20;
constexpr size_t kPoolEntries = 32;
constexpr std::align_val_t kCacheLine{64};

struct Pooled {
    size_t bytes;
    void* memory;
};

struct Pool {
    std::vector<Pooled> free;
    size_t bytes = 0;
};

// Never destroyed: bitmaps may still be freed while the program exits, and
// what is kept stays reachable from here.
Pool& ThePool() {
    static Pool* pool = [] {
        auto* p = new Pool;
        p->free.reserve(kPoolEntries);
        return p;
    }();
    return *pool;
}

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

size_t PageSize() {
    static const size_t size = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? size_t(n) : size_t(4096);
    }();
    return size;
}

// Maps bytes of zero pages; *mapped is the length to unmap.
//
// No transparent huge pages are asked for.  Measured on a virtual machine
// whose host takes back free memory in huge-page blocks, touching 8 MiB
// for the first time after a pause took 19 to 45 ms in huge pages against
// 6 to 13 ms in small ones (1.2 against 6.5 ms straight after another
// run): a saver starts after a pause, and its first frame would wait.
void* MapZeroed(size_t bytes, size_t* mapped) {
    size_t length = RoundUp(bytes, PageSize());
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    *mapped = length;
    return p;
}

void* TakePooled(size_t bytes) {
    Pool& pool = ThePool();
    for (size_t i = pool.free.size(); i-- > 0;) {
        if (pool.free[i].bytes != bytes) continue;
        void* memory = pool.free[i].memory;
        pool.free[i] = pool.free.back();
        pool.free.pop_back();
        pool.bytes -= bytes;
        return memory;
    }
    return nullptr;
}

void GiveBack(void* memory, size_t bytes) {
    Pool& pool = ThePool();
    if (bytes <= kPoolLargest) {
        // Room is made by dropping the oldest entries first.
        while (!pool.free.empty() &&
               (pool.free.size() >= kPoolEntries || pool.bytes + bytes > kPoolBytes)) {
            ::operator delete(pool.free.front().memory, kCacheLine);
            pool.bytes -= pool.free.front().bytes;
            pool.free.erase(pool.free.begin());
        }
        pool.free.push_back(Pooled{bytes, memory});
        pool.bytes += bytes;
        return;
    }
    ::operator delete(memory, kCacheLine);
}

}  // namespace

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this == &other) return *this;
    Free();
    data_ = other.data_;
    count_ = other.count_;
    mapped_ = other.mapped_;
    zeroed_ = other.zeroed_;
    borrowed_ = other.borrowed_;
    other.data_ = nullptr;
    other.count_ = other.mapped_ = 0;
    other.zeroed_ = other.borrowed_ = false;
    return *this;
}

bool PixelBuffer::Allocate(size_t count) {
    Free();
    if (count == 0) {
        zeroed_ = true;
        return true;
    }
    if (count > SIZE_MAX / sizeof(uint32_t)) return false;
    size_t bytes = count * sizeof(uint32_t);
    if (bytes >= kMapFrom) {
        size_t mapped = 0;
        void* p = MapZeroed(bytes, &mapped);
        if (!p) return false;
        data_ = static_cast<uint32_t*>(p);
        mapped_ = mapped;
        zeroed_ = true;
    } else {
        void* p = TakePooled(bytes);
        if (!p) p = ::operator new(bytes, kCacheLine, std::nothrow);
        if (!p) return false;
        data_ = static_cast<uint32_t*>(p);
        zeroed_ = false;
    }
    count_ = count;
    return true;
}

void PixelBuffer::Borrow(uint32_t* data, size_t count) {
    Free();
    data_ = data;
    count_ = data ? count : 0;
    borrowed_ = data != nullptr;
}

void PixelBuffer::Free() {
    if (data_ && !borrowed_) {
        if (mapped_)
            munmap(data_, mapped_);
        else
            GiveBack(data_, count_ * sizeof(uint32_t));
    }
    data_ = nullptr;
    count_ = mapped_ = 0;
    zeroed_ = borrowed_ = false;
}

PixelPoolFigures PixelPoolNow() {
    const Pool& pool = ThePool();
    return PixelPoolFigures{pool.free.size(), pool.bytes};
}

}  // namespace gdi::detail
