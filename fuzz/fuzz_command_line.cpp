/*
 * libFuzzer target for the program's command line.  The input is the
 * arguments, separated by zero bytes; a first byte that is odd also gives
 * the first argument as XSCREENSAVER_WINDOW.  Whatever the line, the parser
 * returns: a run of exactly one mode whose settings are each within their
 * range (and read back by the overrides as given), help, the version, or a
 * refusal of one line that the program prints with status 2.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "settings/overrides.h"
#include "shell/command_line.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_command_line: %s\n", what);
        abort();
    }
}

bool WholeNumber(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    if (text.size() > 1 && text[0] == '0') return false;
    int n = std::atoi(text.c_str());
    return n >= low && n <= high;
}

// Every setting a flag can give, and what its value may be.
bool InRange(const std::string& key, const std::string& value) {
    static const std::map<std::string, std::pair<int, int>> kNumbers = {
        {"Lines", {1, 5}},        {"Balls", {1, 10}},      {"Generation", {0, 2}},
        {"BallSize", {0, 2}},     {"Clear", {0, 1}},       {"FootPrints", {0, 1}},
        {"DisplayRandom", {0, 1}}, {"Dropper", {0, 1}},     {"Totaliser", {0, 1}},
        {"TotaliserReset", {0, 1}}, {"DisplayDraw", {0, 1}},
    };
    auto number = kNumbers.find(key);
    if (number != kNumbers.end())
        return WholeNumber(value, number->second.first, number->second.second);
    if (key == "TotaliserCost") {
        float cost;
        char extra;
        return sscanf(value.c_str(), "%f%c", &cost, &extra) == 1 && std::isfinite(cost) &&
               cost >= 0;
    }
    if (key == "TotaliserPrefix") {
        if (value.size() > 10) return false;
        for (unsigned char c : value)
            if (c < 0x20 || c == 0x7F) return false;
        return true;
    }
    return false;
}

bool IsSaverSwitch(const std::string& line) {
    static const char* const kSwitches[] = {"s", "S", "/s", "/S", "-s", "-S"};
    for (const char* s : kSwitches)
        if (line == s) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    bool environment = size > 0 && (data[0] & 1);
    std::vector<std::string> words = {"kelvora"};
    std::string word;
    for (size_t i = size > 0 ? 1 : 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(char(data[i]));
        }
    }
    if (size > 1) words.push_back(word);
    std::string window;
    if (environment && words.size() > 1) {
        window = words[1];
        words.erase(words.begin() + 1);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    ParsedCommandLine parsed = ParseCommandLine(int(words.size()), argv.data(),
                                                environment ? window.c_str() : nullptr);
    switch (parsed.kind) {
    case CommandKind::Help:
    case CommandKind::Version:
        break;
    case CommandKind::Error:
        // The program prints it after "kelvora: " as one line.
        Check(!parsed.error.empty(), "a refusal without a message");
        Check(parsed.error.find_first_of("\n\r") == std::string::npos,
              "a refusal of more than one line");
        Check(parsed.error.find('\0') == std::string::npos, "a refusal with a zero byte");
        break;
    case CommandKind::Run:
        switch (parsed.hack) {
        case HackTarget::None:
            Check(parsed.window == 0, "a window without hack mode");
            Check(parsed.overrides.empty() || IsSaverSwitch(parsed.moduleLine),
                  "settings for a mode other than the saver");
            break;
        case HackTarget::Root:
            Check(parsed.window == 0, "a window for the root");
            Check(parsed.moduleLine.empty(), "a Windows switch with hack mode");
            break;
        case HackTarget::Window:
            Check(parsed.window != 0 && parsed.window <= 0xFFFFFFFFul,
                  "a window id that is not 32 bits");
            Check(parsed.moduleLine.empty(), "a Windows switch with hack mode");
            break;
        }
        for (const auto& [key, value] : parsed.overrides) {
            Check(InRange(key, value), "a setting out of its range");
            Check(OverrideSetting(key.c_str(), value.c_str()), "a setting the overrides refuse");
        }
        ClearSettingOverrides();
        break;
    }
    return 0;
}
