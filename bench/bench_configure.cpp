// The configuration dialog's own costs on the headless screen: the real
// dialog, with its procedure reading "control.ini" and filling its lists,
// from RunConfigureDialog to its first presented frame; and the Demoraliser
// options opened from it by their mnemonic, to their first frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/testing/harness.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    Clock::time_point start, presented;
    int waits = 0;
    bool nested = false;  // open the Demoraliser options first
};

void Queue(int vk, bool alt) {
    backend::Event e;
    if (alt) {
        e.kind = backend::EventKind::KeyDown;
        e.vk = VK_MENU;
        headless::InjectEvent(e);
    }
    e.kind = backend::EventKind::KeyDown;
    e.vk = vk;
    headless::InjectEvent(e);
    e.kind = backend::EventKind::KeyUp;
    headless::InjectEvent(e);
    if (alt) {
        e.vk = VK_MENU;
        headless::InjectEvent(e);
    }
}

// The loop sleeps once the dialog is painted and presented: that is its
// first frame.  Escape then closes it (and, for the nested case, the
// configuration dialog after it).
bool OnWait(uint64_t, backend::Event* event, void* context) {
    Timing* t = static_cast<Timing*>(context);
    int wait = t->waits++;
    if (t->nested && wait == 0) {
        t->start = Clock::now();
        Queue('O', true);
    } else {
        if ((t->nested && wait == 1) || (!t->nested && wait == 0)) t->presented = Clock::now();
        Queue(VK_ESCAPE, false);
    }
    *event = backend::Event{};
    return true;
}

void Prepare() {
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/kelvora-bench-XXXXXX";
        dir = mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    }
    headless::Install(1024, 768);
    ResetModuleForTests();
    InstanceHandle = (HINSTANCE)(uintptr_t)0x31000001;
    LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    // The Demoraliser on, so that its button is enabled.
    WritePrivateProfileString(SectionName, "Totaliser", "1", "control.ini");
}

void Run(benchmark::State& state, bool nested) {
    Prepare();
    Timing timing;
    timing.nested = nested;
    headless::SetWaitHook(OnWait, &timing);
    for (auto _ : state) {
        timing.waits = 0;
        timing.start = Clock::now();
        RunConfigureDialog(InstanceHandle, FALSE);
        if (timing.waits < (nested ? 2 : 1)) {
            state.SkipWithError("the dialog did not open");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(timing.presented - timing.start).count());
    }
    headless::SetWaitHook(nullptr, nullptr);
}

void BM_ConfigurationDialogToFirstFrame(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_ConfigurationDialogToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DemoraliserOptionsToFirstFrame(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_DemoraliserOptionsToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
