/*
 * Reading and editing initialisation-file text in memory (see ini_document.h).
 * One pass over the lines classifies each of them; edits copy the untouched
 * bytes around the one place that changes, so comments, spacing, odd lines
 * and line endings come out exactly as they went in.  Files and locks are
 * left to ini_file.cpp.
 */
#include "platform/profile/ini_document.h"

#include <cstddef>
#include <unordered_set>

namespace profile {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

enum class LineKind { Blank, Comment, Section, Key, Other };

struct Line {
    size_t begin = 0;       // first byte of the line
    size_t contentEnd = 0;  // end of the text, before the line ending
    size_t end = 0;         // after the line ending
    bool newline = false;   // false on a last line that has no line ending
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    size_t equals = 0;      // position of '=' on a key line
};

// Splits off the line starting at pos and says what it is.  A line ends at
// "\r\n", "\n" or a carriage return alone, the three conventions that
// editors leave behind.
Line ReadLine(std::string_view text, size_t pos) {
    Line line;
    line.begin = pos;
    size_t brk = text.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) {
        line.end = line.contentEnd = text.size();
    } else {
        line.contentEnd = brk;
        bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
        line.end = brk + (crlf ? 2 : 1);
        line.newline = true;
    }

    std::string_view content = text.substr(pos, line.contentEnd - pos);
    size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    if (first == content.size()) {
        line.kind = LineKind::Blank;
    } else if (content[first] == ';') {
        line.kind = LineKind::Comment;
    } else if (content[first] == '[') {
        // A header without its closing bracket still names a section: the
        // rest of the line is the name.
        line.kind = LineKind::Section;
        std::string_view inner = content.substr(first + 1);
        size_t close = inner.find(']');
        line.name = TrimBlanks(inner.substr(0, close));
    } else if (size_t eq = content.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = TrimBlanks(content.substr(0, eq));
        line.equals = pos + eq;
    } else {
        line.kind = LineKind::Other;
    }
    return line;
}

std::vector<Line> ReadLines(std::string_view text) {
    std::vector<Line> lines;
    for (size_t pos = 0; pos < text.size();) {
        lines.push_back(ReadLine(text, pos));
        pos = lines.back().end;
    }
    return lines;
}

std::string_view ValueOf(std::string_view text, const Line& line) {
    return TrimBlanks(text.substr(line.equals + 1, line.contentEnd - line.equals - 1));
}

// New lines follow the file's own convention, decided by its first line.
std::string_view LineEndingOf(std::string_view text) {
    size_t brk = text.find_first_of("\r\n");
    if (brk == std::string_view::npos || text[brk] == '\n') return "\n";
    if (brk + 1 < text.size() && text[brk + 1] == '\n') return "\r\n";
    return "\r";
}

// Index of the header line of the first section called section, or npos.
size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && NamesEqual(lines[i].name, section)) return i;
    return std::string_view::npos;
}

// One past the last line of the section whose header is at index header.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
    return i;
}

// Ends a last line that has no line ending.
void EndLastLine(std::string& out, const Line& last, std::string_view eol) {
    if (!last.newline) out.append(eol);
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = FoldCase(c);
    return folded;
}

