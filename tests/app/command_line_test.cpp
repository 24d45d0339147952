// The program's command line: the Windows switches passed on unchanged, the
// hack flags, the idle start, settings for one run, --help, --version and
// the refusals; and the settings given for one run as LoadSettings applies
// them.
#include <cctype>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "settings/overrides.h"
#include "shell/command_line.h"

namespace {

// One row of the table: the input is args and environment, the rest is what the parser must
// return. An Error row uses only kind and error, and a Help or Version row only kind; their other
// fields are fillers that are not compared.
struct Case {
    std::vector<const char*> args;  // after the program's name
    const char* environment;        // XSCREENSAVER_WINDOW, or nullptr
    CommandKind kind;
    const char* moduleLine;  // Run without a hack: WinMain's line
    HackTarget hack;
    unsigned long window;
    const char* overrides;  // "Key=value ..." in order
    const char* error;      // a part of the message
};

// Puts a program name in front, as main would receive it. Unlike main's argv the list has no
// closing null pointer, so the parser has to go by the count.
ParsedCommandLine Parse(const std::vector<const char*>& args, const char* environment) {
    std::vector<const char*> argv = {"kelvora"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ParseCommandLine(int(argv.size()), argv.data(), environment);
}

std::string Overrides(const ParsedCommandLine& parsed) {
    std::string text;
    for (const auto& [key, value] : parsed.overrides)
        text += (text.empty() ? "" : " ") + key + "=" + value;
    return text;
}

// Short names keep each row of the tables on one or two lines.
constexpr auto kRun = CommandKind::Run;
constexpr auto kError = CommandKind::Error;
constexpr auto kNone = HackTarget::None;
constexpr auto kRoot = HackTarget::Root;
constexpr auto kWindow = HackTarget::Window;

}  // namespace

TEST(CommandLineTest, EveryLineMeansWhatTheTableSays) {
    // The rows also fix which source of a window wins: --window-id comes before the environment,
    // and the environment before --root, which then draws in that window. An empty variable counts
    // as unset, and with a Windows switch such as /s the variable is ignored. Window ids may be
    // decimal or hexadecimal but must be non-zero and fit in 32 bits. A prefix is turned from
    // UTF-8 into Windows-1252, so the three bytes of the euro sign become \x80, while a lone \xA3,
    // which is not valid UTF-8, is kept as that byte.
    const Case cases[] = {
        // The module's own line, unchanged, whatever it holds.
        {{}, nullptr, kRun, "", kNone, 0, "", ""},
        {{"/s"}, nullptr, kRun, "/s", kNone, 0, "", ""},
        {{"-S"}, nullptr, kRun, "-S", kNone, 0, "", ""},
        {{"c"}, nullptr, kRun, "c", kNone, 0, "", ""},
        {{"/s", "x"}, nullptr, kRun, "/s x", kNone, 0, "", ""},
        {{"/s", "--help"}, nullptr, kRun, "/s --help", kNone, 0, "", ""},
        {{"-root"}, nullptr, kRun, "-root", kNone, 0, "", ""},
        {{"/p", "1234"}, nullptr, kRun, "/p 1234", kNone, 0, "", ""},
        {{"/s"}, "0x400007", kRun, "/s", kNone, 0, "", ""},
        {{"--", "--lines"}, nullptr, kRun, "--lines", kNone, 0, "", ""},
        // Help and version, whatever follows.
        {{"--help"}, nullptr, CommandKind::Help, "", kNone, 0, "", ""},
        {{"--lines", "3", "--help", "/s"}, nullptr, CommandKind::Help, "", kNone, 0, "", ""},
        {{"--version"}, nullptr, CommandKind::Version, "", kNone, 0, "", ""},
        // Hack mode.
        {{"--root"}, nullptr, kRun, "", kRoot, 0, "", ""},
        {{"--root", "--fps"}, nullptr, kRun, "", kRoot, 0, "", ""},
        {{"--window-id", "4194311"}, nullptr, kRun, "", kWindow, 4194311, "", ""},
        {{"--window-id=0x40000A"}, nullptr, kRun, "", kWindow, 0x40000A, "", ""},
        {{"--root"}, "0x400007", kRun, "", kWindow, 0x400007, "", ""},
        {{}, "12345", kRun, "", kWindow, 12345, "", ""},
        {{"--window-id", "99", "--root"}, "0x400007", kRun, "", kWindow, 99, "", ""},
        {{"--root"}, "", kRun, "", kRoot, 0, "", ""},
        // Settings for one run.
        {{"--lines", "3", "--balls=10", "/s"}, nullptr, kRun, "/s", kNone, 0, "Lines=3 Balls=10", ""},
        {{"--root", "--generation", "weekly", "--ball-size", "small"}, nullptr, kRun, "", kRoot, 0,
         "Generation=2 BallSize=0", ""},
        {{"--clear", "--no-footprints", "--random", "--no-dropper", "--root"}, nullptr, kRun, "",
         kRoot, 0, "Clear=1 FootPrints=0 DisplayRandom=1 Dropper=0", ""},
        {{"--demoraliser", "--reset-total", "--no-show-draw", "--cost", "2.5", "--root"}, nullptr,
         kRun, "", kRoot, 0, "Totaliser=1 TotaliserReset=1 DisplayDraw=0 TotaliserCost=2.5", ""},
        {{"--cost=0", "--prefix", "\xE2\x82\xAC", "--root"}, nullptr, kRun, "", kRoot, 0,
         "TotaliserCost=0 TotaliserPrefix=\x80", ""},
        // A cost in hundredths, as XScreenSaver's settings pass it: exact.
        {{"--cost-cents", "250", "--root"}, nullptr, kRun, "", kRoot, 0, "TotaliserCost=2.50", ""},
        {{"--cost-cents=7", "--root"}, nullptr, kRun, "", kRoot, 0, "TotaliserCost=0.07", ""},
        {{"--cost-cents", "0", "/s"}, nullptr, kRun, "/s", kNone, 0, "TotaliserCost=0.00", ""},
        {{"--cost-cents", "9999999", "--root"}, nullptr, kRun, "", kRoot, 0,
         "TotaliserCost=99999.99", ""},
        {{"--cost", "3", "--cost-cents", "1234", "--root"}, nullptr, kRun, "", kRoot, 0,
         "TotaliserCost=3 TotaliserCost=12.34", ""},
        {{"--prefix", "\xA3", "--root"}, nullptr, kRun, "", kRoot, 0, "TotaliserPrefix=\xA3", ""},
        {{"--prefix=", "--root"}, nullptr, kRun, "", kRoot, 0, "TotaliserPrefix=", ""},
        {{"--lines", "2", "--lines", "4", "s"}, nullptr, kRun, "s", kNone, 0, "Lines=2 Lines=4", ""},
        // Refusals, each on one line.
        {{"--bogus"}, nullptr, kError, "", kNone, 0, "", "unknown flag '--bogus'"},
        {{"--Root"}, nullptr, kError, "", kNone, 0, "", "unknown flag '--Root'"},
        {{"--lines"}, nullptr, kError, "", kNone, 0, "", "--lines needs a value"},
        {{"--lines", "6", "/s"}, nullptr, kError, "", kNone, 0, "", "from 1 to 5, not '6'"},
        {{"--lines", "0", "/s"}, nullptr, kError, "", kNone, 0, "", "from 1 to 5, not '0'"},
        {{"--balls", "3x", "/s"}, nullptr, kError, "", kNone, 0, "", "not '3x'"},
        {{"--balls", "-1", "/s"}, nullptr, kError, "", kNone, 0, "", "not '-1'"},
        {{"--ball-size", "huge", "/s"}, nullptr, kError, "", kNone, 0, "",
         "small, medium or large, not 'huge'"},
        {{"--generation", "Daily", "/s"}, nullptr, kError, "", kNone, 0, "", "runtime, daily or weekly"},
        {{"--cost", "-1", "/s"}, nullptr, kError, "", kNone, 0, "", "0 or more, not '-1'"},
        {{"--cost", "nan", "/s"}, nullptr, kError, "", kNone, 0, "", "not 'nan'"},
        {{"--cost", "inf", "/s"}, nullptr, kError, "", kNone, 0, "", "not 'inf'"},
        {{"--cost", "1e39", "/s"}, nullptr, kError, "", kNone, 0, "", "not '1e39'"},
        {{"--cost", "1.5abc", "/s"}, nullptr, kError, "", kNone, 0, "", "not '1.5abc'"},
        {{"--cost-cents", "2.50", "/s"}, nullptr, kError, "", kNone, 0, "", "whole number from 0"},
        {{"--cost-cents", "-5", "/s"}, nullptr, kError, "", kNone, 0, "", "not '-5'"},
        {{"--cost-cents", "10000000", "/s"}, nullptr, kError, "", kNone, 0, "", "to 9999999"},
        {{"--cost-cents", "`id`", "/s"}, nullptr, kError, "", kNone, 0, "", "not '`id`'"},
        {{"--prefix", "elevenchars", "/s"}, nullptr, kError, "", kNone, 0, "", "at most 10"},
        {{"--prefix", "\xE2\x98\x83", "/s"}, nullptr, kError, "", kNone, 0, "", "Windows-1252"},
        {{"--prefix", "a\tb", "/s"}, nullptr, kError, "", kNone, 0, "", "Windows-1252"},
        {{"--clear=1", "/s"}, nullptr, kError, "", kNone, 0, "", "--clear takes no value"},
        {{"--window-id", "0"}, nullptr, kError, "", kNone, 0, "", "not '0'"},
        {{"--window-id", "0x"}, nullptr, kError, "", kNone, 0, "", "not '0x'"},
        {{"--window-id", "12ab"}, nullptr, kError, "", kNone, 0, "", "not '12ab'"},
        {{"--window-id", "0x100000000"}, nullptr, kError, "", kNone, 0, "", "not '0x100000000'"},
        {{"--root"}, "window", kError, "", kNone, 0, "", "XSCREENSAVER_WINDOW is not a window id"},
        {{"--root", "/s"}, nullptr, kError, "", kNone, 0, "", "take no Windows switch, not '/s'"},
        {{"--lines", "3"}, nullptr, kError, "", kNone, 0, "", "saver (/s) and to hack mode only"},
        {{"--lines", "3", "/c"}, nullptr, kError, "", kNone, 0, "", "saver (/s) and to hack mode"},
        {{"--lines", "3", "/s", "x"}, nullptr, kError, "", kNone, 0, "", "saver (/s) and to hack"},
    };
    for (const Case& c : cases) {
        // The trace puts the whole command line into a failure's message, since all rows fail at
        // the same few lines of code.
        std::string shown;
        for (const char* a : c.args) shown += std::string(" ") + a;
        SCOPED_TRACE("kelvora" + shown + (c.environment ? std::string(" with window ") +
                                                              c.environment : ""));
        ParsedCommandLine parsed = Parse(c.args, c.environment);
        EXPECT_EQ(parsed.kind, c.kind);
        // A refusal is matched by a telling part of its message, so the wording around it may
        // change. The remaining fields have no meaning after an error, hence the continue.
        if (c.kind == kError) {
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
            continue;
        }
        // Help and version win over whatever else was given, so nothing but the kind is compared
        // for them.
        if (c.kind != kRun) continue;
        EXPECT_EQ(parsed.moduleLine, c.moduleLine);
        EXPECT_EQ(parsed.hack, c.hack);
        EXPECT_EQ(parsed.window, c.window);
        EXPECT_EQ(Overrides(parsed), c.overrides);
    }
}

// Here the whole message is compared, because the point is how the offending text is quoted.
// Newline and tab become \n and \t, and other control characters become \x with two capital
// hexadecimal digits, as \x1B for escape and \x0D for carriage return. Printed raw, the sequence
// in the second row would clear a terminal.
TEST(CommandLineTest, ARefusalStaysOneLineWhateverTheValueHolds) {
    const struct {
        std::vector<const char*> args;
        // The environment's value is quoted in the same way as an argument, which the last row
        // checks.
        const char* environment;
        const char* error;
    } cases[] = {
        {{"--lines", "1\n2", "/s"}, nullptr, "--lines takes a whole number from 1 to 5, not '1\\n2'"},
        {{"--ball-size=\x1b[2J\t"}, nullptr, "--ball-size takes small, medium or large, not '\\x1B[2J\\t'"},
        {{"--no\rsuch"}, nullptr, "unknown flag '--no\\x0Dsuch' (kelvora --help lists them)"},
        {{"--root"}, "0x1\n", "XSCREENSAVER_WINDOW is not a window id: '0x1\\n'"},
    };
    for (const auto& c : cases) {
        ParsedCommandLine parsed = Parse(c.args, c.environment);
        EXPECT_EQ(parsed.kind, kError);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// The idle start runs "kelvora /s" with the file's settings: it takes no
// switch, no hack flag and no setting, and the daemon's window in the
// environment does not make it a hack.
TEST(CommandLineTest, DaemonStandsAlone) {
    const struct {
        std::vector<const char*> args;
        const char* environment;
        const char* error;  // a part of the message, or nullptr when it runs
    } cases[] = {
        {{"--daemon"}, nullptr, nullptr},
        {{"--daemon"}, "0x400007", nullptr},
        {{"--daemon", "--"}, nullptr, nullptr},
        {{"--daemon", "/s"}, nullptr, "--daemon takes no Windows switch, not '/s'"},
        {{"--daemon", "--", "c"}, nullptr, "takes no Windows switch, not 'c'"},
        {{"--root", "--daemon"}, nullptr, "does not go with --root"},
        {{"--daemon", "--window-id", "7"}, nullptr, "does not go with --root or --window-id"},
        {{"--daemon", "--lines", "3"}, nullptr, "saver (/s) and to hack mode only"},
        {{"--daemon=1"}, nullptr, "--daemon takes no value"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure's message; the environment is left out, so the first two rows
        // share the same text.
        std::string shown;
        for (const char* a : c.args) shown += std::string(" ") + a;
        SCOPED_TRACE("kelvora" + shown);
        ParsedCommandLine parsed = Parse(c.args, c.environment);
        // A row with an error ends here. The others must run with an empty module line and no
        // hack, even in the row that has a window in the environment.
        if (c.error) {
            EXPECT_EQ(parsed.kind, kError);
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
            continue;
        }
        EXPECT_EQ(parsed.kind, kRun);
        EXPECT_TRUE(parsed.daemon);
        EXPECT_EQ(parsed.hack, kNone);
        EXPECT_EQ(parsed.moduleLine, "");
    }
    // Nothing else is the daemon.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{}, {"/s"}, {"--root"}, {"--", "--daemon"}})
        EXPECT_FALSE(Parse(args, nullptr).daemon);
}

// Each flag is looked for with two spaces before it and its value's name after it, so a flag that
// is merely mentioned in a sentence of the help doesn't count as listed.
TEST(CommandLineTest, HelpNamesEveryFlagWithinEightyColumns) {
    std::string help = CommandLineHelp();
    for (const auto& [flag, value] : CommandLineFlags()) {
        std::string shown = value.empty() ? flag : flag + " " + value;
        EXPECT_NE(help.find("  " + shown), std::string::npos) << shown;
    }
    // getline drops the newline, so 79 is the number of characters shown, which leaves the last of
    // eighty columns free.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// Every flag of the program is documented on the manual page, and every
// argument the XScreenSaver settings can pass is one the parser takes.
TEST(CommandLineTest, ManualPageAndXScreenSaverSettingsFollowTheFlags) {
    // A file that can't be opened records a failure but does not end the test; the text is then
    // empty and the searches below fail as well.
    auto read = [](const char* path) {
        std::ifstream in(std::string(KELVORA_SOURCE_DIR) + "/" + path);
        EXPECT_TRUE(in) << path;
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    std::string manual = read("desktop/kelvora.6.in");
    // The flags come from the program's own list, so a flag added there fails this test until the
    // manual page has it.
    for (const auto& [flag, value] : CommandLineFlags()) {
        // roff writes a minus as "\-".
        std::string escaped;
        // "--lines" is searched for as "\-\-lines"; the plain spelling would not be found in the
        // page's source.
        for (char c : flag) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(escaped), std::string::npos) << flag << " is not on the page";
    }

    std::string xml = read("desktop/kelvora.xml");
    int seen = 0;
    // This is a plain text search, not an XML parser: every =" is taken as the start of an
    // attribute's value. It therefore relies on the file using double quotes and no space around
    // the equals sign.
    for (size_t equals = xml.find("=\""); equals != std::string::npos;
         equals = xml.find("=\"", equals + 2)) {
        // The attribute's name runs back from its '='.
        size_t name = equals;
        // Hyphen and underscore belong to the name, so "arg-set" is read whole and not as "set".
        // The cast is needed because isalnum is undefined for a negative char, and the test on
        // name stops the walk at the start of the text.
        while (name > 0 && (isalnum((unsigned char)xml[name - 1]) || xml[name - 1] == '-' ||
                            xml[name - 1] == '_'))
            --name;
        std::string attribute = xml.substr(name, equals - name);
        // Only these three attributes carry arguments for the program; labels, ids and the like
        // are passed over.
        if (attribute != "arg" && attribute != "arg-set" && attribute != "arg-unset") continue;
        size_t end = xml.find('"', equals + 2);
        // The test has to stop here, since the length computed from end below would be
        // meaningless.
        ASSERT_NE(end, std::string::npos) << attribute << " is not closed";
        std::string arg = xml.substr(equals + 2, end - equals - 2);
        size_t percent = arg.find('%');
        if (percent != std::string::npos) arg.replace(percent, 1, "1");
        // The words are all collected before any pointer to them is taken. Adding to the vector
        // can move its strings, which would leave earlier c_str pointers dangling, and words must
        // also outlive the call to Parse.
        std::vector<std::string> words;
        std::istringstream split(arg);
        for (std::string w; split >> w;) words.push_back(w);
        // Settings are refused without the saver or hack mode, so each argument is tried together
        // with --root.
        std::vector<const char*> args = {"--root"};
        for (const std::string& w : words) args.push_back(w.c_str());
        ParsedCommandLine parsed = Parse(args, nullptr);
        EXPECT_EQ(parsed.kind, CommandKind::Run) << arg << ": " << parsed.error;
        EXPECT_EQ(parsed.hack, HackTarget::Root) << arg;
        ++seen;
    }
    // Without this the test would pass when the search finds no argument at all, for instance
    // after a change in how the file is written.
    EXPECT_GT(seen, 1);
}

class OverridesTest : public SaverTest {};

// The file and the overrides are given different values for the same keys, so each check shows
// which of the two a setting came from. Balls has no override and proves that the file is still
// read.
TEST_F(OverridesTest, ApplyAfterTheFileAndAreNeverWrittenBack) {
    SetKey("Lines", "2");
    SetKey("Balls", "8");
    SetKey("BallSize", "1");
    SetKey("TotaliserPrefix", "$");
    // The key is matched without regard to case: "lines" overrides Lines, as the check for 4
    // shows.
    ASSERT_TRUE(OverrideSetting("lines", "4"));
    ASSERT_TRUE(OverrideSetting("BallSize", "2"));
    ASSERT_TRUE(OverrideSetting("TotaliserCost", "2.5"));
    ASSERT_TRUE(OverrideSetting("TotaliserPrefix", "\x80"));
    // Not every key can be overridden. The password switch and the running total are refused, and
    // the false result is the only sign of it.
    EXPECT_FALSE(OverrideSetting("PWProtected", "0"));
    EXPECT_FALSE(OverrideSetting("TotaliserCount", "0"));
    LoadSettings();
    EXPECT_EQ(Settings.Lines, 4);
    EXPECT_EQ(Settings.Balls, 8);  // from the file
    EXPECT_EQ(Settings.BallSize, 2);
    // The pixel size is derived after the overrides are applied: size 2 gives 150 pixels, where
    // the file's size 1 would give 100.
    EXPECT_EQ(Settings.BallPixels, 150);
    // 2.5 has an exact binary form, so comparing the floats for equality is sound here.
    EXPECT_EQ(Settings.TotaliserCost, 2.5f);
    EXPECT_STREQ(Settings.TotaliserPrefix, "\x80");

    // A saver run with them leaves the file as it was, but for the total.
    StartSaver();
    Run(3000);
    DestroyWindow(SaverWindow);
    // The handle is dead once the window is destroyed, so it is cleared before messages are
    // processed again.
    SaverWindow = 0;
    Run(0);
    // Had the run saved the settings in use, these would be 4, 2 and \x80. The cost was never in
    // the file and must not appear there; the total is the one key the run adds.
    EXPECT_EQ(Key("Lines"), "2");
    EXPECT_EQ(Key("BallSize"), "1");
    EXPECT_EQ(Key("TotaliserPrefix"), "$");
    EXPECT_EQ(Key("TotaliserCost"), "<missing>");
    EXPECT_EQ(Key("TotaliserCount"), "0.000000");

    // Overrides stay in force across calls of LoadSettings until they are cleared. Loading again
    // then brings back the file's values, and with size 1 the 100 pixels.
    ClearSettingOverrides();
    LoadSettings();
    EXPECT_EQ(Settings.Lines, 2);
    EXPECT_EQ(Settings.BallPixels, 100);
}
