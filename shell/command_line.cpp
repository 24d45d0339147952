// The program's command line: one table of flags, one parser over it, and
// the --help text made from the same table so that the two cannot drift.
#include "shell/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/cp1252.h"
#include "settings/keys.h"
#include "shell/version.h"

namespace {

enum class Kind {
    Help,
    Version,
    Root,      // hack mode on the root window
    WindowId,  // hack mode in a window: ID
    Ignored,   // accepted for the daemon's sake and not used
    Daemon,    // the idle start
    Number,    // a whole number from low to high
    Choice,    // one of the names in choices; the value is its index
    Fixed,     // no value: the key takes fixed
    Cost,      // a number of 0 or more
    Cents,     // a cost in hundredths: a whole number from low to high
    Prefix,    // a text of at most ten Windows-1252 characters
};

enum class Group { Hack, Setting, Other };

struct Flag {
    const char* name;
    Kind kind;
    Group group;
    const char* key;        // the control.ini key of a setting
    int low, high;          // Number
    const char* choices;    // Choice: names separated by '|'
    const char* fixed;      // Fixed: the value
    const char* valueName;  // for --help; "" when the flag takes no value
    const char* help;
};

const Flag kFlags[] = {
    {"--root", Kind::Root, Group::Hack, nullptr, 0, 0, nullptr, nullptr, "",
     "draw on the root window (or the daemon's virtual root)"},
    {"--window-id", Kind::WindowId, Group::Hack, nullptr, 0, 0, nullptr, nullptr, "ID",
     "draw into the window ID (decimal or 0x hex)"},
    {"--fps", Kind::Ignored, Group::Hack, nullptr, 0, 0, nullptr, nullptr, "",
     "accepted and ignored"},

    {"--lines", Kind::Number, Group::Setting, LinesKey, 1, 5, nullptr, nullptr, "N",
     "lines of numbers, 1 to 5"},
    {"--balls", Kind::Number, Group::Setting, BallsKey, 1, 10, nullptr, nullptr, "N",
     "numbers per line, 1 to 10"},
    {"--generation", Kind::Choice, Group::Setting, GenerationKey, 0, 0, "runtime|daily|weekly",
     nullptr, "runtime|daily|weekly", "new numbers each start, daily or weekly"},
    {"--ball-size", Kind::Choice, Group::Setting, BallSizeKey, 0, 0, "small|medium|large",
     nullptr, "small|medium|large", "balls of 50, 100 or 150 pixels"},
    {"--clear", Kind::Fixed, Group::Setting, ClearKey, 0, 0, nullptr, "1", "",
     "clear the screen to black first"},
    {"--no-clear", Kind::Fixed, Group::Setting, ClearKey, 0, 0, nullptr, "0", "",
     "paint over the desktop picture"},
    {"--footprints", Kind::Fixed, Group::Setting, FootPrintsKey, 0, 0, nullptr, "1", "",
     "moved balls leave black discs"},
    {"--no-footprints", Kind::Fixed, Group::Setting, FootPrintsKey, 0, 0, nullptr, "0", "",
     "moved balls restore the screen"},
    {"--random", Kind::Fixed, Group::Setting, DisplayRandomKey, 0, 0, nullptr, "1", "",
     "then show the balls at random places"},
    {"--no-random", Kind::Fixed, Group::Setting, DisplayRandomKey, 0, 0, nullptr, "0", "",
     "then repaint the balls in place"},
    {"--dropper", Kind::Fixed, Group::Setting, DropperKey, 0, 0, nullptr, "1", "",
     "drop the balls in from the top"},
    {"--no-dropper", Kind::Fixed, Group::Setting, DropperKey, 0, 0, nullptr, "0", "",
     "place the balls in a grid, one a second"},
    {"--demoraliser", Kind::Fixed, Group::Setting, TotaliserKey, 0, 0, nullptr, "1", "",
     "run the Demoraliser after the balls"},
    {"--no-demoraliser", Kind::Fixed, Group::Setting, TotaliserKey, 0, 0, nullptr, "0", "",
     "no Demoraliser"},
    {"--cost", Kind::Cost, Group::Setting, TotaliserCostKey, 0, 0, nullptr, nullptr, "X",
     "cost of a line in one draw, 0 or more"},
    {"--cost-cents", Kind::Cents, Group::Setting, TotaliserCostKey, 0, 9999999, nullptr, nullptr,
     "N", "the same in hundredths (250 is 2.50)"},
    {"--prefix", Kind::Prefix, Group::Setting, TotaliserPrefixKey, 0, 0, nullptr, nullptr,
     "TEXT", "text before the total, 10 at most"},
    {"--reset-total", Kind::Fixed, Group::Setting, TotaliserResetKey, 0, 0, nullptr, "1", "",
     "total back to 0 for new numbers"},
    {"--no-reset-total", Kind::Fixed, Group::Setting, TotaliserResetKey, 0, 0, nullptr, "0", "",
     "total kept for new numbers"},
    {"--show-draw", Kind::Fixed, Group::Setting, DisplayDrawKey, 0, 0, nullptr, "1", "",
     "show each simulated draw"},
    {"--no-show-draw", Kind::Fixed, Group::Setting, DisplayDrawKey, 0, 0, nullptr, "0", "",
     "hide the simulated draws"},

    {"--daemon", Kind::Daemon, Group::Other, nullptr, 0, 0, nullptr, nullptr, "",
     "run the saver each time the X server's saver comes on"},
    {"--help", Kind::Help, Group::Other, nullptr, 0, 0, nullptr, nullptr, "",
     "print this text and exit"},
    {"--version", Kind::Version, Group::Other, nullptr, 0, 0, nullptr, nullptr, "",
     "print the version and exit"},
};

const Flag* FindFlag(const std::string& name) {
    for (const Flag& f : kFlags)
        if (name == f.name) return &f;
    return nullptr;
}

bool TakesValue(const Flag& f) { return *f.valueName != '\0'; }

// A whole decimal number from low to high, digits only.
bool ParseNumber(const std::string& text, int low, int high, int* out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int n = std::atoi(text.c_str());
    if (n < low || n > high) return false;
    *out = n;
    return true;
}

// A window id as X11 gives them: decimal, or hexadecimal after "0x"; not 0,
// and within 32 bits.
bool ParseWindowId(const std::string& text, unsigned long* out) {
    const char* digits = text.c_str();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits += 2;
        base = 16;
    }
    if (!*digits) return false;
    for (const char* p = digits; *p; ++p)
        if (base == 10 ? !(*p >= '0' && *p <= '9') : !std::isxdigit((unsigned char)*p))
            return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long id = std::strtoull(digits, &end, base);
    if (errno || *end || id == 0 || id > 0xFFFFFFFFull) return false;
    *out = (unsigned long)id;
    return true;
}

