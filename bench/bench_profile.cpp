/*
 * Benchmarks of the initialisation-file store on a settings file of typical
 * size (30 keys in three sections): one string read, one integer read, and
 * one write (a real change each time, so the lock, the temporary file, the
 * flushes and the rename are all in the figure).  Correctness is left to
 * tests/profile.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/platform.h"

namespace {

// A private Windows directory under the build's temporary area (or /tmp),
// holding a 30-key control.ini.
const std::string& SetUpFile() {
    static const std::string directory = [] {
        const char* base = getenv("KELVORA_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-profile-XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        // The path is copied: the string itself is gone by the time exit
        // handlers registered before it was finished run.
        static char removeAtExit[4096];
        snprintf(removeAtExit, sizeof removeAtExit, "%s", pattern.c_str());
        atexit([] { std::filesystem::remove_all(removeAtExit); });
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        const char* sections[] = {"Screen Saver.Lottery", "Stored Lines", "Demoraliser"};
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 10; ++k)
                WritePrivateProfileString(sections[s], ("Key" + std::to_string(k)).c_str(),
                                          ("value number " + std::to_string(s * 10 + k)).c_str(),
                                          "control.ini");
        return pattern;
    }();
    return directory;
}

void BM_GetPrivateProfileString(benchmark::State& state) {
    SetUpFile();
    char buffer[64];
    for (auto _ : state) {
        int count = GetPrivateProfileString("Demoraliser", "Key9", "", buffer, sizeof buffer,
                                            "control.ini");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_GetPrivateProfileString);

void BM_GetPrivateProfileInt(benchmark::State& state) {
    SetUpFile();
    WritePrivateProfileString("Screen Saver.Lottery", "Speed", "5", "control.ini");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileInt("Screen Saver.Lottery", "Speed", 0,
                                                      "control.ini"));
}
BENCHMARK(BM_GetPrivateProfileInt);

void BM_WritePrivateProfileString(benchmark::State& state) {
    SetUpFile();
    int i = 0;
    for (auto _ : state) {
        BOOL ok = WritePrivateProfileString("Stored Lines", "Key5", std::to_string(i++ % 2).c_str(),
                                            "control.ini");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_WritePrivateProfileString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
