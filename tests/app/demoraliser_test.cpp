// The Demoraliser: rows, the draw row, the total, draws and the jackpot.
#include <vector>

#include <unistd.h>

#include "fixture.h"
#include "settings/overrides.h"

// Checks the Demoraliser at two levels. The early tests fill Settings and the ball tables by hand
// and call the layout, text and matching functions directly, without a saver window. The later
// ones write keys with SetKey, create the window with StartSaver and move virtual time on with
// Run, so the keys must be set before the start that reads them. These runs go from Placing or
// Dropping to Totalising and, on a win, to JackpotFlash. Several then destroy the window and read
// the stored total back.
class DemoraliserTest : public SaverTest {
protected:
    // Row top itself is searched too. The bounds are those of a 640 by 480 screen, so a test that
    // uses this must keep that size.
    bool AnyYellowBelow(int top) {
        for (int y = top; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (Pixel(x, y) == Rgb(255, 255, 0)) return true;
        return false;
    }
    // Sets only the Number of as many balls as the list holds; squares and later balls keep what
    // they had.
    void SetLine(Ball* line, std::vector<int16_t> numbers) {
        for (size_t i = 0; i < numbers.size(); i++) line[i].Number = numbers[i];
    }
};

TEST_F(DemoraliserTest, RowCellSize) {
    SetRect(&ClientRect, 0, 0, 640, 480);
    // The expected sizes are the smaller of 640 / balls and 330 / lines, rounded down: 640 / 6
    // gives 106, and for 5 lines of 10 the width gives 64 where the height would allow 66.
    const struct {
        int16_t lines, balls, cell;
    } cases[] = {{1, 6, 106}, {5, 10, 64}, {1, 1, 330}, {5, 1, 66}};
    for (const auto& c : cases) {
        Settings.Lines = c.lines;
        Settings.Balls = c.balls;
        EXPECT_EQ(RowCellSize(), c.cell) << c.lines << "x" << c.balls;
    }
}

TEST_F(DemoraliserTest, RowsAndTheDrawRowOn640By480) {
    SetRect(&ClientRect, 0, 0, 640, 480);
    // No saver window is created here, so the test supplies the pen itself before anything is
    // painted.
    OutlinePen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    Settings.Lines = 1;
    Settings.Balls = 6;
    HDC dc = GetDC(0);
    ShowAllLines(dc);
    EXPECT_EQ(Settings.BallPixels, 106);
    for (int j = 0; j < 6; j++) {
        // Six cells of 106 take 636 of the 640 pixels, and half of the remaining 4 is the left
        // margin of 2.
        EXPECT_EQ(BallTable[0][j].Square.left, 2 + 106 * j);
        EXPECT_EQ(BallTable[0][j].Square.right, 108 + 106 * j);
        EXPECT_EQ(BallTable[0][j].Square.top, 0);
        EXPECT_EQ(BallTable[0][j].Square.bottom, 106);
    }
    ShowDrawnBalls(dc);
    // The draw keeps balls of 50 whatever the cell size: 6 * 50 = 300, centred from (640 - 300) /
    // 2 = 170 to 470.
    EXPECT_EQ(DrawTable[0].Square.left, 170);
    EXPECT_EQ(DrawTable[5].Square.right, 470);
    EXPECT_EQ(DrawTable[0].Square.top, 355);
    EXPECT_EQ(DrawTable[0].Square.bottom, 405);
    EXPECT_EQ(DrawTable[0].CentreY, 380);

    Settings.Lines = 5;
    Settings.Balls = 10;
    // Painting again lays the squares out for the new counts: ten cells of 64 fill the width, and
    // five rows end at 320.
    ShowAllLines(dc);
    EXPECT_EQ(BallTable[0][0].Square.left, 0);
    EXPECT_EQ(BallTable[4][9].Square.right, 640);
    EXPECT_EQ(BallTable[4][9].Square.bottom, 320);
    ReleaseDC(0, dc);
}

TEST_F(DemoraliserTest, TotalText) {
    // The pound sign is a literal of its own because a hex escape would otherwise take the digits
    // after it as well. The last case shows rounding to two decimals.
    const struct {
        const char* prefix;
        double total;
        const char* text;
    } cases[] = {{"", 0, "0.00"},
                 {"\xA3", 1234.5, "\xA3" "1234.50"},
                 {"$", -3, "$-3.00"},
                 {"", 1000000.0149, "1000000.01"}};
    for (const auto& c : cases) {
        strcpy(Settings.TotaliserPrefix, c.prefix);
        Settings.TotaliserCount = c.total;
        char text[64];
        int n = FormatTotal(text, sizeof text);
        EXPECT_STREQ(text, c.text);
        // The result is the length without the terminating zero.
        EXPECT_EQ(n, (int)strlen(c.text));
    }
}

TEST_F(DemoraliserTest, WinningLines) {
    Settings.Lines = 5;
    Settings.Balls = 6;
    SetLine(DrawTable, {3, 7, 12, 25, 31, 44});
    SetLine(BallTable[0], {1, 2, 3, 4, 5, 6});
    SetLine(BallTable[1], {44, 31, 25, 12, 7, 3});
    // One number off the draw, 45 for 44, so five matches must not count as a win.
    SetLine(BallTable[2], {3, 7, 12, 25, 31, 45});
    SetLine(BallTable[3], {7, 3, 12, 25, 44, 31});
    SetLine(BallTable[4], {9, 8, 7, 6, 5, 4});
    EXPECT_EQ(FindWinningLine(), 1);
    SetLine(BallTable[1], {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(FindWinningLine(), 3);
    SetLine(BallTable[3], {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(FindWinningLine(), -1);
}

TEST_F(DemoraliserTest, ThreeLinesAtCostOneAddThreePerDraw) {
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("Lines", "3");
    SetKey("TotaliserCount", "10");
    StartSaver();
    // Three lines of six balls at one a second take 18 s. The extra 500 ms keeps the check between
    // two ticks.
    Run(500 + 18 * 1000);
    EXPECT_EQ(SaverState, Placing);
    Run(550);  // at 19 s: the hand-over and the first draw in one tick
    EXPECT_EQ(SaverState, Totalising);
    EXPECT_DOUBLE_EQ(Settings.TotaliserCount, 13.0);
    // The draw row ends at 405, so yellow from 408 down can only come from the total.
    EXPECT_TRUE(AnyYellowBelow(408));
    Run(100);
    EXPECT_DOUBLE_EQ(Settings.TotaliserCount, 16.0);
    Run(1000);  // ten more draws
    EXPECT_DOUBLE_EQ(Settings.TotaliserCount, 46.0);
    DestroyWindow(SaverWindow);
    Run(0);
    EXPECT_EQ(Key("TotaliserCount"), "46.000000");
}

TEST_F(DemoraliserTest, AStoredNegativeCostCountsAsZeroAndIsToldOnce) {
    testing::internal::CaptureStderr();
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("TotaliserCost", "-5");
    SetKey("TotaliserCount", "10");
    StartSaver();
    // This ends at 8.05 s. Draws run from 7 s every 100 ms, so about eleven of them pass with the
    // total unchanged and a single message.
    Run(500 + 6 * 1000 + 550 + 1000);
    EXPECT_EQ(SaverState, Totalising);
    EXPECT_DOUBLE_EQ(Settings.TotaliserCount, 10.0);
    DestroyWindow(SaverWindow);
    Run(0);
    EXPECT_EQ(Key("TotaliserCount"), "10.000000");
    EXPECT_EQ(Key("TotaliserCost"), "-5");  // the file is the user's
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelvora: TotaliserCost -5.00 is below 0; the Demoraliser counts 0\n");
}

TEST_F(DemoraliserTest, ATotalThatCannotBeWrittenIsToldOnceWithTheReason) {
    // A file past the reader's limit: the settings are not read (told
    // once, though every key is read), the total runs from 0 with the
    // Demoraliser of the overrides, and its write is refused (told once).
    SetKey("Dropper", "0");
    const std::string path = configDir + "/kelvora/control.ini";
    // truncate needs an existing file, which the SetKey above made, and lengthens it to one byte
    // past 16 MB. A failure returns here, before the overrides and the capture are in place.
    ASSERT_EQ(truncate(path.c_str(), (16 << 20) + 1), 0);
    OverrideSetting("Totaliser", "1");
    OverrideSetting("Dropper", "0");
    testing::internal::CaptureStderr();
    StartSaver();
    Run(500 + 6 * 1000 + 550 + 1000);
    EXPECT_EQ(SaverState, Totalising);
    EXPECT_GT(Settings.TotaliserCount, 0.0);
    DestroyWindow(SaverWindow);
    Run(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelvora: " + path +
                  " is larger than 16 MB; not read, so every setting in it has its default\n"
                  "kelvora: " + path + " is larger than 16 MB; not written\n");
    // The overrides do not live in the settings directory that TearDown removes, so the test takes
    // them back itself.
    ClearSettingOverrides();
}

TEST_F(DemoraliserTest, AfterDroppingTheFirstDrawComesAtTheNextTick) {
    SetKey("Totaliser", "1");
    SetKey("Balls", "2");
    StartSaver();
    Run(0);
    int ticks = 0;
    // The limit keeps a drop that does not end from hanging the test; the state check after the
    // loop then fails.
    while (SaverState == Dropping && ticks < 1000) {
        Run(10);
        ticks++;
    }
    EXPECT_EQ(SaverState, Totalising);
    // Unlike the change from Placing, the one from Dropping makes no draw in the same tick. One
    // line at cost one makes the total 1 after the next 100 ms.
    EXPECT_EQ(Settings.TotaliserCount, 0.0);
    EXPECT_EQ(Pixel(5, 470), 0u);  // the screen was cleared
    Run(100);
    EXPECT_EQ(Settings.TotaliserCount, 1.0);
}

TEST_F(DemoraliserTest, ASecondStartInTheSameSecondDoesNotWinAtOnce) {
    // The second start seeds the generator as the first did, which drew the
    // stored line; its first draw must not be that line again.
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        Prepare(640, 480);  // the calendar back at the same second
        SetKey("Totaliser", "1");
        SetKey("Dropper", "0");
        SetKey("Generation", "1");
        // Prepare keeps the settings directory, so the line stored by the first run survives, but
        // the total it left, 501, has to be set back.
        SetKey("TotaliserCount", "500");
        StartSaver();
        Run(500 + 6 * 1000);
        EXPECT_EQ(SaverState, Placing);
        Run(550);  // the hand-over and the first draw in one tick
        EXPECT_EQ(SaverState, Totalising);
        DestroyWindow(SaverWindow);
        Run(0);
        // One draw was paid for and did not win; a jackpot would have left this key empty.
        EXPECT_EQ(Key("TotaliserCount"), "501.000000");
    }
}

TEST_F(DemoraliserTest, JackpotFlashesAndLeavesAnEmptyTotal) {
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("Balls", "1");
    StartSaver();
    Run(1500);
    int draws = 0;
    // With one ball a win is a matter of luck per draw, so the loop waits for it, up to 5000
    // draws.
    while (SaverState != JackpotFlash && draws < 5000) {
        Run(100);
        draws++;
    }
    ASSERT_EQ(SaverState, JackpotFlash);
    EXPECT_EQ(WinningLine, 0);
    EXPECT_EQ(DrawTable[0].Number, BallTable[0][0].Number);
    double total = Settings.TotaliserCount;

    // The timer now ticks every 500 ms; the first flash hides the line and
    // the total and shows the draw, the next one the other way round.
    const Ball& line = BallTable[0][0];
    const Ball& drawn = DrawTable[0];
    for (int flash = 0; flash < 4; flash++) {
        // Read before the tick, because the tick paints by the old phase and then changes it.
        int16_t phase = FlashPhase;
        Run(500);
        EXPECT_NE(FlashPhase, phase);
        bool shown = phase == 1;
        EXPECT_EQ(Pixel(line.CentreX, line.Square.top + 4) == BandPixel(line.Number), shown)
            << flash;
        EXPECT_EQ(AnyYellowBelow(408), shown) << flash;
        EXPECT_EQ(Pixel(drawn.CentreX, drawn.Square.top + 4) == BandPixel(drawn.Number), !shown)
            << flash;
    }
    EXPECT_EQ(Settings.TotaliserCount, total);
    DestroyWindow(SaverWindow);
    Run(0);
    // Key gives "<missing>" for an absent key, so this shows that the key is there with an empty
    // value.
    EXPECT_EQ(Key("TotaliserCount"), "");
}

TEST_F(DemoraliserTest, WithoutTheDrawTheDrawRowStaysBlack) {
    SetKey("Totaliser", "1");
    SetKey("Dropper", "0");
    SetKey("DisplayDraw", "0");
    StartSaver();
    Run(500 + 7 * 1000 + 1000);
    ASSERT_EQ(SaverState, Totalising);
    // 380 is the centre height of the draw row. Steps of 7 cannot step over a ball 50 wide.
    for (int x = 0; x < 640; x += 7) EXPECT_EQ(Pixel(x, 380), 0u) << x;
}

TEST_F(DemoraliserTest, OddScreenSizesDoNotBreakIt) {
    const struct {
        // Ten balls across 30 pixels leave 3 each, and across 1 pixel less than one, so sizes can
        // round down to 0.
        int width, height;
    } cases[] = {{640, 100}, {640, 150}, {30, 480}, {1, 1}};
    for (const auto& c : cases) {
        Prepare(c.width, c.height);
        SetKey("Totaliser", "1");
        SetKey("Lines", "5");
        SetKey("Balls", "10");
        SetKey("Dropper", "0");
        StartSaver();
        // Fifty balls are placed, the hand-over comes at 51 s, and about 3 s of draws follow. Run
        // returns true only if the message loop is still going.
        EXPECT_TRUE(Run(500 + 51 * 1000 + 3000)) << c.width << "x" << c.height;
        EXPECT_EQ(SaverState, Totalising);
        DestroyWindow(SaverWindow);
        Run(0);
    }
}
