// The saver window's states in virtual time: placing, repainting and
// scattering, the narrow-screen rule, and what destruction writes.
#include <cfloat>
#include <vector>

#include "fixture.h"

// Starts the saver on a headless desktop, moves virtual time on with Run and compares the screen's
// pixels and the saver's globals with what should have happened by then. Keys are stored before
// StartSaver. The tests that count balls stop first at 500 ms, halfway between one-second ticks,
// so each later Run(1000) takes in exactly one ball. The tests of destruction call DestroyWindow
// and then Run(0), which lets the loop meet the quit message before the file or the live object
// counts are checked.
class SaverWindowTest : public SaverTest {
protected:
    // A point inside a ball's disc, clear of its outline and numeral.
    uint32_t BallFill(const Ball& b) {
        return Pixel(b.CentreX, b.Square.top + 4);
    }
    // Judges by colour alone: a ball of the same band lying over the point also counts as shown,
    // and another band's ball hides this one.
    bool Shown(const Ball& b) { return BallFill(b) == BandPixel(b.Number); }
};

TEST_F(SaverWindowTest, OneLineIsPlacedOneBallASecondThenRepaintedInPlace) {
    SetKey("Dropper", "0");
    SetKey("DisplayRandom", "0");
    StartSaver();
    EXPECT_EQ(SaverState, Placing);
    Run(500);
    EXPECT_TRUE(TimerRunning);
    // Round b begins at 500 + 1000 * b ms, and the tick half a second later adds ball b. Looking
    // both before and after it catches a ball that comes early as well as one that comes late.
    for (int b = 0; b < 6; b++) {
        EXPECT_FALSE(Shown(BallTable[0][b])) << b;
        Run(1000);
        EXPECT_TRUE(Shown(BallTable[0][b])) << b;
    }
    std::vector<uint32_t> placed = Screen();
    Run(1000);
    EXPECT_EQ(SaverState, Repainting);
    // CurrentBall already names the next ball to treat, so it is 1 once ball 0 is done.
    EXPECT_EQ(CurrentBall, 1);
    EXPECT_EQ(Screen(), placed);  // ball 0 taken off and painted again
    Run(6000);
    EXPECT_EQ(Screen(), placed);
}

TEST_F(SaverWindowTest, ThreeLinesScatterOneLineAtATime) {
    SetKey("Dropper", "0");
    SetKey("Lines", "3");
    StartSaver();
    Run(500 + 18 * 1000);
    for (int l = 0; l < 3; l++)
        for (int b = 0; b < 6; b++) EXPECT_TRUE(Shown(BallTable[l][b])) << l << "," << b;
    // The squares are copied because scattering overwrites Square, and the old places are still
    // needed below.
    std::vector<RECT> grid;
    for (int l = 0; l < 3; l++)
        for (int b = 0; b < 6; b++) grid.push_back(BallTable[l][b].Square);

    // The next tick takes every ball off and scatters ball 0 of line 0.
    Run(1000);
    EXPECT_EQ(SaverState, Scattering);
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(CurrentBall, 1);
    EXPECT_TRUE(Shown(BallTable[0][0]));
    int gridShown = 0;
    for (const RECT& r : grid) {
        RECT overlap;
        // The scattered ball may cover an old place's sample point, so places it touches prove
        // nothing and are left out.
        if (IntersectRect(&overlap, &r, &BallTable[0][0].Square)) continue;
        gridShown += Pixel((r.left + r.right) / 2, r.top + 4) != 0;
    }
    EXPECT_EQ(gridShown, 0);

    // Line 0 is scattered; when line 1 begins, line 0 goes.
    Run(5000);
    for (int b = 0; b < 6; b++) EXPECT_TRUE(Shown(BallTable[0][b])) << b;
    Run(1000);
    EXPECT_EQ(CurrentLine, 1);
    for (int b = 0; b < 6; b++) {
        const Ball& ball = BallTable[0][b];
        RECT overlap;
        if (!IntersectRect(&overlap, &ball.Square, &BallTable[1][0].Square)) {
            EXPECT_FALSE(Shown(ball)) << b;
        }
    }
    // After line 2, line 0 comes again.
    Run(12000);
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(CurrentBall, 1);
}

TEST_F(SaverWindowTest, ScatteredBallsNeverOverlapTheirLine) {
    SetKey("Dropper", "0");
    SetKey("Balls", "10");
    StartSaver();
    Run(500 + 10 * 1000);
    for (int tick = 0; tick < 60; tick++) {
        Run(1000);
        // The ball moved last is the one before CurrentBall, wrapping round: 1 gives 0, and 0
        // gives 9.
        int current = (CurrentBall + 9) % 10;
        for (int b = 0; b < 10; b++) {
            if (b == current) continue;
            RECT overlap;
            EXPECT_FALSE(IntersectRect(&overlap, &BallTable[0][current].Square,
                                       &BallTable[0][b].Square))
                << "tick " << tick << " ball " << current << " over " << b;
        }
    }
}

