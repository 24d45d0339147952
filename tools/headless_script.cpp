// The script language's lines.  See headless_script.h.
#include "tools/headless_script.h"

#include <cstdio>

namespace script {
namespace {

// Counting '\r' as blank lets lines that end in CRLF parse like those that end in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// On failure, commands keeps the lines parsed before the bad one; error is written only then.
bool ParseScript(std::string_view text, std::vector<Command>* commands, Error* error) {
    commands->clear();
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Without a final newline this goes one past the size, which ends the loop too.
        start = end + 1;
        // Counted before blank and comment lines are skipped, so numbers match the text's own
        // lines.
        ++number;
        // Tested before the comment is cut, so a zero byte inside a comment also fails.
        if (line.find('\0') != std::string_view::npos) {
            *error = {number, "a zero byte in the line"};
            return false;
        }
        size_t hash = line.find('#');
        // There is no quoting: a # cuts the line even inside a word.
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.empty()) continue;
        Command c;
        c.line = number;
        size_t blank = 0;
        while (blank < line.size() && !IsBlank(line[blank])) ++blank;
        c.verb = std::string(line.substr(0, blank));
        std::string_view rest = line.substr(blank);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        // Keeps inner spacing, which args loses: "say a  b" gives rest "a  b" and args "a", "b".
        c.rest = std::string(rest);
        for (size_t i = 0; i < rest.size();) {
            while (i < rest.size() && IsBlank(rest[i])) ++i;
            size_t wordStart = i;
            while (i < rest.size() && !IsBlank(rest[i])) ++i;
            if (i > wordStart) c.args.emplace_back(rest.substr(wordStart, i - wordStart));
        }
        commands->push_back(std::move(c));
    }
    return true;
}

// Leaves colour untouched on failure.
bool ParseColour(std::string_view text, uint32_t* colour) {
    if (text.size() != 6) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // Six digits fill 24 bits, the first ending up highest: "12abEF" gives 0x12ABEF.
        value = value << 4 | uint32_t(digit);
    }
    *colour = value;
    return true;
}

std::string ColourText(uint32_t colour) {
    char text[8];
    // The mask holds the text to six digits, so it fits: 0xFF00FF00 gives "00FF00".
    snprintf(text, sizeof text, "%06X", unsigned(colour & 0xFFFFFF));
    return text;
}

}  // namespace script
