/*
 * Writing initialisation files: one key changes and every other byte stays,
 * new keys, sections and files land where they should, deletions, refused
 * names and values, and the file's mode.  Failure, concurrency and bad-input
 * guarantees are in profile_safety_test.cpp.
 */
#include <sys/stat.h>

#include "profile_test_support.h"

using namespace profiletest;

namespace {

// Calls the profile writing functions on a small control.ini and compares the raw bytes left on
// disk, so a stray space, a changed line ending or a moved line counts as a failure. The usual
// path is to put a fixture in place, write through the API by bare file name, then read the file
// directly. The inherited fixture points XDG_CONFIG_HOME into a new directory, which is where that
// bare name leads. Tests that loop over cases share one directory, so they reset the file
// themselves between rounds.
class ProfileWrite : public ProfileTest {};

TEST_F(ProfileWrite, ChangesOneKeyAndKeepsEveryOtherByte) {
    PutControlIni(
        "Orphan=kept\r\n"
        "; Kelvora settings\r\n"
        "\r\n"
        "[Screen Saver.Lottery]\r\n"
        "  Speed =  5  \r\n"
        "Balls=6\r\n"
        "a line without an equals sign\r\n"
        "; closing comment\r\n"
        "\r\n"
        "[Other]\r\n"
        "Key = Value\r\n"
        "[other]\r\n"
        "Key=Second\r\n");

    // Names match without regard to case, but the file's own spelling stays. Indentation and the
    // spaces around the equals sign survive, while the spaces after the old value go with it: "
    // Speed =  5  " becomes "  Speed =  7".
    ASSERT_TRUE(WritePrivateProfileString("screen saver.lottery", "SPEED", "7", "control.ini"));
    // A new key goes right after the section's last key line, here Balls=6, and so ahead of the
    // line without an equals sign and the closing comment.
    ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Lottery", "Drop", "1", "control.ini"));
    // Both [Other] and [other] match, and only the first is changed. With an empty value the space
    // after the equals sign goes too, leaving "Key =".
    ASSERT_TRUE(WritePrivateProfileString("OTHER", "key", "", "control.ini"));
    ASSERT_TRUE(WritePrivateProfileString("New Section", "First", "\xA3", "control.ini"));

    EXPECT_EQ(ReadBytes(controlIni()),
              "Orphan=kept\r\n"
              "; Kelvora settings\r\n"
              "\r\n"
              "[Screen Saver.Lottery]\r\n"
              "  Speed =  7\r\n"
              "Balls=6\r\n"
              "Drop=1\r\n"
              "a line without an equals sign\r\n"
              "; closing comment\r\n"
              "\r\n"
              "[Other]\r\n"
              "Key =\r\n"
              "[other]\r\n"
              "Key=Second\r\n"
              "\r\n"
              "[New Section]\r\n"
              "First=\xA3\r\n");
    // An empty text leaves the key present: the default does not come back.
    EXPECT_EQ(Read("Other", "Key"), "");
    EXPECT_EQ(Read("Screen Saver.Lottery", "Speed"), "7");
}

// key nullptr removes the section; value nullptr removes the key.
struct EditCase {
    const char* name;
    // nullptr means no file at all, while "" means a file of zero bytes.
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// Deleting a section takes its comments and one neighbouring blank line with it: [B] between [A]
// and [C] leaves a single blank line, and [B] at the end leaves none. Replacing touches the first
// duplicate key only, but deleting removes all of them.
const EditCase kEdits[] = {
    {"new file", nullptr, "A", "k", "v", "[A]\nk=v\n"},
    {"empty file", "", "A", "k", "v", "[A]\nk=v\n"},
    {"new key after the last key", "[A]\nx=1\n\n; about B\n[B]\n", "A", "y", "2",
     "[A]\nx=1\ny=2\n\n; about B\n[B]\n"},
    {"new key in a section without keys", "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n"},
    {"new key, last line without newline", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"new key, header without newline", "[A]", "A", "y", "2", "[A]\ny=2\n"},
    {"CRLF, last line without newline", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    {"new section, last line without newline", "[A]\nx=1", "B", "z", "3",
     "[A]\nx=1\n\n[B]\nz=3\n"},
    {"new section after a blank line", "[A]\nx=1\n\n", "B", "z", "3", "[A]\nx=1\n\n[B]\nz=3\n"},
    {"line ending decided by the first line", "; c\r\n[A]\nx=1\n", "B", "z", "3",
     "; c\r\n[A]\nx=1\n\r\n[B]\r\nz=3\r\n"},
    {"first of duplicate keys replaced", "[A]\nx=1\nx=2\n", "A", "X", "9", "[A]\nx=9\nx=2\n"},
    {"delete key and its duplicates", "[A]\nx=1\ny=2\nx=3\n[B]\nx=4\n", "A", "x", nullptr,
     "[A]\ny=2\n[B]\nx=4\n"},
    {"delete missing key", "[A]\nx=1\n", "A", "nope", nullptr, "[A]\nx=1\n"},
    {"delete section in the middle", "[A]\nx=1\n\n[B]\n; b\ny=2\n\n[C]\nz=3\n", "b", nullptr,
     nullptr, "[A]\nx=1\n\n[C]\nz=3\n"},
    {"delete last section", "[A]\nx=1\n\n[B]\ny=2\n", "B", nullptr, nullptr, "[A]\nx=1\n"},
    {"delete duplicate sections", "[A]\nx=1\n[B]\nb=1\n[a]\ny=2\n", "A", nullptr, nullptr,
     "[B]\nb=1\n"},
};

TEST_F(ProfileWrite, EditsLandWhereTheyShould) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The cases share one directory, so the last result must go or a case without a file would
        // start from it. The error code keeps a file that is already absent from throwing.
        fs::remove(controlIni(), ignored);
        if (c.before) PutControlIni(c.before);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
        EXPECT_EQ(ReadBytes(controlIni()), c.after);
    }
}

TEST_F(ProfileWrite, DeletingFromAMissingFileCreatesNothing) {
    EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, "control.ini"));
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "control.ini"));
    // Checks the directory rather than the file, since a write that creates control.ini also
    // creates its missing parents.
    EXPECT_FALSE(fs::exists(windowsDir()));
}

