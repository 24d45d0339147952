/*
 * libFuzzer target for the clipboard's reading of what another program's
 * selection owner sends: the property's type, format and bytes, whether all
 * of it was read, and the size of the buffer the caller asked with.  Any
 * answer gives no text or valid Windows-1252 text (no zero byte, none of
 * the five unassigned bytes, nothing Latin-1 lacks when Latin-1 was sent,
 * the same text again through UTF-8), and the caller gets no more than it
 * asked for, ended by a zero.
 */
#include <X11/Xatom.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/x11/x11_clipboard.h"
#include "platform/common/cp1252.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_clipboard: %s\n", what);
        abort();
    }
}

bool Unassigned(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 8192) return 0;
    const Atom kUtf8 = 300, kIncr = 301;
    static const Atom kTypes[] = {kUtf8, XA_STRING, kIncr, XA_ATOM};
    static const int kFormats[] = {8, 16, 32};
    const Atom type = kTypes[data[0] & 3];
    const int format = kFormats[(data[0] >> 2) % 3];
    const unsigned long after = data[1] & 1 ? data[1] >> 1 : 0;
    const size_t asked = size_t(data[2]) + 1;
    // As Xlib hands it over: the bytes and a zero after them.
    std::vector<unsigned char> bytes(data + 3, data + size);
    const unsigned long count = bytes.size();
    bytes.push_back(0);

    std::string text = "untouched";
    const bool ok =
        x11clipboard::TextOfAnswer(type, format, bytes.data(), count, after, kUtf8, &text);
    if (!ok) {
        Check(text == "untouched", "no text, yet the text changed");
        Check((type != kUtf8 && type != XA_STRING) || format != 8 || after > 0,
              "whole text refused");
        return 0;
    }
    Check(format == 8 && after == 0 && (type == kUtf8 || type == XA_STRING),
          "text from an answer that holds none");
    Check(text.size() <= count, "more text than was sent");
    for (unsigned char c : text) {
        Check(c != 0, "a zero byte in the text");
        Check(!Unassigned(c), "a byte Windows-1252 does not assign");
        if (type == XA_STRING) Check(c < 0x80 || c >= 0xA0, "a C1 control from Latin-1");
    }
    Check(platform::Utf8ToWindows1252(platform::Windows1252ToUtf8(text.c_str()).c_str()) == text,
          "the text does not come back through UTF-8");

    std::vector<char> buffer(asked + 16, '\x55');
    const int n = x11clipboard::CopyText(text, buffer.data(), asked);
    Check(n >= 0 && size_t(n) <= asked - 1 && size_t(n) <= text.size(), "a copy too long");
    Check(size_t(n) == std::min(text.size(), asked - 1), "a copy cut short");
    Check(buffer[size_t(n)] == 0, "a copy without its zero");
    Check(std::memcmp(buffer.data(), text.data(), size_t(n)) == 0, "a copy of other bytes");
    for (size_t i = asked; i < buffer.size(); ++i) Check(buffer[i] == '\x55', "a write past the buffer");
    return 0;
}
