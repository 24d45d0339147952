// The script language of kelvora-headless, as text: what each line holds.
// What the commands do is the driver's (tools/kelvora_headless.cpp).
//
// One command a line: a verb, then its arguments, separated by blanks.
// '#' starts a comment to the end of the line; blank lines, and blanks and
// carriage returns at either end of a line, are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct Command {
    int line = 0;  // from 1
    std::string verb;
    std::vector<std::string> args;
    std::string rest;  // everything after the verb, as written
};

struct Error {
    int line = 0;
    std::string message;
};

// The commands of a script's text, in order; false with the first line
// that cannot be a command (one holding a zero byte: what follows it would
// be lost on the way to the module) and why.
bool ParseScript(std::string_view text, std::vector<Command>* commands, Error* error);

// A colour argument: six hexadecimal digits RRGGBB, either letter case, as
// 0x00RRGGBB; false for anything else.
bool ParseColour(std::string_view text, uint32_t* colour);
// A colour as the scripts write it: RRGGBB in capitals.
std::string ColourText(uint32_t colour);

}  // namespace script
