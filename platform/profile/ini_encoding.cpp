/*
 * Byte-order marks, UTF-8 and UTF-16 for initialisation files (see
 * ini_encoding.h).  UTF-16 is turned into UTF-8 for editing, so that the
 * line-by-line parser only ever sees bytes in which '\n', '\r', '[', '='
 * and ';' mean what they say.
 */
#include "platform/profile/ini_encoding.h"

#include <cstdint>

#include "platform/common/cp1252.h"

namespace profile {
namespace {

// The view takes its length from the literal up to the first zero byte. No mark contains one, so
// the sizes are 3, 2 and 2.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";
constexpr uint32_t kReplacement = 0xFFFD;

// The number of bytes follows the size of c: 0x20AC falls in the third range and becomes E2 82 AC.
// Nothing here rejects half a surrogate pair, so DecodeUtf16 swaps it for kReplacement before
// calling.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// The code point of the UTF-8 sequence at text[i] and its length, or a
// length of 0 when the bytes there are not well-formed UTF-8.
uint32_t NextUtf8(std::string_view text, size_t i, size_t& length) {
    // Callers must test length, not the result: a zero byte in the text returns 0 as well, but
    // with length 1.
    length = 0;
    uint8_t first = uint8_t(text[i]);
    if (first < 0x80) {
        length = 1;
        return first;
    }
    size_t count;
    // least is the smallest code point that needs count bytes; it exposes overlong forms below.
    uint32_t c, least;
    if ((first & 0xE0) == 0xC0) {
        count = 2, c = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        count = 3, c = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        count = 4, c = first & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end when a sequence is cut off.
    if (i + count > text.size()) return 0;
    for (size_t k = 1; k < count; ++k) {
        uint8_t next = uint8_t(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // C0 AF would give 0x2F, under its least of 0x80, and is refused. So are values past the end
    // of Unicode and encoded surrogates.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    length = count;
    return c;
}

// The caller must make sure that i + 1 is still inside bytes.
uint16_t UnitAt(std::string_view bytes, size_t i, bool bigEndian) {
    uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    return bigEndian ? uint16_t(a << 8 | b) : uint16_t(b << 8 | a);
}

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
    char high = char(unit >> 8), low = char(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

DecodedFile DecodeUtf16(std::string_view bytes, Encoding encoding) {
    DecodedFile file;
    file.encoding = encoding;
    bool bigEndian = encoding == Encoding::Utf16BE;
    file.text.reserve(bytes.size());
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        uint16_t unit = UnitAt(bytes, i, bigEndian);
        // The second unit of a pair occupies bytes i + 2 and i + 3, so both must exist before it
        // is read.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            uint16_t low = UnitAt(bytes, i + 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(file.text, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
                // Together with the loop's own step this skips all four bytes of the pair.
                i += 2;
                continue;
            }
        }
        // Only the lone half is replaced; the unit after it is decoded on its own in the next
        // round.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(file.text, kReplacement);
            file.exact = false;
            continue;
        }
        AppendUtf8(file.text, unit);
    }
    // A single byte left at the end adds nothing to the text, so only the flag records it.
    if (i < bytes.size()) file.exact = false;
    return file;
}

}  // namespace

// UTF-8 after its mark is not validated, yet counts as exact because EncodeFile puts the mark back
// and copies the bytes unchanged.
DecodedFile DecodeFile(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark))
        return {Encoding::Utf8, std::string(bytes.substr(kUtf8Mark.size())), true};
    if (bytes.starts_with(kUtf16LEMark)) return DecodeUtf16(bytes.substr(2), Encoding::Utf16LE);
    if (bytes.starts_with(kUtf16BEMark)) return DecodeUtf16(bytes.substr(2), Encoding::Utf16BE);
    return {Encoding::Bytes, std::string(bytes), true};
}

std::string EncodeFile(Encoding encoding, std::string_view text) {
    switch (encoding) {
    case Encoding::Bytes:
        return std::string(text);
    case Encoding::Utf8:
        return std::string(kUtf8Mark).append(text);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        break;
    }
    bool bigEndian = encoding == Encoding::Utf16BE;
    std::string out(bigEndian ? kUtf16BEMark : kUtf16LEMark);
    // Enough for well-formed text: one to three UTF-8 bytes become one two-byte unit, and four
    // become two units.
    out.reserve(2 + text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        size_t length;
        uint32_t c = NextUtf8(text, i, length);
        // The text came from DecodeFile and ToFileText, both of which make
        // well-formed UTF-8; a stray byte is kept as the character it is in
        // Windows-1252 rather than dropped.
        if (length == 0) c = platform::Cp1252ToUnicode(uint8_t(text[i])), length = 1;
        i += length;
        if (c >= 0x10000) {
            // The reverse of DecodeUtf16: 0x1F600 less 0x10000 is 0xF600, whose top ten bits give
            // D83D and low ten bits DE00.
            AppendUnit(out, uint16_t(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
            AppendUnit(out, uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
        } else {
            AppendUnit(out, uint16_t(c), bigEndian);
        }
    }
    return out;
}

// UTF-16 files get UTF-8 here too, since their text is held that way until EncodeFile. One byte
// can grow to three: 0x80, the euro sign, becomes E2 82 AC.
std::string ToFileText(Encoding encoding, std::string_view windowsText) {
    if (encoding == Encoding::Bytes) return std::string(windowsText);
    std::string out;
    out.reserve(windowsText.size());
    for (char byte : windowsText) AppendUtf8(out, platform::Cp1252ToUnicode(uint8_t(byte)));
    return out;
}

std::string FromFileText(Encoding encoding, std::string_view fileText) {
    if (encoding == Encoding::Bytes) return std::string(fileText);
    std::string out;
    out.reserve(fileText.size());
    for (size_t i = 0; i < fileText.size();) {
        size_t length;
        uint32_t c = NextUtf8(fileText, i, length);
        if (length == 0) {
            // Advancing by one byte lets decoding pick up again at the next well-formed sequence.
            out.push_back(fileText[i++]);
            continue;
        }
        i += length;
        int byte = platform::UnicodeToCp1252(c);
        // The five bytes Windows-1252 leaves unassigned went out as their C1
        // controls and come back as themselves.
        if (byte < 0 && c >= 0x80 && c < 0xA0 && platform::Cp1252ToUnicode(uint8_t(c)) == c)
            byte = int(c);
        // The '?' is one-way: passing the result back through ToFileText does not restore the
        // character.
        out.push_back(byte < 0 ? '?' : char(byte));
    }
    return out;
}

}  // namespace profile
