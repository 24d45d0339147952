/*
 * Reading initialisation files: defaults, cutting to the caller's buffer,
 * integers, name matching, Windows-1252 bytes, lists of names, and where
 * file names resolve.  Writing and its guarantees are tested in the other
 * files of this folder.
 */
#include <climits>
#include <cstring>

#include "profile_test_support.h"

using namespace profiletest;

namespace {

const char kFixture[] =
    "Orphan=before any section\n"
    "[Screen Saver.Lottery]\n"
    "  Speed =  5  \n"
    "Name=ABCDEFGH\n"
    "Empty=\n"
    "Blank=   \t\n"
    "no equals sign here\n"
    "Speed=second of the name\n"
    "; Hidden=in a comment\n"
    "[Screen Saver.Lottery]\n"
    "Late=in a duplicate section\n"
    "[Numbers]\n"
    "a=  12abc\n"
    "b=-3\n"
    "c=+7\n"
    "d=abc\n"
    "e=\n"
    "f=2147483648\n"
    "g=-99999999999\n"
    "h=- 5\n"
    "i=\t42\n";

class ProfileRead : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        PutControlIni(kFixture);
    }
};

TEST_F(ProfileRead, ValuesDefaultsAndEmptyValues) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Screen Saver.Lottery", "Speed", "5"},      // trimmed, first of duplicate keys
        {"Screen Saver.Lottery", "Name", "ABCDEFGH"},
        {"Screen Saver.Lottery", "Empty", ""},       // present but empty: not the default
        {"Screen Saver.Lottery", "Blank", ""},
        {"Screen Saver.Lottery", "Missing", "<default>"},
        {"Screen Saver.Lottery", "Hidden", "<default>"},    // comment lines are not keys
        {"Screen Saver.Lottery", "Late", "<default>"},      // only the first section counts
        {"Screen Saver.Lottery", "no equals sign here", "<default>"},
        {"Missing Section", "Speed", "<default>"},
        {"Orphan", "Orphan", "<default>"},           // keys before any section are ignored
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.key;

    EXPECT_EQ(Read("Screen Saver.Lottery", "Speed", "x", "missing.ini"), "x");
    EXPECT_EQ(Read("Screen Saver.Lottery", "Missing", nullptr), "");
}

TEST_F(ProfileRead, NamesIgnoreCaseAndSurroundingBlanks) {
    EXPECT_EQ(Read("screen saver.LOTTERY", "speed"), "5");
    EXPECT_EQ(Read("  Screen Saver.Lottery\t", " NAME "), "ABCDEFGH");
    EXPECT_EQ(GetPrivateProfileInt("NUMBERS", "B", 0, "control.ini"), UINT(-3));
}