bool HasLineBreak(std::string_view text) {
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (section.empty() || key.empty()) return std::nullopt;
    // Streams through the lines: reads happen once per setting at start-up,
    // so there is nothing to gain from keeping a parsed copy.
    bool inSection = false;
    for (size_t pos = 0; pos < text.size();) {
        Line line = ReadLine(text, pos);
        pos = line.end;
        if (line.kind == LineKind::Section) {
            if (inSection) return std::nullopt;  // later sections of the same name don't count
            inSection = NamesEqual(line.name, section);
        } else if (inSection && line.kind == LineKind::Key && NamesEqual(line.name, key)) {
            return ValueOf(text, line);
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> ListSections(std::string_view text) {
    std::vector<std::string_view> names;
    std::unordered_set<std::string> seen;
    for (const Line& line : ReadLines(text)) {
        if (line.kind != LineKind::Section || line.name.empty()) continue;
        if (seen.insert(FoldedName(line.name)).second) names.push_back(line.name);
    }
    return names;
}

std::vector<std::string_view> ListKeys(std::string_view text, std::string_view section) {
    std::vector<std::string_view> names;
    std::vector<Line> lines = ReadLines(text);
    size_t header = FindSection(lines, TrimBlanks(section));
    if (header == std::string_view::npos) return names;
    size_t end = SectionEnd(lines, header);
    std::unordered_set<std::string> seen;
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind != LineKind::Key || lines[i].name.empty()) continue;
        if (seen.insert(FoldedName(lines[i].name)).second) names.push_back(lines[i].name);
    }
    return names;
}

bool IsWritableSectionName(std::string_view section) {
    section = TrimBlanks(section);
    return !section.empty() && !HasLineBreak(section) &&
           section.find(']') == std::string_view::npos;
}

bool IsWritableKeyName(std::string_view key) {
    key = TrimBlanks(key);
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key[0] != ';' && key[0] != '[';
}

bool IsWritableValue(std::string_view value) { return !HasLineBreak(value); }

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::optional<std::string_view> value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::string_view eol = LineEndingOf(text);
    std::vector<Line> lines = ReadLines(text);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + (value ? value->size() : 0) + 8);

    size_t header = FindSection(lines, section);
    if (header == std::string_view::npos) {
        if (!value) return std::string(text);
        // A new section goes at the end, set off from what is above it by
        // one blank line.
        out.append(text);
        if (!lines.empty()) {
            EndLastLine(out, lines.back(), eol);
            if (lines.back().kind != LineKind::Blank) out.append(eol);
        }
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(*value).append(eol);
        return out;
    }

    size_t end = SectionEnd(lines, header);
    size_t found = std::string_view::npos;
    size_t lastKey = header;
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind != LineKind::Key) continue;
        lastKey = i;
        if (found == std::string_view::npos && NamesEqual(lines[i].name, key)) found = i;
    }

    if (found == std::string_view::npos) {
        if (!value) return std::string(text);
        // A new key goes after the section's last key, so that blank lines
        // and comments closing the section stay where they are.
        const Line& anchor = lines[lastKey];
        out.append(text.substr(0, anchor.end));
        EndLastLine(out, anchor, eol);
        out.append(key).append("=").append(*value).append(eol);
        out.append(text.substr(anchor.end));
        return out;
    }

    if (!value) {
        // Removing every line of the key in the section, so that a duplicate
        // further down does not come back as the key's value.
        size_t copied = 0;
        for (size_t i = found; i < end; ++i) {
            if (lines[i].kind != LineKind::Key || !NamesEqual(lines[i].name, key)) continue;
            out.append(text.substr(copied, lines[i].begin - copied));
            copied = lines[i].end;
        }
        out.append(text.substr(copied));
        return out;
    }

    // Replacing the value only: the key as spelt and the spacing around '='
    // stay as they were.
    const Line& line = lines[found];
    size_t valueStart = line.equals + 1;
    if (!value->empty())
        while (valueStart < line.contentEnd && IsBlank(text[valueStart])) ++valueStart;
    out.append(text.substr(0, valueStart));
    out.append(*value);
    out.append(text.substr(line.contentEnd));
    return out;
}

std::string RemoveSection(std::string_view text, std::string_view section) {
    section = TrimBlanks(section);
    std::vector<Line> lines = ReadLines(text);
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !NamesEqual(lines[i].name, section)) continue;
        size_t end = SectionEnd(lines, i);
        size_t from = lines[i].begin;
        // A section removed from the end of the file takes the blank lines
        // that separated it along, so the file does not end in a gap.
        if (end == lines.size()) {
            size_t j = i;
            while (j > 0 && lines[j - 1].kind == LineKind::Blank && lines[j - 1].begin >= copied)
                --j;
            from = lines[j].begin;
        }
        out.append(text.substr(copied, from - copied));
        copied = end < lines.size() ? lines[end].begin : text.size();
        i = end - 1;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace profile
