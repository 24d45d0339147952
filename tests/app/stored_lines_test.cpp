// The stored lines and the daily and weekly renewal.
#include "fixture.h"
#include "platform/profile/ini_file.h"

class StoredLinesTest : public SaverTest {
protected:
    // A fresh start of the saver's lines at calendar time `when`.
    void Choose(int64_t when) {
        Prepare(640, 480);
        ChooseLinesAt(when);
    }
    std::string Line(int i) {
        std::string s;
        for (int b = 0; b < BallsInUse(); b++) s += std::to_string(BallTable[i][b].Number) + " ";
        return s;
    }
};

TEST_F(StoredLinesTest, DailyKeepsTheLinesUntilTheDateChanges) {
    SetKey("Generation", "1");
    Choose(kTestClock);
    std::string first = Line(0);
    EXPECT_EQ(Key("Line0"), first.substr(0, first.size() - 1));  // the store trims the blank
    EXPECT_EQ(Key("DrawDate"), "150626");
    EXPECT_EQ(Key("DrawTime"), std::to_string(kTestClock));
    EXPECT_EQ(Key("Line1"), "");

    Choose(kTestClock + 11 * 3600);  // 23:00 the same day
    EXPECT_EQ(Line(0), first);
    EXPECT_EQ(Key("DrawTime"), std::to_string(kTestClock));

    Choose(kTestClock + 12 * 3600);  // midnight
    EXPECT_NE(Line(0), first);
    EXPECT_EQ(Key("DrawDate"), "160626");
}

TEST_F(StoredLinesTest, WeeklyRenewsAtTheFirstStartMoreThanSevenDaysLater) {
    SetKey("Generation", "2");
    SetKey("DrawDate", "150626");
    SetKey("Line0", "3 17 22 41 45 9 ");
    const struct {
        int64_t drawTime;
        bool renewed;
    } cases[] = {
        {kTestClock - 604800, false},
        {kTestClock - 604801, true},
        {kTestClock + 86400, false},  // the clock was set back
        {0, true},
    };
    for (const auto& c : cases) {
        SetKey("Line0", "3 17 22 41 45 9 ");
        SetKey("DrawTime", std::to_string(c.drawTime).c_str());
        Choose(kTestClock);
        EXPECT_EQ(Line(0) != "3 17 22 41 45 9 ", c.renewed) << c.drawTime;
        EXPECT_EQ(Key("DrawTime") == std::to_string(kTestClock), c.renewed) << c.drawTime;
    }
}

TEST_F(StoredLinesTest, DrawTimeBeyond2038AndGarbage) {
    SetKey("Generation", "2");
    SetKey("Line0", "3 17 22 41 45 9 ");
    // Twenty years on, a week after a draw in 2046: 64-bit times compare right.
    int64_t later = 2411000000;
    SetKey("DrawTime", std::to_string(later - 100).c_str());
    Choose(later);
    EXPECT_EQ(Line(0), "3 17 22 41 45 9 ");
    Choose(later + 604800);
    EXPECT_NE(Line(0), "3 17 22 41 45 9 ");
    EXPECT_EQ(Key("DrawTime"), std::to_string(later + 604800));

    SetKey("Line0", "3 17 22 41 45 9 ");
    SetKey("DrawTime", "soon");
    Choose(kTestClock);
    EXPECT_NE(Line(0), "3 17 22 41 45 9 ");
}

TEST_F(StoredLinesTest, IncompleteLinesAreRenewedTheSameDay) {
    const struct {
        const char* lines;
        const char* balls;
        const char* line0;
        const char* line1;
        const char* shown;  // null: renewed
    } cases[] = {
        {"1", "6", "3 17 22 41 45 9 ", "", "3 17 22 41 45 9 "},
        {"1", "5", "3 17 22 41 45 9 ", "", nullptr},    // count 6 is not 5
        {"1", "6", "3 17 22 41 45 9 8 ", "", nullptr},  // count 7 is not 6
        {"2", "6", "3 17 22 41 45 9 ", "", nullptr},    // Line1 empty
        {"2", "6", "3 17 22 41 45 9 ", "1 2 3 4 5 6", "3 17 22 41 45 9 "},
        {"1", "6", "", "", nullptr},
        {"1", "6", "3 17 x 41 45 9", "", nullptr},      // stops at the first non-number
        // Numbers no draw can give are not balls the saver can show.
        {"1", "6", "5 5 5 5 5 5", "", nullptr},
        {"1", "6", "3 17 22 41 45 17", "", nullptr},
        {"1", "6", "0 17 22 41 45 9", "", nullptr},
        {"1", "6", "3 17 22 41 45 50", "", nullptr},
        {"1", "6", "-3 17 22 41 45 9", "", nullptr},
        {"1", "6", "3 17 22 41 45 65545", "", nullptr},  // 9 once cut to 16 bits
        {"1", "6", "1 17 22 41 45 49", "", "1 17 22 41 45 49 "},
        {"2", "6", "3 17 22 41 45 9 ", "1 2 3 4 5 5", nullptr},
    };
    for (const auto& c : cases) {
        SetKey("Generation", "1");
        SetKey("DrawDate", "150626");
        SetKey("DrawTime", "0");
        SetKey("Lines", c.lines);
        SetKey("Balls", c.balls);
        SetKey("Line0", c.line0);
        SetKey("Line1", c.line1);
        Choose(kTestClock);
        bool renewed = Key("DrawTime") == std::to_string(kTestClock);
        EXPECT_EQ(renewed, c.shown == nullptr) << c.line0;
        if (c.shown) {
            EXPECT_EQ(Line(0), c.shown);
        }
    }
}

