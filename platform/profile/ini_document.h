/*
 * The initialisation-file text itself: finding a key's value in the bytes of
 * a file, and making the bytes of the file with one key (or one section)
 * changed.  Everything here works on memory only, so that the tests and the
 * fuzzer can drive it directly; opening, locking and replacing the real file
 * is left to ini_file.h, and the Win-style calls to profile.cpp.
 *
 * The format, as the application's files use it: "[name]" starts a section,
 * "key=value" lines belong to the section above them, lines starting with
 * ';' are comments, other lines are kept but mean nothing.  Names and values
 * are trimmed of blanks and tabs; names compare with ASCII case folding.
 * With duplicates, the first section of a name and the first key of a name
 * within it are the ones that count.  Lines end at "\r\n", "\n" or "\r"
 * alone; new lines take the ending of the file's first line.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

// Blanks and tabs around a name or value mean nothing.
std::string_view TrimBlanks(std::string_view text);
// ASCII case folding is all the application's names need.
bool NamesEqual(std::string_view a, std::string_view b);

// The value of key in the first section called section, trimmed; nothing
// when the section or the key is missing.  The view points into text.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key);

// The names of every section (first of each name only), or of every key of
// the first section called section, in file order, as they are spelt there.
std::vector<std::string_view> ListSections(std::string_view text);
std::vector<std::string_view> ListKeys(std::string_view text, std::string_view section);

// Whether a name or value can be written without changing the meaning of
// other lines: no line breaks anywhere, no '=' in a key, no ']' in a section
// name, and a name that is not empty and does not start like a comment or a
// section header.
bool IsWritableSectionName(std::string_view section);
bool IsWritableKeyName(std::string_view key);
bool IsWritableValue(std::string_view value);

// The text with the key's value set (created after the section's last key,
// or with a new section at the end), or with the key removed (value is
// nothing).  Every other byte of the file is kept; new lines use the line
// ending of the file's first line.  Names must pass the checks above.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::optional<std::string_view> value);
// The text without any section called section (header and body).
std::string RemoveSection(std::string_view text, std::string_view section);

}  // namespace profile
