// The copies of the saver on the other monitors: composing a copy's pixels
// from the frame, the primary monitor's desktop and the copy's own, for a
// dropping ball's changed rectangle (every 10 ms tick) and for a whole
// 1920 x 1080 monitor (a frame that changes everywhere, as a clear does).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/backend/monitors.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Pictures {
    std::vector<uint32_t> frame, desktop, own, out;
    Pictures()
        : frame(size_t(kWidth) * kHeight), desktop(frame.size()), own(frame.size()),
          out(frame.size()) {
        for (size_t i = 0; i < frame.size(); ++i) {
            desktop[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
            own[i] = ~desktop[i] & 0xFFFFFF;
            // A ball every few pixels: the select goes both ways.
            frame[i] = (i % 7 < 3) ? 0xFF00FF : desktop[i];
        }
    }
};

void Compose(benchmark::State& state, platform::Box rect) {
    Pictures p;
    for (auto _ : state) {
        monitors::ComposeCopy(p.frame.data(), kWidth, p.desktop.data(), kWidth, kHeight,
                              p.own.data(), p.out.data(), kWidth, kWidth, kHeight, rect);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rect.right - rect.left) *
                            (rect.bottom - rect.top));
}

void BM_ComposeCopyDroppingBall(benchmark::State& state) {
    // A 50-pixel ball that fell a few pixels: its old and new squares.
    Compose(state, platform::Box{700, 300, 751, 357});
}
BENCHMARK(BM_ComposeCopyDroppingBall);

void BM_ComposeCopyWholeMonitor(benchmark::State& state) {
    Compose(state, platform::Box{0, 0, kWidth, kHeight});
}
BENCHMARK(BM_ComposeCopyWholeMonitor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