TEST_F(ProfileWrite, RefusesWhatWouldReadBackAsSomethingElse) {
    // Written as they stand, these would parse differently: key "k=x" with value "v" gives the
    // line k=x=v, which reads as key k with value x=v. Likewise ";k" would start a comment and
    // "[k" a section header.
    const std::string fixture = "[A]\nk=v\n";
    PutControlIni(fixture);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "k", "two\nlines"}, {"A", "k", "cr\rhere"},    {"A", "k=x", "v"},
        {"A", "", "v"},           {"A", "  ", "v"},          {"A", ";k", "v"},
        {"A", "[k", "v"},         {"A", "k\n", "v"},         {"", "k", "v"},
        {"a]b", "k", "v"},        {"a\nb", "k", "v"},        {nullptr, "k", "v"},
    };
    for (const Case& c : cases) {
        // Only the section can be null in this table, and streaming a null char pointer is
        // undefined, hence the substitute text.
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"))
            << (c.section ? c.section : "(null)") << " / " << c.key << " / " << c.value;
    }
    EXPECT_EQ(ReadBytes(controlIni()), fixture);
}

TEST_F(ProfileWrite, CreatesPrivateDirectoriesAndKeepsTheFilesMode) {
    // Two levels that do not exist yet, so the write has to make three directories. windowsDir()
    // still names the old place, so the path is built by hand below.
    setenv("XDG_CONFIG_HOME", (dir_ / "a" / "b").c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", "control.ini"));
    fs::path created = dir_ / "a" / "b" / "kelvora";
    struct stat info;
    for (const fs::path& p : {dir_ / "a", dir_ / "a" / "b", created}) {
        ASSERT_EQ(stat(p.c_str(), &info), 0) << p;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << p;
    }
    ASSERT_EQ(stat((created / "control.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // 0640 differs from the 0600 a new file gets, so a write that put a fresh file in place
    // without copying the mode would show here.
    chmod((created / "control.ini").c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", "control.ini"));
    ASSERT_EQ(stat((created / "control.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ProfileWrite, ALinkedFileStaysALink) {
    fs::create_directories(windowsDir());
    WriteBytes(dir_ / "real.ini", "[A]\nk=v\n");
    fs::create_symlink(dir_ / "real.ini", controlIni());
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", "control.ini"));
    // Reading through controlIni() would look right even if the link had been replaced by a plain
    // file, so the link and its target are checked separately.
    EXPECT_TRUE(fs::is_symlink(controlIni()));
    EXPECT_EQ(ReadBytes(dir_ / "real.ini"), "[A]\nk=w\n");
}

}  // namespace

namespace {

TEST_F(ProfileWrite, SeveralKeysInOneWriteGiveWhatKeyByKeyGives) {
    // "drawdate" names the same key as "DrawDate", so one batch sets it twice and the later value,
    // 160626, must win as it does in separate writes.
    const char* keys[] = {"DrawDate", "DrawTime", "Line0", "Line1", "drawdate"};
    const char* values[] = {"150626", "1781524800", "3 17 22 41 45 9 ", "", "160626"};
    // The last two fixtures lack the section, so it must be appended, in the last case with CR
    // endings and without touching the Line0 that belongs to [S].
    const char* fixtures[] = {
        nullptr,
        "",
        "; mine\r\n[ScreenSaver.QUIRN]\r\nLine1=4 5 6\r\nTotaliserCount=9.5\r\n\r\n[Other]\r\nx=1\r\n",
        "[Other]\nx=1",
        "[S]\rLine0=1 2 3\r",
    };
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture ? fixture : "(no file)");
        std::error_code ignored;
        fs::remove(controlIni(), ignored);
        if (fixture) PutControlIni(fixture);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.QUIRN", keys[i], values[i], "control.ini"));
        // The expected bytes come from the single-key function, so this test proves only that both
        // ways agree; the exact layout is pinned by the tests above.
        std::string keyByKey = ReadBytes(controlIni());

        fs::remove(controlIni(), ignored);
        if (fixture) PutControlIni(fixture);
        ASSERT_TRUE(WritePrivateProfileKeys("ScreenSaver.QUIRN", keys, values, 5, "control.ini"));
        EXPECT_EQ(ReadBytes(controlIni()), keyByKey);
    }
}

TEST_F(ProfileWrite, SeveralKeysAreWrittenAllOrNone) {
    const std::string fixture = "[S]\nk=v\n";
    PutControlIni(fixture);
    // The bad key sits between two good ones, so a function that wrote as it went would already
    // have left a=1 in the file.
    const char* keys[] = {"a", "b=c", "d"};
    const char* values[] = {"1", "2", "3"};
    EXPECT_FALSE(WritePrivateProfileKeys("S", keys, values, 3, "control.ini"));
    const char* badValues[] = {"1", "2", "two\nlines"};
    const char* goodKeys[] = {"a", "b", "c"};
    EXPECT_FALSE(WritePrivateProfileKeys("S", goodKeys, badValues, 3, "control.ini"));
    EXPECT_EQ(ReadBytes(controlIni()), fixture);

    // A null value deletes its key, as it does key by key.
    const char* deletion[] = {"1", nullptr};
    // One batch adds and deletes: a=1 goes in after k=v, then k is removed, leaving a=1 alone
    // under [S].
    const char* pair[] = {"a", "k"};
    ASSERT_TRUE(WritePrivateProfileKeys("S", pair, deletion, 2, "control.ini"));
    EXPECT_EQ(ReadBytes(controlIni()), "[S]\na=1\n");
}

}  // namespace