// Ten squares of 100 pixels need 100,000 pixels and the screen has 64,000, so they cannot all lie
// apart on it. A search that insisted on a free place would never let Run return.
TEST_F(SaverWindowTest, CrowdedScreenDoesNotStallScattering) {
    Prepare(320, 200);
    SetKey("Dropper", "0");
    SetKey("Balls", "10");
    SetKey("BallSize", "2");
    StartSaver();
    Run(500 + 10 * 1000);
    EXPECT_EQ(Settings.BallPixels, 100);
    for (int tick = 0; tick < 20; tick++) ASSERT_TRUE(Run(1000));
    EXPECT_EQ(SaverState, Scattering);
}

TEST_F(SaverWindowTest, LargeBallsShrinkOnScreens640WideOrLess) {
    // The limit includes 640: one pixel more keeps the 150-pixel balls.
    const struct {
        int width, height;
        int16_t pixels, size;
    } cases[] = {{640, 480, 100, 1}, {641, 480, 150, 2}, {800, 600, 150, 2}, {320, 240, 100, 1}};
    for (const auto& c : cases) {
        Prepare(c.width, c.height);
        SetKey("BallSize", "2");
        SetKey("Dropper", "0");
        StartSaver();
        EXPECT_EQ(Settings.BallPixels, c.pixels) << c.width;
        EXPECT_EQ(Settings.BallSize, c.size) << c.width;
        EXPECT_EQ(Key("BallSize"), "2");  // nothing is written back
        DestroyWindow(SaverWindow);
        Run(0);
    }
}

TEST_F(SaverWindowTest, DestructionWritesTheTotalWithSixDecimals) {
    // A total that no draw has changed is still rewritten in the fixed format, so 12.5 gains five
    // zeros.
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {{nullptr, "0.000000"}, {"12.5", "12.500000"}, {"", "0.000000"}};
    for (const auto& c : cases) {
        Prepare(640, 480);
        SetKey("TotaliserCount", c.stored);
        StartSaver();
        Run(2000);
        DestroyWindow(SaverWindow);
        EXPECT_FALSE(Run(0));  // the quit message ends the loop
        EXPECT_EQ(Key("TotaliserCount"), c.written);
    }
}

TEST_F(SaverWindowTest, TotalsOfAnySizeAreWrittenWholeAndReadBackTheSame) {
    const double cases[] = {1e63, 123456789012345678.5, 1e99, 1e200, DBL_MAX, -DBL_MAX};
    for (double total : cases) {
        SCOPED_TRACE(total);
        Prepare(640, 480);
        StartSaver();
        Run(100);
        // Set after StartSaver, so the value reaches the file only through the write at
        // destruction.
        Settings.TotaliserCount = total;
        DestroyWindow(SaverWindow);
        Run(0);
        // The longest case, -DBL_MAX, takes 317 characters: a sign, 309 digits, the point and six
        // decimals.
        char full[400];
        snprintf(full, sizeof full, "%f", total);
        char text[400];
        GetPrivateProfileString("ScreenSaver.QUIRN", "TotaliserCount", "", text, sizeof text,
                                "control.ini");
        EXPECT_STREQ(text, full);
        LoadSettings();
        EXPECT_EQ(Settings.TotaliserCount, total);
    }
}

TEST_F(SaverWindowTest, DestructionReleasesEveryDrawingObject) {
    GdiLiveCounts before = GetGdiLiveCounts();
    SetKey("Dropper", "0");
    SetKey("Lines", "2");
    StartSaver();
    // Long enough to place the 12 balls of two lines and go on into scattering, so objects made in
    // either state are counted.
    Run(30000);
    DestroyWindow(SaverWindow);
    Run(0);
    GdiLiveCounts after = GetGdiLiveCounts();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.deviceContexts, before.deviceContexts);
    EXPECT_EQ(after.pens, before.pens);
    EXPECT_EQ(after.brushes, before.brushes);
    EXPECT_EQ(after.fonts, before.fonts);
    // The counts cannot show a stale handle, so the global itself must be back to zero.
    EXPECT_EQ(OutlinePen, (HPEN)0);
}

TEST_F(SaverWindowTest, ClearPaintsTheScreenBlackOverTheDesktop) {
    std::vector<uint32_t> desktop(640 * 480, Rgb(10, 200, 30));
    for (int clear = 0; clear < 2; clear++) {
        Prepare(640, 480);
        headless::SetDesktop(desktop.data(), 640, 480, 640);
        SetKey("Clear", clear ? "1" : "0");
        SetKey("Dropper", "0");
        StartSaver();
        // Stops before the first ball is due, so the corner pixel shows only the background.
        Run(100);
        EXPECT_EQ(Pixel(5, 5), clear ? 0u : Rgb(10, 200, 30));
        DestroyWindow(SaverWindow);
        Run(0);
    }
}