TEST_F(ProfileRead, CutsToTheBufferAndCountsWhatItCopied) {
    struct Case {
        const char* key;
        const char* defaultText;
        int size;
        const char* expected;
    } cases[] = {
        {"Name", "", 7, "ABCDEF"},  // eight characters into seven bytes
        {"Name", "", 8, "ABCDEFG"},
        {"Name", "", 9, "ABCDEFGH"},
        {"Name", "", 1, ""},
        {"Missing", "Default", 4, "Def"},  // the default is cut the same way
        {"Empty", "Default", 4, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        int count = GetPrivateProfileString("Screen Saver.Lottery", c.key, c.defaultText, buffer,
                                            c.size, "control.ini");
        EXPECT_STREQ(buffer, c.expected) << c.key << " into " << c.size;
        EXPECT_EQ(count, int(strlen(c.expected))) << c.key << " into " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }

    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(GetPrivateProfileString("Screen Saver.Lottery", "Name", "", buffer, 0, "control.ini"), 0);
    EXPECT_EQ(GetPrivateProfileString("Screen Saver.Lottery", "Name", "", buffer, -5, "control.ini"), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetPrivateProfileString("Screen Saver.Lottery", "Name", "", nullptr, 10, "control.ini"), 0);
}

TEST_F(ProfileRead, Integers) {
    struct Case {
        const char* key;
        UINT expected;
    } cases[] = {
        {"a", 12}, {"b", UINT(-3)}, {"c", 7}, {"d", 0}, {"e", 0},
        {"f", UINT(INT_MAX)}, {"g", UINT(INT_MIN)}, {"h", 0}, {"i", 42},
        {"missing", UINT(-1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Numbers", c.key, -1, "control.ini"), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("Missing Section", "a", 17, "control.ini"), 17u);
    EXPECT_EQ(GetPrivateProfileInt("Numbers", "a", 17, "missing.ini"), 17u);
}

TEST_F(ProfileRead, NullNamesListSectionsAndKeys) {
    char buffer[64];
    int count = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "control.ini");
    EXPECT_EQ(std::string(buffer, size_t(count) + 1),
              std::string("Screen Saver.Lottery\0Numbers\0", 30));

    count = GetPrivateProfileString("Numbers", nullptr, "", buffer, sizeof buffer, "control.ini");
    EXPECT_EQ(std::string(buffer, size_t(count) + 1), std::string("a\0b\0c\0d\0e\0f\0g\0h\0i\0\0", 19));

    // Too small a buffer: cut, still two zeros at the end, size - 2.
    count = GetPrivateProfileString(nullptr, nullptr, "", buffer, 10, "control.ini");
    EXPECT_EQ(count, 8);
    EXPECT_EQ(std::string(buffer, 10), std::string("Screen S\0\0", 10));
}

TEST_F(ProfileRead, BytesAreKeptAsTheyAre) {
    // Windows-1252: 0xA3 is the pound sign.  A NUL byte ends the value, as
    // the caller's text is zero-terminated.
    PutControlIni(std::string("[S]\nPrefix=\xA3 \nNul=ab\0cd\nAfter=ok\n", 33));
    EXPECT_EQ(Read("S", "Prefix"), "\xA3");
    EXPECT_EQ(Read("S", "Nul"), "ab");
    EXPECT_EQ(Read("S", "After"), "ok");

    ASSERT_TRUE(WritePrivateProfileString("S", "Prefix", "\xA3\xA3 x\xE9", "control.ini"));
    EXPECT_EQ(Read("S", "Prefix"), "\xA3\xA3 x\xE9");
    EXPECT_NE(ReadBytes(controlIni()).find("Prefix=\xA3\xA3 x\xE9\n"), std::string::npos);
}

TEST_F(ProfileRead, FileNamesResolveInTheWindowsDirectory) {
    char buffer[512];
    UINT length = GetWindowsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), windowsDir().string());

    // Too small a buffer gets the size it needs.
    EXPECT_EQ(GetWindowsDirectory(buffer, length), length + 1);

    // The environment is read at every call; a relative XDG_CONFIG_HOME is
    // not used, HOME is.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    length = GetWindowsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), (dir_ / "home" / ".config" / "kelvora").string());
    EXPECT_EQ(Read("Screen Saver.Lottery", "Name"), "<default>");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "control.ini"));
    EXPECT_EQ(ReadBytes(dir_ / "home" / ".config" / "kelvora" / "control.ini"), "[S]\nk=v\n");

    // A name with a slash is used as given.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    std::string path = (windowsDir() / "control.ini").string();
    EXPECT_EQ(Read("Screen Saver.Lottery", "Name", "", path.c_str()), "ABCDEFGH");
}

TEST_F(ProfileRead, NamesThatCouldEscapeAreRefused) {
    fs::create_directories(dir_ / "config" / "x");
    WriteBytes(dir_ / "config" / "outside.ini", "[S]\nk=outside\n");
    std::string throughParent = (windowsDir() / ".." / "outside.ini").string();
    const char* names[] = {"", "..", ".", "../outside.ini", "x/../../outside.ini",
                           throughParent.c_str(), "dir/", nullptr};
    for (const char* name : names) {
        EXPECT_EQ(Read("S", "k", "<default>", name), "<default>") << (name ? name : "(null)");
        EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", name)) << (name ? name : "(null)");
    }
    EXPECT_EQ(ReadBytes(dir_ / "config" / "outside.ini"), "[S]\nk=outside\n");
    EXPECT_EQ(FileNames(dir_ / "config"), (std::set<std::string>{"kelvora", "outside.ini", "x"}));
}

}  // namespace
