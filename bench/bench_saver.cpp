// Per-tick work of the saver on the headless screen: painting one large ball
// with its rings, one tick of a falling ball, one simulated draw on a large
// screen, and one dropping tick end to end (the timer through the message
// loop, the drawing, composing and presenting).  Whole-process figures come
// from a real run (bench/measure_saver.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/harness.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "saver/ball_table.h"
#include "saver/demoraliser.h"
#include "saver/drop.h"
#include "saver/paint.h"
#include "saver/place.h"
#include "saver/saver_window.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

// A saver window on a headless screen of the given size, with the given keys.
void StartSaver(int width, int height, std::initializer_list<std::pair<const char*, const char*>> keys) {
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = "/tmp/kelvora-bench-XXXXXX";
        dir = mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    std::filesystem::remove_all(dir + "/kelvora");
    headless::Install(width, height);
    ResetModuleForTests();
    LoadString(InstanceHandle, 1007, SectionName, sizeof SectionName);
    for (const auto& k : keys) WritePrivateProfileString(SectionName, k.first, k.second, "control.ini");
    CreateSaverWindow(InstanceHandle, 0);
    headless::RunFor(0);
}

void StopSaver() {
    DestroyWindow(SaverWindow);
    headless::RunFor(0);
}

void BM_PaintBallWithRings150(benchmark::State& state) {
    StartSaver(1920, 1080, {{"Dropper", "0"}, {"BallSize", "2"}});
    HDC dc = GetDC(SaverWindow);
    HFONT font = CreateNumeralFont(Settings.BallPixels);
    HGDIOBJ old = SelectObject(dc, font);
    Ball* ball = &BallTable[0][0];
    ball->Number = 47;
    for (auto _ : state) PaintBall(dc, ball, TRUE);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(SaverWindow, dc);
    StopSaver();
}
BENCHMARK(BM_PaintBallWithRings150)->Unit(benchmark::kMicrosecond);

void BM_PlaceNextBallTick150(benchmark::State& state) {
    StartSaver(1920, 1080, {{"Dropper", "0"}, {"BallSize", "2"}});
    for (auto _ : state) PlaceNextBall(SaverWindow);
    StopSaver();
}
BENCHMARK(BM_PlaceNextBallTick150)->Unit(benchmark::kMicrosecond);

void BM_DropNextBallTick(benchmark::State& state) {
    StartSaver(1920, 1080, {{"Lines", "5"}, {"Balls", "10"}});
    for (auto _ : state) benchmark::DoNotOptimize(DropNextBall(SaverWindow));
    StopSaver();
}
BENCHMARK(BM_DropNextBallTick)->Unit(benchmark::kMicrosecond);

// One tick of the dropping state as the program runs it: the timer message
// through the loop, the ball's move, and what changed composed and presented
// to the headless screen.  A drop that comes to its end starts again.
void BM_DroppingTickEndToEnd(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto start = [&] {
        StartSaver(width, height, {{"Dropper", "1"}, {"Clear", "1"}});
        headless::TakePresentedRects();
    };
    start();
    for (auto _ : state) {
        headless::RunFor(10);
        if (SaverState != Dropping) {
            state.PauseTiming();
            StopSaver();
            start();
            state.ResumeTiming();
        }
    }
    headless::TakePresentedRects();
    StopSaver();
}
BENCHMARK(BM_DroppingTickEndToEnd)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

void BM_TotaliseNextDraw1920(benchmark::State& state) {
    StartSaver(1920, 1080, {{"Dropper", "0"}, {"Totaliser", "1"}, {"DisplayDraw", "1"}});
    HDC dc = GetDC(SaverWindow);
    ShowAllLines(dc);
    ReleaseDC(SaverWindow, dc);
    SaverState = Totalising;
    for (auto _ : state) {
        TotaliseNextDraw(SaverWindow);
        SaverState = Totalising;  // a jackpot would change the state; keep drawing
    }
    StopSaver();
}
BENCHMARK(BM_TotaliseNextDraw1920)->Unit(benchmark::kMicrosecond);

void BM_FlashWinningLine1920(benchmark::State& state) {
    StartSaver(1920, 1080, {{"Dropper", "0"}, {"Totaliser", "1"}, {"Lines", "5"}, {"Balls", "10"}});
    SaverState = JackpotFlash;
    WinningLine = 2;
    for (auto _ : state) FlashWinningLine(SaverWindow);
    StopSaver();
}
BENCHMARK(BM_FlashWinningLine1920)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
