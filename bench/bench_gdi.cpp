// Benchmarks of the raster engine's per-tick work: the blits of the
// dropping-ball sprite against a plain memcpy of the same pixels, the
// numeral font made and dropped every tick, ellipses of a ball and its
// rings, and the numeral's text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi_seam.h"
#include "platform/platform.h"

namespace {

constexpr int kSprite = 50;

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    Surface(int w, int h, bool mono) {
        dc = CreateCompatibleDC(0);
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(0, w, h);
        previous = SelectObject(dc, bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(dc, x, y, (x - 25) * (x - 25) + (y - 25) * (y - 25) < 500
                                       ? RGB(255, 255, 0)
                                       : RGB(0, 0, 0));
    }
    ~Surface() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void BM_Memcpy50x50(benchmark::State& state) {
    std::vector<uint32_t> a(kSprite * kSprite, 0x123456), b(kSprite * kSprite);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy50x50);

// dstMono / srcMono pick the conversion; rop the operation.
void Blit(benchmark::State& state, bool dstMono, bool srcMono, DWORD rop) {
    Surface dst(kSprite, kSprite, dstMono), src(kSprite, kSprite, srcMono);
    SetBkColor(src.dc, RGB(0, 0, 0));  // the colour key, as the sprite code sets it
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kSprite, kSprite, src.dc, 0, 0, rop);
        benchmark::ClobberMemory();
    }
}
void BM_BlitMaskColourToMono(benchmark::State& s) { Blit(s, true, false, SRCCOPY); }
void BM_BlitColourCopy(benchmark::State& s) { Blit(s, false, false, SRCCOPY); }
void BM_BlitMonoToColourAnd(benchmark::State& s) { Blit(s, false, true, SRCAND); }
void BM_BlitColourPaint(benchmark::State& s) { Blit(s, false, false, SRCPAINT); }
BENCHMARK(BM_BlitMaskColourToMono);
BENCHMARK(BM_BlitColourCopy);
BENCHMARK(BM_BlitMonoToColourAnd);
BENCHMARK(BM_BlitColourPaint);

void BM_NumeralFontCreateSelectDelete(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(0);
    // The first request fills the caches; the loop measures what every
    // later tick costs.
    DeleteObject(CreateFont(-25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold"));
    for (auto _ : state) {
        HFONT f = CreateFont(-25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
        HGDIOBJ old = SelectObject(dc, f);
        SelectObject(dc, old);
        DeleteObject(f);
        benchmark::DoNotOptimize(f);
    }
    DeleteDC(dc);
}
BENCHMARK(BM_NumeralFontCreateSelectDelete);

void BM_Ellipse150(benchmark::State& state) {
    Surface s(160, 160, false);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    HGDIOBJ old = SelectObject(s.dc, brush);
    for (auto _ : state) {
        Ellipse(s.dc, 5, 5, 155, 155);
        benchmark::ClobberMemory();
    }
    SelectObject(s.dc, old);
    DeleteObject(brush);
}
BENCHMARK(BM_Ellipse150);

// A 150-pixel ball with its 25 rings and the ball's own ellipse, as the
// ball painting draws them.
void BM_BallWithRings150(benchmark::State& state) {
    Surface s(160, 160, false);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    HGDIOBJ old = SelectObject(s.dc, brush);
    const int c = 80;
    for (auto _ : state) {
        for (int k = 0; k * 3 < 75; ++k) {
            int r = k * 3 + 1;
            Ellipse(s.dc, c - r, c - r, c + r, c + r);
        }
        Ellipse(s.dc, 5, 5, 155, 155);
        benchmark::ClobberMemory();
    }
    SelectObject(s.dc, old);
    DeleteObject(brush);
}
BENCHMARK(BM_BallWithRings150);

void BM_NumeralTextOut(benchmark::State& state) {
    Surface s(60, 60, false);
    HFONT f = CreateFont(-25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
    HGDIOBJ old = SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    for (auto _ : state) {
        DWORD e = GetTextExtent(s.dc, "47", 2);
        TextOut(s.dc, 25 - LOWORD(e) / 2, 25 - HIWORD(e) / 2, "47", 2);
        benchmark::ClobberMemory();
    }
    SelectObject(s.dc, old);
    DeleteObject(f);
}
BENCHMARK(BM_NumeralTextOut);

}  // namespace

BENCHMARK_MAIN();
