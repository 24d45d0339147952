// Handle tables: every platform object (window, device context, bitmap,
// pen, brush, font) lives in a fixed-capacity table and is known to the
// application only by a small integer handle: a type tag, a generation count
// and a slot index.  A stale handle (its slot freed or reused) or one of the
// wrong type is refused by Get(), never dereferenced.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

// Handle value layout: bits 0-15 slot index + 1, bits 16-23 generation,
// bits 24-31 type tag.  0 is never a valid handle.
template <typename T, uint8_t Tag, size_t Capacity = 16384>
class HandleTable {
    static_assert(Capacity < 65535, "slot index must fit 16 bits");

public:
    // Stores the object and returns its handle value; 0 when the table is full
    // (reported once, loudly: it means a leak).
    uintptr_t Add(std::unique_ptr<T> object) {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else if (slots_.size() < Capacity) {
            slot = slots_.size();
            slots_.emplace_back();
        } else {
            if (!reportedFull_) {
                std::fprintf(stderr, "platform: handle table %u full (%zu objects)\n",
                             unsigned(Tag), Capacity);
                reportedFull_ = true;
            }
            return 0;
        }
        Slot& s = slots_[slot];
        s.object = std::move(object);
        ++live_;
        return Encode(slot, s.generation);
    }

    // The object of a live handle of this table, or nullptr.
    T* Get(uintptr_t handle) const {
        size_t slot;
        if (!Decode(handle, &slot)) return nullptr;
        return slots_[slot].object.get();
    }

    // Frees the object; false for a stale or foreign handle.
    bool Remove(uintptr_t handle) {
        size_t slot;
        if (!Decode(handle, &slot) || !slots_[slot].object) return false;
        Slot& s = slots_[slot];
        s.object.reset();
        s.generation = uint8_t(s.generation + 1);
        free_.push_back(slot);
        --live_;
        return true;
    }

    // Calls f(handle, object) for every live object.
    template <typename F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].object) f(Encode(i, slots_[i].generation), *slots_[i].object);
    }

    static bool IsOfType(uintptr_t handle) { return handle != 0 && (handle >> 24) == Tag; }

    int Live() const { return live_; }

    void Clear() {
        slots_.clear();
        free_.clear();
        live_ = 0;
    }

private:
    struct Slot {
        std::unique_ptr<T> object;
        uint8_t generation = 1;
    };

    static uintptr_t Encode(size_t slot, uint8_t generation) {
        return (uintptr_t(Tag) << 24) | (uintptr_t(generation) << 16) | uintptr_t(slot + 1);
    }
    bool Decode(uintptr_t handle, size_t* slot) const {
        if (!IsOfType(handle)) return false;
        size_t index = (handle & 0xFFFF);
        if (index == 0 || index > slots_.size()) return false;
        index -= 1;
        const Slot& s = slots_[index];
        if (!s.object || s.generation != uint8_t((handle >> 16) & 0xFF)) return false;
        *slot = index;
        return true;
    }

    std::vector<Slot> slots_;
    std::vector<size_t> free_;
    int live_ = 0;
    bool reportedFull_ = false;
};

// Handle type tags, one per table.
enum HandleTag : uint8_t {
    kTagWindow = 0x11,
    kTagDC = 0x21,
    kTagBitmap = 0x22,
    kTagPen = 0x23,
    kTagBrush = 0x24,
    kTagFont = 0x25,
    kTagInstance = 0x31,
    kTagIcon = 0x32,
    kTagCursor = 0x33,
    kTagMenu = 0x34,
};

template <typename H>
inline H ToHandle(uintptr_t value) {
    return reinterpret_cast<H>(value);
}
template <typename H>
inline uintptr_t FromHandle(H handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

}  // namespace platform