TEST_F(StoredLinesTest, EveryStartPolicyPicksAfreshAndWritesNothing) {
    SetKey("Line0", "3 17 22 41 45 9 ");
    SetKey("TotaliserReset", "1");
    SetKey("TotaliserCount", "99.5");
    Choose(kTestClock);
    EXPECT_NE(Line(0), "3 17 22 41 45 9 ");
    EXPECT_EQ(Key("Line0"), "3 17 22 41 45 9");
    EXPECT_EQ(Key("DrawDate"), "<missing>");
    EXPECT_EQ(Settings.TotaliserCount, 0.0);
}

TEST_F(StoredLinesTest, TotalIsResetOnlyWhenDailyLinesAreRenewed) {
    SetKey("Generation", "1");
    SetKey("TotaliserReset", "1");
    SetKey("TotaliserCount", "42");
    Choose(kTestClock);
    EXPECT_EQ(Settings.TotaliserCount, 0.0);
    Choose(kTestClock + 60);
    EXPECT_EQ(Settings.TotaliserCount, 42.0);
}

TEST_F(StoredLinesTest, ARenewalIsOneRewriteOfTheFile) {
    // One rewrite, so that a crash can never leave a new date with old lines.
    SetKey("Generation", "1");
    SetKey("Lines", "2");
    uint64_t before = profile::ReplacementCount();
    Choose(kTestClock);
    EXPECT_EQ(profile::ReplacementCount() - before, 1u);
    EXPECT_EQ(Key("DrawDate"), "150626");
    EXPECT_EQ(Key("Line1") + " ", Line(1));
    EXPECT_EQ(Key("Line2"), "");
}

// The generator's value after skip values from seed.
static int16_t RandomAfter(uint16_t seed, int skip) {
    SeedRandom(seed);
    for (int i = 0; i < skip; i++) NextRandom();
    return NextRandom();
}

TEST_F(StoredLinesTest, AStartWithTheSeedOfTheStoredLinesDoesNotDrawThemAgain) {
    // Two starts in the same second, and weekly starts 65,536 s apart, seed
    // the generator as the start that drew the stored lines did; the first
    // simulated draw must not replay line 0 and win at once.
    const struct {
        const char* generation;
        int64_t later;
    } cases[] = {{"1", 0}, {"2", 0}, {"2", 65536}, {"2", 2 * 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.generation) + " +" + std::to_string(c.later));
        SetKey("Generation", c.generation);
        SetKey("DrawDate", "010100");  // due: the first start renews
        SetKey("DrawTime", "0");
        Choose(kTestClock);
        std::string stored = Line(0);
        ASSERT_EQ(Key("DrawTime"), std::to_string(kTestClock));

        Choose(kTestClock + c.later);
        ASSERT_EQ(Line(0), stored);  // not renewed
        PickLineNumbers(DrawTable);
        std::string draw;
        for (int b = 0; b < BallsInUse(); b++) draw += std::to_string(DrawTable[b].Number) + " ";
        EXPECT_NE(draw, stored);
    }
}

TEST_F(StoredLinesTest, EveryOtherStartKeepsTheGeneratorsSequence) {
    SetKey("Generation", "1");
    SetKey("DrawDate", "010100");
    Choose(kTestClock);  // renewed: the lines come straight from the seed
    std::string renewed = Line(0);
    Ball expected[MAX_BALLS] = {};
    SeedRandom((uint16_t)kTestClock);
    PickLineNumbers(expected);
    for (int b = 0; b < 6; b++) EXPECT_EQ(BallTable[0][b].Number, expected[b].Number) << b;

    // Not renewed, another seed: the next value is the seed's first.
    Choose(kTestClock + 60);
    EXPECT_EQ(Line(0), renewed);
    int16_t next = NextRandom();
    EXPECT_EQ(next, RandomAfter((uint16_t)(kTestClock + 60), 0));
}

TEST(DrawDate, FormatsDayMonthYear) {
    setenv("TZ", "UTC0", 1);
    tzset();
    char text[16];
    const struct {
        int64_t when;
        const char* date;
    } cases[] = {{946684800, "010100"}, {819331200, "191295"}, {1104710400, "030105"}};
    for (const auto& c : cases) {
        FormatDrawDate(c.when, text, sizeof text);
        EXPECT_STREQ(text, c.date) << c.when;
    }
}
