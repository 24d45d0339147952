/*
 * Files in the shapes other editors leave: a UTF-8 byte-order mark, lines
 * ended by a carriage return alone, and UTF-16 text with its mark.  Each is
 * read as it is meant, and a write keeps the file's shape: the mark, the
 * line endings and the encoding of every other byte.
 */
#include <string>

#include "profile_test_support.h"

using namespace profiletest;

namespace {

class ProfileShapes : public ProfileTest {};

// UTF-16 with its mark, from text whose characters are all below U+0100
// except the ones given as code points in wide.
std::string Utf16(bool bigEndian, const std::u16string& text) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = char(unit >> 8), low = char(unit & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
    return out;
}

struct ShapeCase {
    const char* name;
    std::string before;
    const char* key;    // read before the write, then written
    const char* found;  // its value as read
    const char* value;  // the value written (Windows-1252)
    std::string after;
};

TEST_F(ProfileShapes, ReadsAndWritesKeepTheFilesShape) {
    const ShapeCase cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\nx=1\n", "x", "1", "2", "\xEF\xBB\xBF[S]\nx=2\n"},
        {"UTF-8 mark, values in UTF-8", "\xEF\xBB\xBF[S]\r\nx=\xC2\xA3\r\n", "x", "\xA3", "\xA3\xA3",
         "\xEF\xBB\xBF[S]\r\nx=\xC2\xA3\xC2\xA3\r\n"},
        {"UTF-8 mark, new section", "\xEF\xBB\xBF[T]\nx=1\n", "y", "<default>", "2",
         "\xEF\xBB\xBF[T]\nx=1\n\n[S]\ny=2\n"},
        {"CR alone", "[S]\rx=1\r; end\r", "x", "1", "7", "[S]\rx=7\r; end\r"},
        {"CR alone, new key", "[S]\rx=1\r", "y", "<default>", "2", "[S]\rx=1\ry=2\r"},
        {"CR alone, new section", "[T]\rx=1\r", "y", "<default>", "2", "[T]\rx=1\r\r[S]\ry=2\r"},
        {"CR alone, last line open", "[S]\rx=1", "x", "1", "2", "[S]\rx=2"},
        {"UTF-16 little-endian", Utf16(false, u"[S]\r\nx=1\r\nw=\u4E2D\r\n"), "x", "1", "\xA3",
         Utf16(false, u"[S]\r\nx=\u00A3\r\nw=\u4E2D\r\n")},
        {"UTF-16 big-endian", Utf16(true, u"[S]\r\nx=1\r\n"), "y", "<default>", "\x80",
         Utf16(true, u"[S]\r\nx=1\r\ny=\u20AC\r\n")},
        {"UTF-16, a character beyond the plane", Utf16(false, u"[S]\nw=\U0001F600\nx=\u00E9\n"), "x",
         "\xE9", "3", Utf16(false, u"[S]\nw=\U0001F600\nx=3\n")},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutControlIni(c.before);
        EXPECT_EQ(Read("S", c.key), c.found);
        ASSERT_TRUE(WritePrivateProfileString("S", c.key, c.value, "control.ini"));
        EXPECT_EQ(ReadBytes(controlIni()), c.after);
        EXPECT_EQ(Read("s", c.key), c.value);
    }
}

TEST_F(ProfileShapes, UnicodeTextWithoutAWindowsCharacterReadsAsAQuestionMark) {
    PutControlIni(Utf16(false, u"[S]\r\nw=a\u4E2Db\r\n"));
    EXPECT_EQ(Read("S", "w"), "a?b");
    PutControlIni("\xEF\xBB\xBF[S]\nw=a\xE4\xB8\xAD" "b\nv=\xFF\n");
    EXPECT_EQ(Read("S", "w"), "a?b");
    EXPECT_EQ(Read("S", "v"), "\xFF");  // not UTF-8 after all: the byte as it is
}

TEST_F(ProfileShapes, BrokenUtf16IsLeftUntouched) {
    const std::string cases[] = {
        Utf16(false, u"[S]\r\nx=1\r\n") + "\x41",               // an odd byte at the end
        Utf16(false, std::u16string(u"[S]\nx=1\nw=") + char16_t(0xD800) + u"\n"),  // a lone half
    };
    // Each case has a file of its own: the reason is told once per file.
    int round = 0;
    for (const std::string& before : cases) {
        std::string name = "broken" + std::to_string(round++) + ".ini";
        fs::create_directories(windowsDir());
        WriteBytes(windowsDir() / name, before);
        EXPECT_EQ(Read("S", "x", "<default>", name.c_str()), "1");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WritePrivateProfileString("S", "x", "2", name.c_str()));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("UTF-16"), std::string::npos) << said;
        EXPECT_EQ(ReadBytes(windowsDir() / name), before);
    }
}

}  // namespace
