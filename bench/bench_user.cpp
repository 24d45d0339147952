// The window layer's per-tick costs on the headless screen: one timer tick
// through the message loop, composing and presenting a ball-sized change
// and a whole-screen change, with and without a captioned window owned by
// the full-screen one over it, routing one mouse move.  The drawing itself is
// the raster engine's and is measured by its own benchmark.
#include <benchmark/benchmark.h>

#include "platform/testing/harness.h"
#include "platform/platform.h"
#include "platform/user/user_seam.h"

namespace {

LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER || message == WM_MOUSEMOVE || message == WM_SETCURSOR) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

// A full-screen window, painted once, as the saver's.
HWND FullScreenWindow(int width, int height) {
    headless::Install(width, height);
    WNDCLASS wc = {};
    wc.lpfnWndProc = QuietProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "bench";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(WS_EX_TOPMOST, "bench", "", WS_POPUP | WS_VISIBLE, 0, 0, width,
                            height, nullptr, nullptr, nullptr, nullptr);
    headless::RunFor(0);
    headless::TakePresentedRects();
    return w;
}

void BM_TimerTick(benchmark::State& state) {
    HWND w = FullScreenWindow(640, 480);
    SetTimer(w, 1, 10, nullptr);
    for (auto _ : state) headless::RunFor(10);
    DestroyWindow(w);
}
BENCHMARK(BM_TimerTick);

// A 50 x 50 change (one ball) composed and presented.
void BM_FlushBallSizedChange(benchmark::State& state) {
    int width = int(state.range(0)), height = int(state.range(0)) * 3 / 4;
    HWND w = FullScreenWindow(width, height);
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, 10));
    int x = 0;
    for (auto _ : state) {
        RECT r = {int16_t(x), 100, int16_t(x + 50), 150};
        FillRect(dc, &r, brush);
        user::FlushScreen();
        x = (x + 37) % (width - 50);
    }
    headless::TakePresentedRects();
    ReleaseDC(w, dc);
    DeleteObject(brush);
    DestroyWindow(w);
}
BENCHMARK(BM_FlushBallSizedChange)->Arg(640)->Arg(1920);

// The whole screen changed (the first paint, a full repaint).
void BM_FlushWholeScreen(benchmark::State& state) {
    int width = int(state.range(0)), height = int(state.range(0)) * 3 / 4;
    HWND w = FullScreenWindow(width, height);
    for (auto _ : state) {
        InvalidateRect(GetDesktopWindow(), nullptr, FALSE);
        user::FlushScreen();
    }
    headless::TakePresentedRects();
    DestroyWindow(w);
}
BENCHMARK(BM_FlushWholeScreen)->Arg(640)->Arg(1920);

// A captioned window owned by the full-screen one, in the middle of the
// screen, as a password dialog over the saver.
HWND OwnedDialog(HWND owner, int width, int height) {
    HWND d = CreateWindowEx(0, "bench", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                            width / 2 - 200, height / 2 - 100, 400, 200, owner, nullptr,
                            nullptr, nullptr);
    headless::RunFor(0);
    headless::TakePresentedRects();
    return d;
}

// Ball-sized changes of the full-screen window along a row across the
// middle of the screen, half of them reaching under the dialog when there
// is one: what a dropping tick composes.
void BM_ComposeFullScreenChange(benchmark::State& state) {
    const int width = 1920, height = 1080;
    HWND w = FullScreenWindow(width, height);
    HWND d = state.range(0) ? OwnedDialog(w, width, height) : nullptr;
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, 10));
    int x = width / 2 - 300;
    for (auto _ : state) {
        RECT r = {int16_t(x), int16_t(height / 2 - 25), int16_t(x + 50), int16_t(height / 2 + 25)};
        FillRect(dc, &r, brush);
        user::FlushScreen();
        x = x + 37 > width / 2 + 250 ? width / 2 - 300 : x + 37;
    }
    headless::TakePresentedRects();
    ReleaseDC(w, dc);
    DeleteObject(brush);
    if (d) DestroyWindow(d);
    DestroyWindow(w);
}
BENCHMARK(BM_ComposeFullScreenChange)->ArgName("dialog")->Arg(0)->Arg(1);

// The whole screen composed again (the first frame, a full repaint), with
// and without the dialog over the full-screen window.
void BM_ComposeFullScreenWhole(benchmark::State& state) {
    const int width = 1920, height = 1080;
    HWND w = FullScreenWindow(width, height);
    HWND d = state.range(0) ? OwnedDialog(w, width, height) : nullptr;
    for (auto _ : state) {
        InvalidateRect(GetDesktopWindow(), nullptr, FALSE);
        user::FlushScreen();
    }
    headless::TakePresentedRects();
    if (d) DestroyWindow(d);
    DestroyWindow(w);
}
BENCHMARK(BM_ComposeFullScreenWhole)->ArgName("dialog")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MouseMove(benchmark::State& state) {
    HWND w = FullScreenWindow(640, 480);
    int x = 0;
    for (auto _ : state) {
        backend::Event e;
        e.kind = backend::EventKind::MouseMove;
        e.x = x;
        e.y = 100;
        headless::InjectEvent(e);
        headless::RunFor(0);
        x = (x + 1) % 640;
    }
    DestroyWindow(w);
}
BENCHMARK(BM_MouseMove);

}  // namespace

BENCHMARK_MAIN();
