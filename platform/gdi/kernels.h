// The raster engine's inner loops over one row of 32-bit pixels (colour or
// monochrome): fills and the three raster operations, same-format and
// converting.  They are built twice, for AVX2 and for any x86-64 (chosen
// when the program loads), with the compiler's vector extensions, so that
// they run eight pixels at a time whatever the optimisation level.
// Callers clip first; n may be 0; a source row never overlaps its
// destination row.
#pragma once

#include <cstdint>
#include <cstring>

namespace gdi::detail::kernels {

enum class Rop { Copy, And, Or };

void Fill(uint32_t* d, int n, uint32_t v);

// d = d op v for a constant v (d = v is Fill).
void And(uint32_t* d, int n, uint32_t v);
void Or(uint32_t* d, int n, uint32_t v);

// d = d op s, same format (d = s is memcpy).
void And(uint32_t* d, const uint32_t* s, int n);
void Or(uint32_t* d, const uint32_t* s, int n);

// Monochrome d = d op (s == key ? all ones : 0), from colour s.
void ColourToMono(Rop rop, uint32_t* d, const uint32_t* s, int n, uint32_t key);
// Colour d = d op (s ? one : zero), from monochrome s; diff is one ^ zero.
void MonoToColour(Rop rop, uint32_t* d, const uint32_t* s, int n, uint32_t zero, uint32_t diff);

template <Rop R>
inline void Constant(uint32_t* d, int n, uint32_t v) {
    if (n <= 0) return;
    if constexpr (R == Rop::Copy) Fill(d, n, v);
    if constexpr (R == Rop::And) And(d, n, v);
    if constexpr (R == Rop::Or) Or(d, n, v);
}
template <Rop R>
inline void Raw(uint32_t* d, const uint32_t* s, int n) {
    if (n <= 0) return;
    if constexpr (R == Rop::Copy) std::memcpy(d, s, size_t(n) * sizeof(uint32_t));
    if constexpr (R == Rop::And) And(d, s, n);
    if constexpr (R == Rop::Or) Or(d, s, n);
}

}  // namespace gdi::detail::kernels
