// Ten virtual hours in each state that lasts: the windows, timers and live
// drawing objects stay what they were after the first pass, and memory does
// not grow.
#include <fstream>
#include <string>

#include "fixture.h"

namespace {

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

// What lives while the saver runs: its windows and timers, and the
// drawing objects.
struct LiveCounts {
    GdiLiveCounts gdi;
    UserLiveCounts user;
};

LiveCounts CountLive() { return {GetGdiLiveCounts(), GetUserLiveCounts()}; }

// Success when every kind is as many as before; else which kinds differ,
// with both counts.
testing::AssertionResult SameCounts(const LiveCounts& now, const LiveCounts& before) {
    const struct {
        const char* kind;
        int now, before;
    } kinds[] = {
        {"windows", now.user.windows, before.user.windows},
        {"timers", now.user.timers, before.user.timers},
        {"device contexts", now.gdi.deviceContexts, before.gdi.deviceContexts},
        {"bitmaps", now.gdi.bitmaps, before.gdi.bitmaps},
        {"pens", now.gdi.pens, before.gdi.pens},
        {"brushes", now.gdi.brushes, before.gdi.brushes},
        {"fonts", now.gdi.fonts, before.gdi.fonts},
    };
    std::string changed;
    for (const auto& k : kinds)
        if (k.now != k.before)
            changed += std::string(changed.empty() ? "" : ", ") + k.kind + " " +
                       std::to_string(k.before) + " -> " + std::to_string(k.now);
    if (changed.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "live objects changed: " << changed;
}

}  // namespace

class SoakTest : public SaverTest {
protected:
    void Soak(int16_t state) {
        StartSaver();
        int guard = 0;
        while (SaverState != state && guard++ < 100000) Run(100);
        ASSERT_EQ(SaverState, state);
        Run(60 * 1000);  // the first pass: every ball has its saved background
        const LiveCounts first = CountLive();
        long firstMemory = 0;
        for (int hour = 0; hour < 10; hour++) {
            ASSERT_TRUE(Run(3600 * 1000));
            ASSERT_EQ(SaverState, state);
            EXPECT_TRUE(SameCounts(CountLive(), first)) << "hour " << hour;
            if (hour == 0) firstMemory = ResidentKilobytes();
        }
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer holds freed memory back for a while, so resident
        // memory says nothing there; its leak check covers that build.
        EXPECT_LE(ResidentKilobytes() - firstMemory, 2048) << "resident memory grew";
#else
        (void)firstMemory;
#endif
    }
};

TEST_F(SoakTest, Repainting) {
    SetKey("Dropper", "0");
    SetKey("DisplayRandom", "0");
    SetKey("Lines", "3");
    Soak(Repainting);
}

TEST_F(SoakTest, Scattering) {
    SetKey("Lines", "2");
    SetKey("Balls", "10");
    SetKey("FootPrints", "1");
    Soak(Scattering);
}

TEST_F(SoakTest, Totalising) {
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("Lines", "5");
    SetKey("Balls", "10");
    Soak(Totalising);
}

TEST_F(SoakTest, JackpotFlash) {
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("Balls", "1");
    Soak(JackpotFlash);
}
