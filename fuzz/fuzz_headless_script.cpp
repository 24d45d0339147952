/*
 * libFuzzer target for the script language of kelvora-headless, its lines
 * only (what the commands do is left to the driver).  The input is a
 * script's text.  It is refused at a line that holds a zero byte, the
 * first such line, which exists; or it gives its commands in the order of
 * their lines, each on a line that is there, each verb a word without
 * blanks or '#', each argument a word of what follows the verb, and a
 * comment or blank line gives none.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/headless_script.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_headless_script: %s\n", what);
        abort();
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsWord(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if (IsBlank(c) || c == '\n' || c == '#' || c == '\0') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    std::vector<script::Command> commands;
    script::Error error;
    if (!script::ParseScript(text, &commands, &error)) {
        // The driver tells it as "SCRIPT:LINE: message" and exits 125.
        Check(error.line >= 1 && size_t(error.line) <= lines.size(), "a refusal at no line");
        Check(lines[size_t(error.line) - 1].find('\0') != std::string_view::npos,
              "a refusal of a line without a zero byte");
        for (int i = 0; i + 1 < error.line; ++i)
            Check(lines[size_t(i)].find('\0') == std::string_view::npos,
                  "a refusal after a line that should have been refused");
        Check(!error.message.empty() && error.message.find('\n') == std::string::npos,
              "a refusal without a one-line reason");
        return 0;
    }
    int previous = 0;
    size_t next = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        Check(line.find('\0') == std::string_view::npos, "a zero byte taken");
        std::string_view code = line.substr(0, line.find('#'));
        bool empty = true;
        for (char c : code)
            if (!IsBlank(c)) empty = false;
        if (empty) continue;
        Check(next < commands.size(), "a command line lost");
        const script::Command& c = commands[next++];
        Check(c.line == int(i) + 1 && c.line > previous, "a command on another line");
        previous = c.line;
        Check(IsWord(c.verb), "a verb that is not a word");
        Check(code.find(c.verb) != std::string_view::npos, "a verb not in its line");
        Check(c.rest.empty() || (!IsBlank(c.rest.front()) && !IsBlank(c.rest.back())),
              "what follows the verb not trimmed");
        std::string words;
        for (const std::string& arg : c.args) {
            Check(IsWord(arg), "an argument that is not a word");
            Check(c.rest.find(arg) != std::string::npos, "an argument not in its line");
            words += words.empty() ? arg : " " + arg;
        }
        std::string squeezed;
        for (size_t k = 0; k < c.rest.size(); ++k) {
            if (IsBlank(c.rest[k])) {
                if (!squeezed.empty() && squeezed.back() != ' ') squeezed += ' ';
            } else {
                squeezed += c.rest[k];
            }
        }
        Check(squeezed == words, "the arguments are not the words after the verb");
    }
    Check(next == commands.size(), "a command from no line");
    return 0;
}
