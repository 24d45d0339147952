// The stored form of the password.  The pinned pairs below are what users'
// files hold: a change that alters any of them locks those users out.
#include <cstring>
#include <random>
#include <string>

#include "fixture.h"
#include "saverbase/password.h"

namespace {

std::string Converted(const char* typed) {
    char text[PASSWORD_BUFFER] = {};
    std::strncpy(text, typed, PASSWORD_BUFFER - 1);
    ConvertPassword(text);
    return text;
}

// Bytes as C escapes, so that a failure shows what was stored.
std::string Shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char part[8];
        if (c >= 0x21 && c < 0x7F) snprintf(part, sizeof part, "%c", c);
        else snprintf(part, sizeof part, "\\x%02X", c);
        out += part;
    }
    return out;
}

}  // namespace

TEST(PasswordScrambleTest, TypedPasswordsAreStoredInTheirPinnedForm) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        // One character: pass 1 only, with the length and then the constant
        // ('A' ^ 1 = '@', '@' ^ 0x66 = '&').
        {"a", "&"},
        {"b", "%"},
        {" ", "G"},
        // Two characters: both passes; the neighbour step takes effect
        // only between characters of different blocks.
        {"ab", "Cf"},
        {"a b", "d@a"},
        {"kelvora", "dI&j<s!"},
        {"wrong", "1/IdG"},
        {"s3cret", "U`S$5T"},
        {"x;y=[z]", ">eY>?Zd"},
        // Twenty characters, the most a field takes.
        {"abcdefghijklmnopqrst", "3!PucP!<UJKLMNUPQRr!"},
        {"12345678901234567890", "WF6tVN*|n8BB8z~(FN%r"},
        // Accented letters, upper-cased by the Windows-1252 rules first.
        {"\xE9", "\xAE"},
        {"\xE9t\xE9", "\xAF\xAFW"},
        {"\x9A\x9C", "\xEE" "b"},
        {"\xFF", "\xF9"},
        {"\xE0\xE8\xEC\xF2\xF9", "n\xC8\xA3\xB8\xCE"},
        {"Gr\xFC\xDF" "e", "\xF9\xD8\xAE!W"},
        // The empty password stays empty.
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(Converted(c.typed)), Shown(c.stored)) << Shown(c.typed);
}

TEST(PasswordScrambleTest, LetterCaseNeverMatters) {
    const struct {
        const char* one;
        const char* other;
    } cases[] = {
        {"kelvora", "KELVORA"}, {"KeLvOrA", "kElVoRa"}, {"ab", "Ab"},
        {"\xE9t\xE9", "\xC9T\xC9"},  // e acute
        {"\x9A", "\x8A"},            // s caron
        {"\x9C", "\x8C"},            // oe
        {"\x9E", "\x8E"},            // z caron
        {"\xFF", "\x9F"},            // y diaeresis
        {"\xE7\xE0", "\xC7\xC0"},    // c cedilla, a grave
    };
    for (const auto& c : cases) EXPECT_EQ(Converted(c.one), Converted(c.other)) << Shown(c.one);
    // Signs that look like a pair of cases stay apart.
    EXPECT_NE(Converted("\xF7"), Converted("\xD7"));  // division and multiplication
    EXPECT_NE(Converted("\xDF"), Converted("SS"));
}

TEST(PasswordScrambleTest, AStepKeepsOnlyAcceptedCharacters) {
    const struct {
        char before;
        int value;
        int changed;
        char after;
    } cases[] = {
        {'A', 1, 1, '@'},
        {'A', 0x101, 1, '@'},    // only the low 8 bits count
        {'A', 0x60, 1, '!'},
        {'A', 0xE0, 1, '\xA1'},
        {'\xE9', 0x01, 1, '\xE8'},
        {'A', 0x41, 0, 'A'},     // the zero code
        {'A', 0x4B, 0, 'A'},     // a line break
        {'A', 0x3E, 0, 'A'},     // DEL
        {'A', 0x61, 0, 'A'},     // a blank, which a read would trim away
        {'A', 0x1A, 0, 'A'},     // '[' and ']' make section headers
        {'A', 0x1C, 0, 'A'},
        {'A', 0x7C, 0, 'A'},     // '=' ends a key
        {'A', 0x7A, 0, 'A'},     // ';' and '#' start comments
        {'A', 0x62, 0, 'A'},
        {'A', 0x63, 0, 'A'},     // quotes, which some readers strip
        {'A', 0x66, 0, 'A'},
        {'A', 0x1D, 0, 'A'},     // '\\', an escape to some readers
        {'\xE9', 0x49, 0, '\xE9'},  // the no-break space
        {'\xE9', 0x44, 0, '\xE9'},  // the soft hyphen
        {'\xE9', 0x70, 0, '\xE9'},  // 0x99, of the range other readers take for controls
    };
    for (const auto& c : cases) {
        char ch = c.before;
        EXPECT_EQ(ScrambleStep(&ch, c.value), c.changed) << int((unsigned char)c.before) << "^" << c.value;
        EXPECT_EQ((unsigned char)ch, (unsigned char)c.after) << int((unsigned char)c.before) << "^" << c.value;
    }
}

TEST(PasswordScrambleTest, EveryShortTextKeepsItsLengthAndNoBlankAtItsEnds) {
    // Every text of one or two characters that a field can take, and many
    // longer ones: the stored form has the same length, holds no blank,
    // line break or control code that a read could lose at either end.
    auto check = [](const std::string& typed) {
        char text[PASSWORD_BUFFER] = {};
        std::memcpy(text, typed.data(), typed.size());
        ConvertPassword(text);
        size_t n = std::strlen(text);
        if (n != typed.size()) return false;
        auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
        if (blank(text[0]) || blank(text[n - 1])) return false;
        for (size_t i = 0; i < n; i++)
            if ((unsigned char)text[i] < 0x20 || text[i] == 0x7F) return false;
        return true;
    };
    for (int a = 0x20; a <= 0xFF; a++) {
        ASSERT_TRUE(check(std::string(1, char(a)))) << a;
        for (int b = 0x20; b <= 0xFF; b++) ASSERT_TRUE(check({char(a), char(b)})) << a << "," << b;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 20000; i++) {
        std::string typed(1 + random() % 20, ' ');
        for (char& c : typed) c = char(0x20 + random() % 0xE0);
        ASSERT_TRUE(check(typed)) << Shown(typed);
    }
}

class PasswordStorageTest : public SaverTest {};

TEST_F(PasswordStorageTest, StoredFormsReadBackAsWritten) {
    std::mt19937 random(11);
    for (int i = 0; i < 80; i++) {
        std::string typed(1 + random() % 20, ' ');
        for (char& c : typed) c = char(0x20 + random() % 0xE0);
        std::string stored = Converted(typed.c_str());
        WritePrivateProfileString("ScreenSaver", "Password", stored.c_str(), "control.ini");
        char back[PASSWORD_BUFFER];
        GetPrivateProfileString("ScreenSaver", "Password", "", back, sizeof back, "control.ini");
        ASSERT_EQ(Shown(back), Shown(stored)) << Shown(typed);
    }
}