// The choice's index in "a|b|c", or -1.
int ChoiceIndex(const char* choices, const std::string& text) {
    int index = 0;
    const char* start = choices;
    for (const char* p = choices;; ++p) {
        if (*p == '|' || *p == '\0') {
            if (text.size() == size_t(p - start) && !text.compare(0, text.size(), start, p - start))
                return index;
            if (*p == '\0') return -1;
            ++index;
            start = p + 1;
        }
    }
}

// "a|b|c" as "a, b or c".
std::string ChoiceList(const char* choices) {
    std::string list = choices;
    size_t last = list.rfind('|');
    if (last != std::string::npos) list.replace(last, 1, " or ");
    for (size_t bar; (bar = list.find('|')) != std::string::npos;) list.replace(bar, 1, ", ");
    return list;
}

// A cost as the dialog accepts it: a finite number of 0 or more, written
// whole (no trailing letters).
bool ParseCost(const std::string& text, std::string* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    float cost = std::strtof(text.c_str(), &end);
    if (errno || *end || !std::isfinite(cost) || cost < 0) return false;
    // Spelled as the file spells it, so that the override reads as a key
    // of the file would.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", cost);
    *out = buffer;
    return true;
}

// The prefix from the terminal's UTF-8 into Windows-1252, the character set
// of every text the saver draws.  Bytes that are not UTF-8 are taken as
// Windows-1252 already.  Control characters and characters Windows-1252
// lacks are refused: the saver could not draw them.
enum class PrefixResult { Ok, TooLong, BadCharacter };

