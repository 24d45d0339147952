// Windows-1252 string helpers every layer uses: comparison without regard
// to case (class and message names, profile keys, mnemonics), upper case.
#include <cstring>

#include "platform/platform.h"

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
