// Number picking, the generator and the grid layout.
#include <set>

#include "fixture.h"

// These are the values the Microsoft C runtime's rand gives after srand(1). Each call moves the
// generator on, so the order of the four checks is part of the test.
TEST(Generator, FollowsTheClassicSequence) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    EXPECT_EQ(NextRandom(), 6334);
    EXPECT_EQ(NextRandom(), 26500);
}

// A number is value / 682 + 1: 681 gives 1, 682 gives 2 and 32735 gives 48. Only the 32 values
// from 32736 to 32767 are left for 49.
TEST(Generator, ValuesMapOntoNumbers) {
    const struct {
        int16_t value, number;
    } cases[] = {{0, 1}, {681, 1}, {682, 2}, {32735, 48}, {32736, 49}, {32767, 49}};
    for (const auto& c : cases) EXPECT_EQ(NumberFromRandom(c.value), c.number) << c.value;
}

// Of the 32768 possible values 682 give 1 and 32 give 49, a ratio of about 0.047. Two million
// draws yield roughly 41,600 ones and 1,950 forty-nines, enough for chance to stay well inside the
// tolerance of 0.01.
TEST(Generator, FortyNineIsRare) {
    SeedRandom(7);
    int ones = 0, fortyNines = 0;
    for (int i = 0; i < 2000000; i++) {
        int16_t n = NumberFromRandom(NextRandom());
        ones += n == 1;
        fortyNines += n == 49;
    }
    double ratio = double(fortyNines) / ones;
    EXPECT_NEAR(ratio, 32.0 / 682.0, 0.01);
}

class BallTableTest : public SaverTest {};

TEST_F(BallTableTest, LinesHoldDistinctNumbersInDrawingOrder) {
    Settings.Lines = 5;
    Settings.Balls = 10;
    for (uint16_t seed = 0; seed < 200; seed++) {
        SeedRandom(seed);
        PickAllLines();
        for (int l = 0; l < 5; l++) {
            // The set is new for each line, so a number may come up in two lines but not twice in
            // one.
            std::set<int> seen;
            for (int b = 0; b < 10; b++) {
                int n = BallTable[l][b].Number;
                EXPECT_GE(n, 1);
                EXPECT_LE(n, 49);
                EXPECT_TRUE(seen.insert(n).second) << "repeated " << n;
            }
        }
    }
    // Drawing order: the first number is the first value's number.
    SeedRandom(3);
    // Seeding with 3 again below replays the same sequence. The first number of a line has nothing
    // before it to repeat, so no value can have been skipped ahead of it.
    int16_t first = NumberFromRandom(NextRandom());
    SeedRandom(3);
    PickLineNumbers(BallTable[0]);
    EXPECT_EQ(BallTable[0][0].Number, first);
}

TEST_F(BallTableTest, GridOnA640By480Screen) {
    SetRect(&ClientRect, 0, 0, 640, 480);
    Settings.Lines = 1;
    Settings.Balls = 6;
    Settings.BallPixels = 100;
    ResetBallTable();
    // Six balls of 100 pixels take 600 of the 640, which leaves 20 at the left; the first centre
    // is half a ball further, at 70, and the others follow 100 apart.
    const int centres[] = {70, 170, 270, 370, 470, 570};
    for (int b = 0; b < 6; b++) {
        EXPECT_EQ(BallTable[0][b].CentreX, centres[b]);
        EXPECT_EQ(BallTable[0][b].CentreY, 240);
    }
    const RECT& s = BallTable[0][0].Square;
    EXPECT_EQ(s.left, 20);
    EXPECT_EQ(s.top, 190);
    EXPECT_EQ(s.right, 120);
    EXPECT_EQ(s.bottom, 290);
}

TEST_F(BallTableTest, LayoutEdgeCases) {
    // A centre is half the screen, less half the row, plus half a ball: for ten balls of 150 on
    // 1024 pixels that is 512 - 750 + 75 = -163.
    const struct {
        int width, height, lines, balls, pixels;
        int ball0CentreX, ball0CentreY;
    } cases[] = {
        {640, 480, 1, 1, 150, 320, 240},    // one ball is centred whatever its size
        {1024, 768, 1, 10, 150, -163, 384}, // not squeezed: reaches past the edges
        {1023, 767, 1, 1, 50, 511, 383},    // odd sizes take the truncated half
        {800, 600, 5, 10, 100, 400 - 500 + 50, 300 - 250 + 50},
    };
    for (const auto& c : cases) {
        SetRect(&ClientRect, 0, 0, c.width, c.height);
        Settings.Lines = (int16_t)c.lines;
        Settings.Balls = (int16_t)c.balls;
        Settings.BallPixels = (int16_t)c.pixels;
        ResetBallTable();
        EXPECT_EQ(BallTable[0][0].CentreX, c.ball0CentreX) << c.width << "x" << c.height;
        EXPECT_EQ(BallTable[0][0].CentreY, c.ball0CentreY) << c.width << "x" << c.height;
    }
}

TEST_F(BallTableTest, ResetLaysOutOnlyTheBallsInUseAndKeepsNumbers) {
    SetRect(&ClientRect, 0, 0, 640, 480);
    for (int l = 0; l < MAX_LINES; l++)
        for (int b = 0; b < MAX_BALLS; b++) {
            // Each ball gets a number of its own, so [1][2] holds 1 * 10 + 2 + 1 = 13, and a
            // handle that only serves to show whether the reset cleared it.
            BallTable[l][b].Number = (int16_t)(l * 10 + b + 1);
            BallTable[l][b].SavedBackground = (HBITMAP)1;
        }
    Settings.Lines = 2;
    Settings.Balls = 3;
    Settings.BallPixels = 50;
    ResetBallTable();
    EXPECT_EQ(BallTable[1][2].Number, 13);
    EXPECT_EQ(BallTable[1][2].SavedBackground, (HBITMAP)0);
    // The row of three 50-pixel balls starts at 320 - 75 = 245; half a ball and two whole ones
    // further on is 370.
    EXPECT_EQ(BallTable[1][2].CentreX, 320 - 75 + 25 + 100);
    EXPECT_EQ(BallTable[2][0].CentreX, 0);            // not in use: untouched
    EXPECT_EQ(BallTable[2][0].SavedBackground, (HBITMAP)1);
    EXPECT_EQ(BallTable[0][3].CentreX, 0);
}

// Counts are brought to the nearest end of 1 to 5 lines and 1 to 10 balls, so -3 gives 1 and 50
// gives 10, while counts in range pass unchanged.
TEST_F(BallTableTest, OutOfRangeCountsStayInsideTheTables) {
    const struct {
        int16_t lines, balls, linesInUse, ballsInUse;
    } cases[] = {{0, 0, 1, 1}, {-3, 11, 1, 10}, {9, 50, 5, 10}, {5, 10, 5, 10}, {3, 4, 3, 4}};
    for (const auto& c : cases) {
        Settings.Lines = c.lines;
        Settings.Balls = c.balls;
        EXPECT_EQ(LinesInUse(), c.linesInUse);
        EXPECT_EQ(BallsInUse(), c.ballsInUse);
    }
}
