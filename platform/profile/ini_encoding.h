/*
 * The character encoding of an initialisation file.  The application's
 * texts are Windows-1252 bytes; a file may instead start with a byte-order
 * mark and hold UTF-8 or UTF-16 text, as other editors save it.  Such a file
 * is edited as UTF-8 in memory and written back in its own encoding, mark
 * included, so that every byte the edit does not touch comes back as it was.
 * Parsing is left to ini_document.h, the disk to ini_file.h.
 */
#pragma once

#include <string>
#include <string_view>

namespace profile {

enum class Encoding {
    Bytes,    // no mark: Windows-1252 bytes, kept as they are
    Utf8,     // EF BB BF, then UTF-8
    Utf16LE,  // FF FE, then UTF-16 little-endian
    Utf16BE,  // FE FF, then UTF-16 big-endian
};

struct DecodedFile {
    Encoding encoding = Encoding::Bytes;
    std::string text;   // the bytes after the mark; UTF-8 for UTF-16 files
    bool exact = true;  // false when UTF-16 that could not be decoded whole
};

// The file's text, its mark taken off.  UTF-16 that is cut mid-character or
// holds half a surrogate pair decodes with U+FFFD in its place and is not
// exact: writing it back would change it.
DecodedFile DecodeFile(std::string_view bytes);
// The bytes of a file in that encoding, mark included.
std::string EncodeFile(Encoding encoding, std::string_view text);

// A name or value of the application (Windows-1252) as the file's text holds
// it, and back.  Characters Windows-1252 lacks read as '?'; bytes that are
// not UTF-8 after all read as the Windows-1252 bytes they are.
std::string ToFileText(Encoding encoding, std::string_view windowsText);
std::string FromFileText(Encoding encoding, std::string_view fileText);

}  // namespace profile
