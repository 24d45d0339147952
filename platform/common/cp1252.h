// Windows-1252, the character set of every text the application handles:
// bytes 0x80-0x9F hold typographic characters, the rest are Latin-1.  One
// table serves the glyph look-up of text and the typed characters of input,
// and the conversions to and from the UTF-8 of the desktop (titles, typed
// text, the clipboard).
#pragma once

#include <cstdint>
#include <string>

// Comparison without regard to case by the code page's rules: the
// platform's lstrcmpi (platform.h), for the layers below the window layer,
// which do not include that header.
int lstrcmpi(const char* a, const char* b);

namespace platform {

// Bytes 0x80-0x9F as Unicode; the five unassigned bytes stay as their C1
// controls, which no font has and no keyboard types.
inline constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline uint32_t Cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return byte;
}

// The byte of a code point, or -1 when Windows-1252 has none (C1 controls
// included: they are not characters there).
inline int UnicodeToCp1252(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return int(codePoint);
    if (codePoint < 0xA0) return -1;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == codePoint) return 0x80 + i;
    return -1;
}

// UTF-8 text as Windows-1252 bytes; characters the code page lacks, and
// malformed sequences, are dropped.
std::string Utf8ToWindows1252(const char* text);
// Windows-1252 bytes as UTF-8; the five unassigned bytes become their C1
// controls, which no font shows.
std::string Windows1252ToUtf8(const char* text);

}  // namespace platform