PrefixResult ParsePrefix(const std::string& text, std::string* out) {
    std::string bytes;
    bool utf8 = true;
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size() && utf8;) {
        unsigned char c = (unsigned char)text[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                  : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size() + (extra ? 0 : 1)) {
            utf8 = false;
            break;
        }
        uint32_t point = extra ? c & (0x3F >> extra) : c;
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = (unsigned char)text[i + k];
            if ((next & 0xC0) != 0x80) utf8 = false;
            point = point << 6 | (next & 0x3F);
        }
        // Overlong forms are not UTF-8.
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (point < kLeast[extra]) utf8 = false;
        points.push_back(point);
        i += 1 + extra;
    }
    if (!utf8) {
        points.clear();
        for (unsigned char c : text) points.push_back(platform::Cp1252ToUnicode(c));
    }
    for (uint32_t point : points) {
        int byte = platform::UnicodeToCp1252(point);
        if (byte < 0x20 || byte == 0x7F) return PrefixResult::BadCharacter;
        bytes += char(byte);
    }
    if (bytes.size() > 10) return PrefixResult::TooLong;
    *out = bytes;
    return PrefixResult::Ok;
}

ParsedCommandLine Fail(std::string message) {
    ParsedCommandLine result;
    result.kind = CommandKind::Error;
    result.error = std::move(message);
    return result;
}

// A value as the one-line message shows it: a line break or another
// control character in it is written as an escape, so that the message
// stays one line and shows what was given.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (unsigned char c : text) {
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            quoted += escape;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "'";
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const char* xscreensaverWindow) {
    ParsedCommandLine result;
    bool root = false, windowGiven = false, settings = false, daemon = false;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (arg.compare(0, 2, "--") != 0) break;
        if (arg == "--") {
            ++i;
            break;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inlineValue = true;
        }
        const Flag* flag = FindFlag(name);
        if (!flag) return Fail("unknown flag " + Quoted(name) + " (kelvora --help lists them)");
        if (TakesValue(*flag)) {
            if (!inlineValue) {
                if (i + 1 >= argc || !argv[i + 1])
                    return Fail(std::string(flag->name) + " needs a value (" + flag->valueName +
                                ")");
                value = argv[++i];
            }
        } else if (inlineValue) {
            return Fail(std::string(flag->name) + " takes no value");
        }

        switch (flag->kind) {
        case Kind::Help:
            result.kind = CommandKind::Help;
            return result;
        case Kind::Version:
            result.kind = CommandKind::Version;
            return result;
        case Kind::Root:
            root = true;
            break;
        case Kind::WindowId:
            if (!ParseWindowId(value, &result.window))
                return Fail(std::string(flag->name) +
                            " takes a window id, decimal or 0x hex, not " + Quoted(value));
            windowGiven = true;
            break;
        case Kind::Ignored:
            break;
        case Kind::Daemon:
            daemon = true;
            break;
        case Kind::Number: {
            int n;
            if (!ParseNumber(value, flag->low, flag->high, &n))
                return Fail(std::string(flag->name) + " takes a whole number from " +
                            std::to_string(flag->low) + " to " + std::to_string(flag->high) +
                            ", not " + Quoted(value));
            result.overrides.emplace_back(flag->key, std::to_string(n));
            settings = true;
            break;
        }
        case Kind::Choice: {
            int index = ChoiceIndex(flag->choices, value);
            if (index < 0)
                return Fail(std::string(flag->name) + " takes " + ChoiceList(flag->choices) +
                            ", not " + Quoted(value));
            result.overrides.emplace_back(flag->key, std::to_string(index));
            settings = true;
            break;
        }
        case Kind::Fixed:
            result.overrides.emplace_back(flag->key, flag->fixed);
            settings = true;
            break;
        case Kind::Cost: {
            std::string cost;
            if (!ParseCost(value, &cost))
                return Fail(std::string(flag->name) + " takes a number of 0 or more, not " +
                            Quoted(value));
            result.overrides.emplace_back(flag->key, cost);
            settings = true;
            break;
        }
        case Kind::Cents: {
            // Whole hundredths, so that the cost is the one the settings
            // program showed, without a binary fraction's rounding.
            int n;
            if (!ParseNumber(value, flag->low, flag->high, &n))
                return Fail(std::string(flag->name) + " takes a whole number from " +
                            std::to_string(flag->low) + " to " + std::to_string(flag->high) +
                            ", not " + Quoted(value));
            char cost[24];
            std::snprintf(cost, sizeof cost, "%d.%02d", n / 100, n % 100);
            result.overrides.emplace_back(flag->key, cost);
            settings = true;
            break;
        }
        case Kind::Prefix: {
            std::string prefix;
            switch (ParsePrefix(value, &prefix)) {
            case PrefixResult::TooLong:
                return Fail(std::string(flag->name) + " takes at most 10 characters, not " +
                            Quoted(value));
            case PrefixResult::BadCharacter:
                return Fail(std::string(flag->name) +
                            " takes printable characters of the Windows-1252 set only");
            case PrefixResult::Ok:
                break;
            }
            result.overrides.emplace_back(flag->key, prefix);
            settings = true;
            break;
        }
        }
    }

    // What is left is the module's own command line, joined as the
    // platform joins it.
    for (int first = i; i < argc; ++i) {
        if (i > first) result.moduleLine += ' ';
        result.moduleLine += argv[i] ? argv[i] : "";
    }

    // The idle start runs the saver with the settings of the file, as
    // "kelvora /s" does, whatever the environment names.
    if (daemon) {
        if (root || windowGiven) return Fail("--daemon does not go with --root or --window-id");
        if (!result.moduleLine.empty())
            return Fail("--daemon takes no Windows switch, not " + Quoted(result.moduleLine));
        if (settings) return Fail("setting flags apply to the saver (/s) and to hack mode only");
        result.daemon = true;
        return result;
    }

    // The daemon names its window in the environment and runs the hack
    // with --root: the named window wins, as it does for every hack; an
    // explicit --window-id wins over both.
    bool environmentWindow = xscreensaverWindow && *xscreensaverWindow;
    if (windowGiven) {
        result.hack = HackTarget::Window;
    } else if (environmentWindow && (root || result.moduleLine.empty())) {
        if (!ParseWindowId(xscreensaverWindow, &result.window))
            return Fail("XSCREENSAVER_WINDOW is not a window id: " +
                        Quoted(xscreensaverWindow));
        result.hack = HackTarget::Window;
    } else if (root) {
        result.hack = HackTarget::Root;
    }

    if (result.hack != HackTarget::None && !result.moduleLine.empty())
        return Fail("--root and --window-id take no Windows switch, not " +
                    Quoted(result.moduleLine));
    if (settings && result.hack == HackTarget::None) {
        const std::string& line = result.moduleLine;
        bool saver = line.size() <= 2 && (line == "s" || line == "S" || line == "/s" ||
                                          line == "/S" || line == "-s" || line == "-S");
        // The configuration dialog writes what it shows: a setting given
        // for one run would end up in the file.
        if (!saver)
            return Fail("setting flags apply to the saver (/s) and to hack mode only");
    }
    return result;
}

