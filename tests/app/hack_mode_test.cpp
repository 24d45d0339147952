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
    std::vector<uint32_t> lastFrame = {};  // what was shown when the end came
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

// A window too small for the grid of the chosen ball size, such as the
// settings program's preview pane (about 725 x 410), lays the grid out with
// the largest size at which it fits, so that every ball is shown whole;
// the smallest when none fits.  The file keeps the chosen size.
TEST_F(HackModeTest, ASmallWindowGetsTheLargestBallsItsGridFits) {
    const struct {
        int width, height;
        const char *lines, *balls, *size;
        int16_t pixels, ballSize;
    } cases[] = {
        {725, 410, "1", "6", "1", 100, 1},   // fits as chosen
        {725, 410, "5", "6", "1", 50, 0},    // five lines of 100 are too tall
        {725, 410, "1", "6", "2", 100, 1},   // six of 150 too wide, of 100 not
        {725, 410, "2", "4", "2", 150, 2},   // 600 x 300 fits
        {1000, 700, "5", "4", "2", 100, 1},  // 750 too tall
        {999, 700, "1", "10", "7", 50, 0},   // an unknown size, drawn as medium, too wide
        {640, 480, "1", "4", "2", 100, 1},   // 640 wide: medium, as always
        {200, 150, "5", "10", "2", 50, 0},   // nothing fits: the smallest
    };
    const uint32_t desktopColour = Rgb(0x33, 0x66, 0x99);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " Lines=" +
                     c.lines + " Balls=" + c.balls + " BallSize=" + c.size);
        Prepare(c.width, c.height);
        std::filesystem::remove(configDir + "/kelvora/control.ini");
        std::vector<uint32_t> desktop(size_t(c.width) * c.height, desktopColour);
        headless::SetDesktop(desktop.data(), c.width, c.height, c.width);
        SetKey("Lines", c.lines);
        SetKey("Balls", c.balls);
        SetKey("BallSize", c.size);
        SetKey("Dropper", "0");
        SetKey("DisplayRandom", "0");

        // Half a second after the last ball is placed (one a second), while
        // the whole grid is on the screen.
        int balls = atoi(c.lines) * atoi(c.balls);
        Stop stop{uint64_t(balls) * 1000 + 500};
        headless::SetWaitHook(StopAt, &stop);
        EXPECT_EQ(HackMain(InstanceHandle, 0, "", SW_SHOWNORMAL), 0);
        headless::SetWaitHook(nullptr, nullptr);
        SaverWindow = 0;

        EXPECT_EQ(Settings.BallPixels, c.pixels);
        EXPECT_EQ(Settings.BallSize, c.ballSize);
        EXPECT_EQ(Key("BallSize"), c.size);
        const bool fits = atoi(c.balls) * c.pixels <= c.width && atoi(c.lines) * c.pixels <= c.height;
        if (!fits) continue;
        ASSERT_EQ(stop.lastFrame.size(), desktop.size());
        for (int l = 0; l < atoi(c.lines); l++)
            for (int b = 0; b < atoi(c.balls); b++) {
                const Ball& ball = BallTable[l][b];
                EXPECT_GE(ball.Square.left, 0);
                EXPECT_GE(ball.Square.top, 0);
                EXPECT_LE(ball.Square.right, c.width);
                EXPECT_LE(ball.Square.bottom, c.height);
                // Painted on the screen, not only laid out.
                EXPECT_NE(stop.lastFrame[size_t(ball.CentreY) * c.width + ball.CentreX], desktopColour)
                    << "line " << l << " ball " << b;
            }
    }
}

// The saver's own full screen keeps the chosen size, as it always has:
// only hack mode fits the grid to its window.
TEST_F(HackModeTest, SaverModeKeepsTheChosenSize) {
    Prepare(725, 410);
    SetKey("Lines", "5");
    SetKey("BallSize", "1");
    SetKey("Dropper", "0");
    StartSaver();
    EXPECT_EQ(Settings.BallPixels, 100);
    EXPECT_EQ(Settings.BallSize, 1);
}
