// Hack mode on the headless screen: the saver runs in a window as small as
// a preview pane or as large as a monitor, through every state its settings
// lead to, without dividing by zero or drawing past the window, and the
// platform's request to end (SIGTERM) closes it the normal way, with the
// total written.
#include "fixture.h"
#include "shell/hack.h"

namespace {

// Runs virtual time until stopAt, then asks the module to end, as SIGTERM
// does.
struct Stop {
    uint64_t stopAt;
    bool terminated = false;
    uint64_t firstSleep = UINT64_MAX;
    std::vector<uint32_t> lastFrame;  // what was shown when the end came
};

bool StopAt(uint64_t deadline, backend::Event* event, void* context) {
    Stop& s = *static_cast<Stop*>(context);
    uint64_t now = headless::Now();
    if (s.firstSleep == UINT64_MAX) s.firstSleep = now;
    if (!s.terminated && now >= s.stopAt) {
        s.terminated = true;
        int w, h, stride;
        const uint32_t* p = headless::PresentedPixels(&w, &h, &stride);
        for (int y = 0; y < h; y++) s.lastFrame.insert(s.lastFrame.end(), p + y * stride, p + y * stride + w);
        event->kind = backend::EventKind::Terminate;
        return true;
    }
    uint64_t until = s.terminated ? deadline : std::min(deadline, s.stopAt);
    if (until != backend::kNoDeadline) headless::AdvanceClockTo(until);
    return false;
}

}  // namespace

class HackModeTest : public SaverTest {};

TEST_F(HackModeTest, RunsInAnyWindowAndEndsWithTheTotalWritten) {
    // How the total ends: kept as it was, grown by the Demoraliser, or
    // emptied by a jackpot (one ball of 49 wins within seconds).
    enum Total { Kept, Grown, Jackpot };
    const struct {
        int width, height;
        std::vector<std::pair<const char*, const char*>> keys;
        Total total;
    } cases[] = {
        {200, 150, {}, Kept},
        {200, 150, {{"Dropper", "0"}, {"DisplayRandom", "0"}}, Kept},
        {200, 150, {{"Lines", "5"}, {"Balls", "10"}, {"BallSize", "2"}}, Kept},
        {200, 150, {{"BallSize", "0"}, {"FootPrints", "1"}, {"Clear", "1"}}, Kept},
        {200, 150, {{"Totaliser", "1"}, {"Dropper", "0"}, {"Balls", "1"}}, Jackpot},
        {200, 150, {{"Totaliser", "1"}, {"Lines", "5"}, {"Balls", "10"}}, Grown},
        {1920, 1080, {}, Kept},
        {1920, 1080, {{"Lines", "5"}, {"Balls", "10"}, {"BallSize", "2"}, {"Dropper", "0"}}, Kept},
        {1920, 1080, {{"Totaliser", "1"}, {"Balls", "6"}, {"Dropper", "0"}}, Grown},
    };
    for (const auto& c : cases) {
        std::string shown = std::to_string(c.width) + "x" + std::to_string(c.height);
        for (const auto& [key, value] : c.keys) shown += std::string(" ") + key + "=" + value;
        SCOPED_TRACE(shown);
        Prepare(c.width, c.height);
        std::filesystem::remove(configDir + "/kelvora/control.ini");
        std::vector<uint32_t> desktop(size_t(c.width) * c.height, Rgb(0x33, 0x66, 0x99));
        headless::SetDesktop(desktop.data(), c.width, c.height, c.width);
        SetKey("TotaliserCount", "12.5");
        for (const auto& [key, value] : c.keys) SetKey(key, value);
        int windows = GetUserLiveCounts().windows;

        Stop stop{30000};
        headless::SetWaitHook(StopAt, &stop);
        int code = HackMain(InstanceHandle, 0, "", SW_SHOWNORMAL);
        headless::SetWaitHook(nullptr, nullptr);

        EXPECT_EQ(code, 0);
        EXPECT_TRUE(stop.terminated);
        EXPECT_EQ(stop.firstSleep, 0u) << "the first frame waited for the clock";
        EXPECT_EQ(GetUserLiveCounts().windows, windows);
        EXPECT_FALSE(SaverWindow && IsWindow(SaverWindow));
        // Something was drawn over the desktop picture.
        EXPECT_EQ(stop.lastFrame.size(), desktop.size());
        EXPECT_NE(stop.lastFrame, desktop);
        std::string total = Key("TotaliserCount");
        switch (c.total) {
        case Kept: EXPECT_EQ(total, "12.500000"); break;
        case Grown: EXPECT_GT(atof(total.c_str()), 12.5) << total; break;
        case Jackpot: EXPECT_EQ(total, ""); break;
        }
        SaverWindow = 0;
    }
}

// The daemon starts hacks as it pleases: a copy already running is no
// reason not to run.
TEST_F(HackModeTest, RunsBesideAnotherCopy) {
    Stop stop{1500};
    headless::SetWaitHook(StopAt, &stop);
    HINSTANCE running = (HINSTANCE)(uintptr_t)0x31000002;
    EXPECT_EQ(HackMain(InstanceHandle, running, "", SW_SHOWNORMAL), 0);
    headless::SetWaitHook(nullptr, nullptr);
    EXPECT_EQ(Key("TotaliserCount"), "0.000000");
    SaverWindow = 0;
}