std::string CommandLineHelp() {
    std::string text =
        "Usage: kelvora [FLAG...] [SWITCH]\n"
        "A lottery-ball screen saver.\n"
        "\n"
        "Switches (the whole rest of the line, compared without regard to case):\n"
        "  /s, -s, s             run the saver full screen until a key, a mouse\n"
        "                        button or a mouse movement ends it\n"
        "  /c, -c, c             show the configuration, owned by the active window\n"
        "  anything else         show the configuration (no argument included)\n"
        "\n";
    const struct {
        Group group;
        const char* heading;
    } groups[] = {
        {Group::Hack, "Hack mode, as the XScreenSaver daemon runs it (no Windows switch):"},
        {Group::Setting,
         "Settings for this run only, with /s or in hack mode (control.ini unchanged):"},
        {Group::Other, "Other:"},
    };
    for (const auto& g : groups) {
        text += g.heading;
        text += '\n';
        for (const Flag& f : kFlags) {
            if (f.group != g.group) continue;
            std::string left = std::string("  ") + f.name;
            if (TakesValue(f)) left += std::string(" ") + f.valueName;
            if (left.size() < 24)
                left.resize(24, ' ');
            else
                left += "\n" + std::string(24, ' ');
            text += left + f.help;
            if (f.key) text += std::string(" (") + f.key + ")";
            text += '\n';
        }
        if (g.group == Group::Hack)
            text += "  $XSCREENSAVER_WINDOW names a window as --window-id does.\n";
        text += '\n';
    }
    text +=
        "Flags come first; the first argument that does not start with \"--\", or\n"
        "everything after \"--\", is the switch.  A value may also follow \"=\".\n"
        "Exit status: 0 after a saver or hack run, when a signal ends --daemon\n"
        "(and for --help and --version), 1 after the configuration, 2 for a bad\n"
        "command line or when no display can be opened, 3 when the display went\n"
        "away during the run.\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> CommandLineFlags() {
    std::vector<std::pair<std::string, std::string>> flags;
    for (const Flag& f : kFlags) flags.emplace_back(f.name, f.valueName);
    return flags;
}
