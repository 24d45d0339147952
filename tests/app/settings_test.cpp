// Reading the settings record and writing integer keys.
#include "fixture.h"

// Checks both directions between "control.ini" and the program: text stored with SetKey is read by
// LoadSettings into the global Settings record, and numbers written by WriteIntSetting are read
// back as text with Key. Settings changes only when LoadSettings runs, so each case stores its
// keys first and loads afterwards. The cases of one table share the file, and a key keeps its last
// text until a later case replaces it.
class SettingsTest : public SaverTest {};

TEST_F(SettingsTest, DefaultsWithoutAFile) {
    LoadSettings();
    EXPECT_EQ(Settings.PWProtected, 0);
    EXPECT_EQ(Settings.Lines, 1);
    EXPECT_EQ(Settings.Balls, 6);
    EXPECT_EQ(Settings.Generation, 0);
    EXPECT_EQ(Settings.Clear, 0);
    EXPECT_EQ(Settings.FootPrints, 0);
    EXPECT_EQ(Settings.DisplayRandom, 1);
    EXPECT_EQ(Settings.Dropper, 1);
    EXPECT_EQ(Settings.BallSize, 1);
    // Worked out from BallSize, whose default of 1 means 100 pixels.
    EXPECT_EQ(Settings.BallPixels, 100);
    EXPECT_EQ(Settings.Totaliser, 0);
    EXPECT_EQ(Settings.TotaliserCount, 0.0);
    EXPECT_EQ(Settings.TotaliserCost, 1.0f);
    EXPECT_EQ(Settings.TotaliserReset, 0);
    EXPECT_EQ(Settings.DisplayDraw, 1);
    EXPECT_STREQ(Settings.TotaliserPrefix, "\xA3");
    EXPECT_STREQ(Settings.DrawDate, "020372");
    EXPECT_STREQ(Settings.DrawTime, "0");
}

TEST_F(SettingsTest, TextValuesAreCutAndChecked) {
    // The limits are 10 characters for the prefix and 19 for the draw time, and longer text loses
    // its tail. A date that is too short is replaced whole by the default, not padded.
    const struct {
        const char* key;
        const char* stored;
        const char* field;  // which text field to check
        const char* expected;
    } cases[] = {
        {"DrawDate", "0203", "DrawDate", "020372"},        // not six characters
        {"DrawDate", "19129599", "DrawDate", "191295"},    // longer: first six
        {"DrawDate", "", "DrawDate", "020372"},
        {"TotaliserPrefix", "ABCDEFGHIJKL", "TotaliserPrefix", "ABCDEFGHIJ"},
        {"TotaliserPrefix", "", "TotaliserPrefix", ""},   // present and empty stays empty
        {"TotaliserPrefix", "\x80 ", "TotaliserPrefix", "\x80"},
        {"DrawTime", "12345678901234567890123", "DrawTime", "1234567890123456789"},
    };
    for (const auto& c : cases) {
        SetKey(c.key, c.stored);
        LoadSettings();
        // Held as a std::string so that the texts are compared and not their addresses. A field
        // name other than the two tested here falls through to TotaliserPrefix.
        std::string got = std::string(c.field) == "DrawDate" ? Settings.DrawDate
                          : std::string(c.field) == "DrawTime" ? Settings.DrawTime
                                                               : Settings.TotaliserPrefix;
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(SettingsTest, MoneyValues) {
    // A number is read as far as it goes, so "12.5abc" gives 12.5, and text with no number or a
    // value that is not finite gives 0. A cost that is present but unreadable therefore becomes 0,
    // not the default of 1. A float could not hold the second total: it would become 1234567.875.
    const struct {
        const char* count;
        const char* cost;
        double expectedCount;
        float expectedCost;
    } cases[] = {
        {"", "letters", 0.0, 0.0f},  // empty total (after a jackpot), cost that is no number
        {"1234567.890000", "2.50", 1234567.89, 2.5f},  // the total keeps double precision
        {"nan", "inf", 0.0, 0.0f},
        {"-inf", "nan", 0.0, 0.0f},
        {"12.5abc", "0.10", 12.5, 0.1f},
    };
    for (const auto& c : cases) {
        SetKey("TotaliserCount", c.count);
        SetKey("TotaliserCost", c.cost);
        LoadSettings();
        EXPECT_DOUBLE_EQ(Settings.TotaliserCount, c.expectedCount) << c.count;
        EXPECT_FLOAT_EQ(Settings.TotaliserCost, c.expectedCost) << c.cost;
    }
}

TEST_F(SettingsTest, BallPixelsFollowBallSize) {
    const struct {
        const char* size;
        // Sizes outside 0 to 2 fall back to 100 pixels, while "x" reads as the number 0 and so
        // gives the small ball of 50.
        int16_t pixels;
    } cases[] = {{"0", 50}, {"1", 100}, {"2", 150}, {"7", 100}, {"-1", 100}, {"x", 50}};
    for (const auto& c : cases) {
        SetKey("BallSize", c.size);
        LoadSettings();
        EXPECT_EQ(Settings.BallPixels, c.pixels) << c.size;
    }
}

TEST_F(SettingsTest, WriteIntSettingWritesUnsignedDecimal) {
    WriteIntSetting(SectionName, "Balls", 10);
    EXPECT_EQ(Key("Balls"), "10");
    WriteIntSetting(SectionName, "Lines", -1);
    // The value is written as 16 unsigned bits, so -1 comes out as 65536 - 1.
    EXPECT_EQ(Key("Lines"), "65535");
}

TEST_F(SettingsTest, StringBuffersHoldTheirTexts) {
    EXPECT_STREQ(SectionName, "ScreenSaver.QUIRN");
    EXPECT_STREQ(IniFileName, "control.ini");
    EXPECT_STREQ(PWProtectedKey, "PWProtected");
    // The password's section is not SectionName: it lacks the ".QUIRN" ending, so the two must not
    // be swapped.
    EXPECT_STREQ(PasswordSection, "ScreenSaver");
    EXPECT_STREQ(PasswordKey, "Password");
    EXPECT_STREQ(HelpFileName, "control.hlp");
    EXPECT_STREQ(ChangePasswordCaption, "Change Password");
}
