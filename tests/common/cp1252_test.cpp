// The Windows-1252 code page against the UTF-8 of the desktop: typed text,
// titles and the clipboard all pass through these two conversions.
#include <gtest/gtest.h>

#include "platform/common/cp1252.h"

namespace {

TEST(Cp1252, Utf8TextBecomesWindows1252DroppingWhatTheCodePageLacks) {
    struct Case {
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "a"},
        {"Ab1 ", "Ab1 "},
        {"\xC2\xA3", "\xA3"},                     // pound sign
        {"\xC3\xBF", "\xFF"},                     // y with diaeresis
        {"\xE2\x82\xAC", "\x80"},                 // euro sign
        {"\xE2\x80\x94\xC5\xB8", "\x97\x9F"},     // em dash, Y with diaeresis
        {"\xC2\x85", ""},                         // a C1 control, not a character
        {"\xE2\x98\x83", ""},                     // a snowman: not in the code page
        {"\xF0\x9F\x98\x80x", "x"},               // four-byte form, then a letter
        {"\xC3", ""},                             // cut short at the end
        {"\xC3z", "z"},                           // cut short before a letter
        {"\x80\xBFq", "q"},                       // stray continuation bytes
        {"\xC1\x81", ""},                         // overlong 'A'
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8ToWindows1252(c.utf8), c.expected) << "input " << c.utf8;
}

TEST(Cp1252, Windows1252TextBecomesUtf8AndBack) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    };
    const Case cases[] = {
        {"Kelvora Setup", "Kelvora Setup"},
        {"\xA3 2.50", "\xC2\xA3 2.50"},         // pound sign
        {"\x80", "\xE2\x82\xAC"},              // euro sign
        {"\x97\x9F", "\xE2\x80\x94\xC5\xB8"},  // em dash, Y with diaeresis
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Windows1252ToUtf8(c.cp1252), c.utf8) << "input " << c.cp1252;
        EXPECT_EQ(platform::Utf8ToWindows1252(c.utf8), c.cp1252) << "back from " << c.utf8;
    }
}

TEST(Cp1252, EveryAssignedByteSurvivesTheTripThroughUtf8) {
    // The five unassigned bytes travel as C1 controls, which are no
    // characters of the code page, so they do not come back.
    for (int byte = 1; byte < 256; ++byte) {
        const char text[2] = {char(byte), 0};
        const std::string utf8 = platform::Windows1252ToUtf8(text);
        const bool unassigned = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
                                byte == 0x9D;
        EXPECT_EQ(platform::Utf8ToWindows1252(utf8.c_str()), unassigned ? "" : text)
            << "byte " << byte;
    }
}

}  // namespace
