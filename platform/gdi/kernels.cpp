// The row kernels of kernels.h.  Each is a plain loop over 32-byte vectors
// (one AVX2 register; two SSE registers in the build for older processors)
// with a scalar tail.  The vectors never cross a function boundary, so the
// ABI note GCC gives for them does not apply.
#include "platform/gdi/kernels.h"

#pragma GCC diagnostic ignored "-Wpsabi"

// Function multi-versioning needs ifunc support; sanitizer builds get the
// plain version.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVORA_NO_CLONES
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELVORA_NO_CLONES
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KELVORA_NO_CLONES)
#define KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KERNEL
#endif

namespace gdi::detail::kernels {

namespace {

typedef uint32_t U32x8 __attribute__((vector_size(32), aligned(4), may_alias));

template <Rop R, typename V>
inline __attribute__((always_inline)) V Apply(V d, V s) {
    if constexpr (R == Rop::Copy)
        return s;
    else if constexpr (R == Rop::And)
        return d & s;
    else
        return d | s;
}

// d[i] = d[i] op f(i): f gives eight pixels as a vector, or one as a scalar.
// The source never overlaps d (the callers copy first when it would).
template <Rop R, typename Vec, typename One>
inline __attribute__((always_inline)) void Loop(uint32_t* d, int n, Vec vec, One one) {
    int i = 0;
    // Four vectors a turn keep the loop's own counting off the critical path.
    for (; i + 32 <= n; i += 32) {
        U32x8* p = reinterpret_cast<U32x8*>(d + i);
        U32x8 a = vec(i), b = vec(i + 8), c = vec(i + 16), e = vec(i + 24);
        p[0] = Apply<R>(p[0], a);
        p[1] = Apply<R>(p[1], b);
        p[2] = Apply<R>(p[2], c);
        p[3] = Apply<R>(p[3], e);
    }
    for (; i + 8 <= n; i += 8) {
        U32x8* p = reinterpret_cast<U32x8*>(d + i);
        *p = Apply<R>(*p, vec(i));
    }
    if (i == n) return;
    if (n >= 8) {
        // The last pixels as one vector ending at n, overlapping pixels done
        // already: copy, AND and OR give the same when applied twice.
        U32x8* p = reinterpret_cast<U32x8*>(d + n - 8);
        *p = Apply<R>(*p, vec(n - 8));
        return;
    }
    for (; i < n; ++i) d[i] = Apply<R>(d[i], one(i));
}

template <Rop R>
inline __attribute__((always_inline)) void ConstantRow(uint32_t* d, int n, uint32_t v) {
    const U32x8 vv = U32x8{} + v;
    Loop<R>(d, n, [&](int) { return vv; }, [&](int) { return v; });
}

template <Rop R>
inline __attribute__((always_inline)) void RawRow(uint32_t* d, const uint32_t* s, int n) {
    Loop<R>(
        d, n, [&](int i) { return *reinterpret_cast<const U32x8*>(s + i); },
        [&](int i) { return s[i]; });
}

template <Rop R>
inline __attribute__((always_inline)) void ToMono(uint32_t* d, const uint32_t* s, int n,
                                                  uint32_t key) {
    const U32x8 k = U32x8{} + key;
    Loop<R>(
        d, n, [&](int i) { return U32x8(*reinterpret_cast<const U32x8*>(s + i) == k); },
        [&](int i) { return s[i] == key ? 0xFFFFFFFFu : 0u; });
}

template <Rop R>
inline __attribute__((always_inline)) void ToColour(uint32_t* d, const uint32_t* s, int n,
                                                    uint32_t zero, uint32_t diff) {
    const U32x8 z = U32x8{} + zero, df = U32x8{} + diff;
    Loop<R>(
        d, n, [&](int i) { return z ^ (df & *reinterpret_cast<const U32x8*>(s + i)); },
        [&](int i) { return zero ^ (diff & s[i]); });
}

}  // namespace

KERNEL void Fill(uint32_t* d, int n, uint32_t v) { ConstantRow<Rop::Copy>(d, n, v); }
KERNEL void And(uint32_t* d, int n, uint32_t v) { ConstantRow<Rop::And>(d, n, v); }
KERNEL void Or(uint32_t* d, int n, uint32_t v) { ConstantRow<Rop::Or>(d, n, v); }
KERNEL void And(uint32_t* d, const uint32_t* s, int n) { RawRow<Rop::And>(d, s, n); }
KERNEL void Or(uint32_t* d, const uint32_t* s, int n) { RawRow<Rop::Or>(d, s, n); }

KERNEL void ColourToMono(Rop rop, uint32_t* d, const uint32_t* s, int n, uint32_t key) {
    switch (rop) {
        case Rop::Copy: ToMono<Rop::Copy>(d, s, n, key); break;
        case Rop::And: ToMono<Rop::And>(d, s, n, key); break;
        case Rop::Or: ToMono<Rop::Or>(d, s, n, key); break;
    }
}

KERNEL void MonoToColour(Rop rop, uint32_t* d, const uint32_t* s, int n, uint32_t zero,
                         uint32_t diff) {
    switch (rop) {
        case Rop::Copy: ToColour<Rop::Copy>(d, s, n, zero, diff); break;
        case Rop::And: ToColour<Rop::And>(d, s, n, zero, diff); break;
        case Rop::Or: ToColour<Rop::Or>(d, s, n, zero, diff); break;
    }
}

}  // namespace gdi::detail::kernels
