// Start-up: the mode chosen from the command line, the exit codes, and a
// second saver while one runs.
#include "fixture.h"

namespace {

// Ends the saver the way SIGTERM does once the loop first sleeps, after
// noting whether a saver window was there.
struct Watch {
    bool sawSaver = false;
    bool terminated = false;
};

// The loop gets one Terminate event, at its first wait; later waits return false and only move the
// virtual clock to the deadline, if there is one, so timers still pending can fall due.
bool EndAtFirstSleep(uint64_t deadline, backend::Event* event, void* context) {
    Watch& w = *static_cast<Watch*>(context);
    if (!w.terminated) {
        w.sawSaver = SaverWindow && IsWindow(SaverWindow);
        w.terminated = true;
        event->kind = backend::EventKind::Terminate;
        return true;
    }
    if (deadline != backend::kNoDeadline) headless::AdvanceClockTo(deadline);
    return false;
}

}  // namespace

class StartupTest : public SaverTest {};

TEST_F(StartupTest, CommandLineChoosesTheMode) {
    // The whole line has to match: "/s " with a trailing blank and "/s x" are not the saver, and
    // such runs return 1 without a saver window.
    const struct {
        const char* line;
        bool saver;
    } cases[] = {
        {"/s", true},  {"-s", true},  {"s", true},   {"/S", true},   {"-S", true},
        {"/s ", false}, {"/s x", false}, {"", false}, {"/c", false}, {"C", false},
        {"/p 1234", false},
    };
    for (const auto& c : cases) {
        Prepare(640, 480);
        // A new Watch per run, because terminated stays true once set and the next run would then
        // never be told to end.
        Watch watch;
        headless::SetWaitHook(EndAtFirstSleep, &watch);
        int code = WinMain(InstanceHandle, 0, c.line, SW_SHOWNORMAL);
        headless::SetWaitHook(nullptr, nullptr);
        EXPECT_EQ(code, c.saver ? 0 : 1) << "'" << c.line << "'";
        EXPECT_EQ(watch.sawSaver, c.saver) << "'" << c.line << "'";
        if (c.saver) {
            EXPECT_EQ(Key("TotaliserCount"), "0.000000");
        }
        SaverWindow = 0;
    }
}

TEST_F(StartupTest, ASecondSaverExitsAtOnce) {
    Watch watch;
    int windows = GetUserLiveCounts().windows;
    headless::SetWaitHook(EndAtFirstSleep, &watch);
    // A non-null previous instance tells WinMain, as in 16-bit Windows, that another copy already
    // runs.
    HINSTANCE running = (HINSTANCE)(uintptr_t)0x31000002;
    EXPECT_EQ(WinMain(InstanceHandle, running, "/s", SW_SHOWNORMAL), 0);
    headless::SetWaitHook(nullptr, nullptr);
    EXPECT_FALSE(watch.sawSaver);
    EXPECT_EQ(SaverWindow, (HWND)0);
    EXPECT_EQ(GetUserLiveCounts().windows, windows);
    EXPECT_EQ(Key("TotaliserCount"), "<missing>");
}

TEST_F(StartupTest, EraseAgainRestartsTheTimerAtOneSecond) {
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("Balls", "2");
    StartSaver();
    Run(500 + 3 * 1000);
    ASSERT_EQ(SaverState, Totalising);
    double before = Settings.TotaliserCount;
    InvalidateRect(SaverWindow, nullptr, TRUE);
    // Counted from the erase, 950 ms stops short of the new one-second period and 100 ms more
    // reaches 1050, past its first tick, so exactly one draw may add to the total.
    Run(950);
    EXPECT_EQ(Settings.TotaliserCount, before);  // no draw for a second
    Run(100);
    EXPECT_EQ(Settings.TotaliserCount, before + 1);
}
