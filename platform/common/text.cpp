// Windows-1252 string helpers every layer uses: comparison without regard
// to case (class and message names, profile keys, mnemonics), upper case,
// and the conversions to and from UTF-8 that the backends need.
#include <cstring>

#include "platform/common/cp1252.h"
#include "platform/common/types.h"

namespace {

// Upper case by the Windows-1252 rules: ASCII letters, the accented
// letters of 0xE0-0xFE (0xF7 is the division sign), and the four letters
// whose capitals sit elsewhere in the code page.
unsigned char Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

}  // namespace

int lstrcmpi(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q) {
        int d = int(Upper(*p)) - int(Upper(*q));
        if (d != 0) return d < 0 ? -1 : 1;
        if (!*p) return 0;
    }
}

int lstrlen(const char* text) { return text ? int(std::strlen(text)) : 0; }

char* AnsiUpper(char* text) {
    uintptr_t v = reinterpret_cast<uintptr_t>(text);
    // A value below 0x10000 is one character passed in place of a string.
    if (v < 0x10000) return reinterpret_cast<char*>(uintptr_t(Upper((unsigned char)(v & 0xFF))));
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = Upper(*p);
    return text;
}

namespace platform {

std::string Utf8ToWindows1252(const char* text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t codePoint;
        int extra;
        if (*p < 0x80) {
            codePoint = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            codePoint = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            codePoint = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            codePoint = *p & 0x07;
            extra = 3;
        } else {
            ++p;  // a stray continuation byte or an invalid lead byte
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                valid = false;  // cut short: resume at this byte
                break;
            }
            codePoint = codePoint << 6 | (*p & 0x3F);
            ++p;
        }
        // Overlong forms would let a second spelling of a byte through.
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!valid || codePoint < kMinimum[extra]) continue;
        const int byte = UnicodeToCp1252(codePoint);
        if (byte >= 0) out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::string Windows1252ToUtf8(const char* text) {
    std::string out;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        const uint32_t c = Cp1252ToUnicode(*p);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
