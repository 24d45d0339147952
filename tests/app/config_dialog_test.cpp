// The configuration dialog as a user meets it: what it shows for the stored
// settings, the rules that enable its controls, the keyboard's way through
// it, its nested dialogs, and what its OK and Cancel write.
#include <map>

#include "saver_dialog_fixture.h"
#include "shell/version.h"

namespace {

// The captions tell the tests which dialog is active, so they have to match the dialogs' text
// exactly.
const char* const kConfigure = "Kelvora - Screen Saver V1.4";
const char* const kInformation = "Kelvora - Information";

using Keys = std::vector<std::pair<std::string, std::string>>;

// What OK writes with every setting at its default, in the order written.
const Keys kDefaultWrites = {
    {"PWProtected", "0"},    {"Clear", "0"},          {"Totaliser", "0"},
    {"FootPrints", "0"},     {"DisplayRandom", "1"},  {"Dropper", "1"},
    {"Generation", "0"},     {"Balls", "6"},          {"Lines", "1"},
    {"BallSize", "1"},       {"TotaliserPrefix", "\xA3"}, {"TotaliserCost", "1.00"},
    {"TotaliserReset", "0"}, {"DisplayDraw", "1"},
};

// The keys OK has written when it stops early: the first 7 end with Generation, just before Balls,
// and the first 8 end with Balls, just before Lines.
Keys FirstWrites(size_t count) { return Keys(kDefaultWrites.begin(), kDefaultWrites.begin() + count); }

}  // namespace

// A test lines up its keys, clicks and checks first, and RunConfigure then opens the dialog and
// plays them in that order. A check handed to Then therefore runs later than the code around it,
// and whatever it captures by reference must still exist when RunConfigure is called.
class ConfigDialogTest : public DialogTest {};

// The caption keeps its own "V1.4"; the program's version must be that
// one, whatever its third number.
TEST(VersionTest, TheCaptionNamesTheProgramsVersion) {
    std::string version = KELVORA_VERSION;
    // Cuts at the last dot, so "1.4.0" gives "1.4".
    std::string majorMinor = version.substr(0, version.rfind('.'));
    EXPECT_EQ(std::string(kConfigure), "Kelvora - Screen Saver V" + majorMinor);
}

// No file exists beforehand, so the order in the file is the order of writing. Comparing the whole
// section also catches a key that is missing or one too many.
TEST_F(ConfigDialogTest, OkWithTheDefaultsWritesFourteenKeysInOrder) {
    Then([&] { EXPECT_EQ(Caption(Active()), kConfigure); });
    Press(VK_RETURN);
    EXPECT_EQ(RunConfigure(), 1);
    EXPECT_EQ(SectionInFileOrder(), kDefaultWrites);
}

// The return value is 1 for these ends as well, so it can't tell OK from Cancel; only the missing
// file shows that nothing was saved.
TEST_F(ConfigDialogTest, CancelEscapeAndCloseWriteNothing) {
    const struct {
        const char* how;
        std::function<void(DialogTest*)> close;
    } cases[] = {
        {"Cancel clicked", [](DialogTest* t) { t->Click(IDCANCEL); }},
        {"Escape", [](DialogTest* t) { t->Press(VK_ESCAPE); }},
        {"Alt+F4", [](DialogTest* t) { t->Press(VK_F4, kAlt); }},
        {"Escape after a change", [](DialogTest* t) {
             // Alt+D selects Daily, so the dialog holds a change that Escape has to drop.
             t->Alt('D');
             t->Press(VK_ESCAPE);
         }},
    };
    for (const auto& c : cases) {
        // Starts the row over without a settings file, so that a file left by one row can't decide
        // the next.
        Fresh();
        c.close(this);
        EXPECT_EQ(RunConfigure(), 1) << c.how;
        EXPECT_FALSE(FileExists()) << c.how;
    }
}

// The limit lies between 640 and 641 pixels. At 640 the large button is disabled and medium is
// shown in its place, and since OK saves what is shown, a stored 2 comes back as 1.
TEST_F(ConfigDialogTest, ANarrowDesktopShowsLargeBallsAsMedium) {
    const struct {
        int width;
        const char* stored;
        int shown;  // the radio button on
        bool largeEnabled;
        const char* written;
    } cases[] = {
        {640, "2", IDC_MEDIUM, false, "1"}, {800, "2", IDC_LARGE, true, "2"},
        {641, "2", IDC_LARGE, true, "2"},   {640, "0", IDC_SMALL, false, "0"},
        {640, "1", IDC_MEDIUM, false, "1"},
        // Any other stored size shows as large, so it moves to medium too.
        {640, "7", IDC_MEDIUM, false, "1"}, {800, "7", IDC_LARGE, true, "2"},
    };
    for (const auto& c : cases) {
        Fresh(c.width, 480);
        SetKey("BallSize", c.stored);
        std::string what = std::to_string(c.width) + " px, BallSize " + c.stored;
        Then([&] {
            // All three buttons are compared, which also proves that no second one is on.
            for (int id : {IDC_SMALL, IDC_MEDIUM, IDC_LARGE})
                EXPECT_EQ(Checked(id), id == c.shown) << what << ", button " << id;
            EXPECT_EQ(Enabled(IDC_LARGE), c.largeEnabled) << what;
        });
        Press(VK_RETURN);
        RunConfigure();
        EXPECT_EQ(Key("BallSize"), c.written) << what;
    }
}

// The rules behind the rows: the password button follows PWProtected, the Demoraliser button
// follows Totaliser, and random positioning is enabled while Totaliser is off. Footprints need all
// three of Totaliser off, DisplayRandom on and Clear off, so the last row, which breaks every one
// of these, leaves them disabled.
TEST_F(ConfigDialogTest, StoredSettingsEnableAndDisableTheDependentControls) {
    const struct {
        const char *totaliser, *random, *clear, *password;
        bool setPassword, demoraliser, randomEnabled, footprints;
    } cases[] = {
        {"0", "1", "0", "0", false, false, true, true},
        {"1", "1", "0", "0", false, true, false, false},
        {"0", "0", "0", "1", true, false, true, false},
        {"0", "1", "1", "0", false, false, true, false},
        {"1", "0", "1", "1", true, true, false, false},
    };
    for (const auto& c : cases) {
        Fresh();
        SetKey("Totaliser", c.totaliser);
        SetKey("DisplayRandom", c.random);
        SetKey("Clear", c.clear);
        SetKey("PWProtected", c.password);
        std::string what = std::string("Totaliser ") + c.totaliser + ", DisplayRandom " +
                           c.random + ", Clear " + c.clear + ", PWProtected " + c.password;
        Then([&] {
            EXPECT_EQ(Enabled(IDC_SET_PASSWORD), c.setPassword) << what;
            EXPECT_EQ(Enabled(IDC_DEMORALISER), c.demoraliser) << what;
            EXPECT_EQ(Enabled(IDC_RANDOM), c.randomEnabled) << what;
            EXPECT_EQ(Enabled(IDC_FOOTPRINTS), c.footprints) << what;
        });
        Press(VK_ESCAPE);
        RunConfigure();
    }
}

// The steps run in one dialog, so each row starts from the state the row before it left. A row
// can't be moved or removed without working out the rows after it again.
TEST_F(ConfigDialogTest, ClicksBringTheEnablingRulesUpToDate) {
    SetKey("Totaliser", "1");
    const struct {
        char mnemonic;  // 0: the state as the dialog opens
        bool setPassword, demoraliser, randomEnabled, footprints;
    } steps[] = {
        {0, false, true, false, false},
        {'N', false, false, true, true},    // the Demoraliser off
        {'A', false, false, true, false},   // random positioning off
        {'A', false, false, true, true},    // and on again
        {'B', false, false, true, false},   // clearing on
        {'B', false, false, true, true},    // and off
        {'N', false, true, false, false},   // the Demoraliser on again
        {'P', true, true, false, false},    // password protection on
        {'P', false, true, false, false},   // and off
    };
    for (const auto& s : steps) {
        // The first row has no key and checks the state the dialog opens with.
        if (s.mnemonic) Alt(s.mnemonic);
        Then([&] {
            // The text is built inside the check because the check runs only after the loop has
            // ended, when a string local to the loop's body would be gone. The rows themselves
            // live as long as the test.
            std::string what = s.mnemonic ? std::string("after Alt+") + s.mnemonic : "at first";
            EXPECT_EQ(Enabled(IDC_SET_PASSWORD), s.setPassword) << what;
            EXPECT_EQ(Enabled(IDC_DEMORALISER), s.demoraliser) << what;
            EXPECT_EQ(Enabled(IDC_RANDOM), s.randomEnabled) << what;
            EXPECT_EQ(Enabled(IDC_FOOTPRINTS), s.footprints) << what;
        });
    }
    Press(VK_RETURN);
    RunConfigure();
    // Every switch was turned an even number of times, so the values saved are those the dialog
    // started with.
    EXPECT_EQ(Key("Totaliser"), "1");
    EXPECT_EQ(Key("DisplayRandom"), "1");
    EXPECT_EQ(Key("Clear"), "0");
    EXPECT_EQ(Key("PWProtected"), "0");
}

TEST_F(ConfigDialogTest, ADisabledCheckBoxIsWrittenAsItIs) {
    // The order matters: with clearing on first, footprints would be disabled and their mnemonic
    // would do nothing.
    Alt('F');  // footprints on
    Alt('B');  // clearing on, which disables footprints
    Then([&] {
        EXPECT_TRUE(Checked(IDC_FOOTPRINTS));
        EXPECT_FALSE(Enabled(IDC_FOOTPRINTS));
    });
    Press(VK_RETURN);
    RunConfigure();
    // Being disabled neither clears the box nor keeps it from being saved, so the choice is still
    // there when clearing is turned off later.
    EXPECT_EQ(Key("FootPrints"), "1");
    EXPECT_EQ(Key("Clear"), "1");
}

// A stored number outside the list leaves the list with no selection. OK writes its keys one after
// another and stops at that list, and the keys already written stay in the file.
TEST_F(ConfigDialogTest, AListWithoutSelectionStopsOkAfterTheKeysBeforeIt) {
    const struct {
        const char *key, *stored;
        int list;
        const char* message;
        size_t written;  // keys written before the message
        int tabs;        // from the first control to the list
        char pick;       // typed there: selects the first entry it starts
        const char* picked;
    } cases[] = {
        {"Balls", "12", IDC_BALLS, "Invalid number of balls", 7, 2, '8', "8"},
        {"Balls", "0", IDC_BALLS, "Invalid number of balls", 7, 2, '1', "1"},
        {"Lines", "6", IDC_LINES, "Invalid number of lines", 8, 3, '3', "3"},
        {"Lines", "0", IDC_LINES, "Invalid number of lines", 8, 3, '5', "5"},
    };
    for (const auto& c : cases) {
        Fresh();
        SetKey(c.key, c.stored);
        std::string what = std::string(c.key) + " " + c.stored;
        // Filled in by the first check and used by the later ones, so it has to be declared
        // outside them all.
        HWND configure = 0;
        Then([&] {
            configure = Active();
            EXPECT_EQ(Selection(c.list), CB_ERR) << what;
        });
        Press(VK_RETURN);
        Then([&] {
            EXPECT_EQ(Caption(Active()), "ScreenSaver.QUIRN") << what;
            EXPECT_TRUE(ShowsText(c.message)) << what;
            // The message belongs to the dialog and disables it, so the dialog can't be used until
            // the message is answered.
            EXPECT_EQ(GetWindow(Active(), GW_OWNER), configure) << what;
            EXPECT_FALSE(IsWindowEnabled(configure)) << what;
            // The stored key stands first because it was in the file before OK. It keeps its bad
            // value: with Balls at 12 the seven keys up to Generation follow it, and Balls is not
            // written again.
            Keys expected = {{c.key, c.stored}};
            for (const auto& k : FirstWrites(c.written)) expected.push_back(k);
            EXPECT_EQ(SectionInFileOrder(), expected) << what;
        });
        // This Enter answers the message, not the dialog.
        Press(VK_RETURN);
        Then([&] {
            EXPECT_EQ(Active(), configure) << what << ": the dialog stays open";
            EXPECT_TRUE(IsWindowEnabled(configure)) << what;
        });
        // A second OK after picking an entry writes everything.
        for (int i = 0; i < c.tabs; i++) Press(VK_TAB);
        Type(std::string(1, c.pick));
        // The lists start at 1 and their indexes at 0, so the entry "8" has index 7.
        Then([&] { EXPECT_EQ(Selection(c.list), atoi(c.picked) - 1) << what; });
        Press(VK_RETURN);
        EXPECT_EQ(RunConfigure(), 1);
        EXPECT_EQ(Key(c.key), c.picked) << what;
        // DisplayDraw is the last key OK writes, so finding it shows that the second OK got
        // through to the end.
        EXPECT_EQ(Key("DisplayDraw"), "1") << what;
    }
}

// Values outside 0 to 2 are not refused. They show as weekly, and OK then replaces them with 2, so
// opening the dialog and pressing OK changes such a file.
TEST_F(ConfigDialogTest, TheRenewalPolicyShowsAnyOtherValueAsWeekly) {
    const struct {
        const char* stored;
        int shown;
        const char* written;
    } cases[] = {
        {"0", IDC_RUNTIME, "0"}, {"1", IDC_DAILY, "1"}, {"2", IDC_WEEKLY, "2"},
        {"3", IDC_WEEKLY, "2"},  {"-1", IDC_WEEKLY, "2"},
    };
    for (const auto& c : cases) {
        Fresh();
        SetKey("Generation", c.stored);
        Then([&] {
            for (int id : {IDC_RUNTIME, IDC_DAILY, IDC_WEEKLY})
                EXPECT_EQ(Checked(id), id == c.shown) << "Generation " << c.stored;
        });
        Press(VK_RETURN);
        RunConfigure();
        EXPECT_EQ(Key("Generation"), c.written) << "Generation " << c.stored;
    }
}

// A mnemonic both moves the focus and presses the control. Random positioning and the dropper are
// on by default, so their keys turn them off, while the other check boxes go on. Large balls need
// the 800-pixel desktop, as the button is disabled at 640.
TEST_F(ConfigDialogTest, MnemonicsReachTheOptions) {
    const struct {
        int width;
        int key, modifiers;
        int control;   // where the focus goes
        bool checked;  // its state afterwards
        const char* writtenKey;
        const char* written;
    } cases[] = {
        {640, 'D', kAlt, IDC_DAILY, true, "Generation", "1"},
        {640, 'W', kAlt, IDC_WEEKLY, true, "Generation", "2"},
        {640, 'D', kNone, IDC_DAILY, true, "Generation", "1"},  // no edit field wants it
        {640, 'S', kAlt, IDC_SMALL, true, "BallSize", "0"},
        {800, 'L', kAlt, IDC_LARGE, true, "BallSize", "2"},
        {640, 'B', kAlt, IDC_CLEAR, true, "Clear", "1"},
        {640, 'F', kAlt, IDC_FOOTPRINTS, true, "FootPrints", "1"},
        {640, 'A', kAlt, IDC_RANDOM, false, "DisplayRandom", "0"},
        {640, 'U', kAlt, IDC_DROPPER, false, "Dropper", "0"},
        {640, 'N', kAlt, IDC_TOTALISER, true, "Totaliser", "1"},
        {640, 'P', kAlt, IDC_PWPROTECTED, true, "PWProtected", "1"},
    };
    for (const auto& c : cases) {
        Fresh(c.width, 480);
        std::string what = std::string(c.modifiers ? "Alt+" : "") + char(c.key);
        Press(c.key, c.modifiers);
        Then([&] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.control) << what;
            EXPECT_EQ(Checked(c.control), c.checked) << what;
        });
        Press(VK_RETURN);
        // A key of the default settings is written whether it was changed or not, so the check is
        // on the value and not on whether the key is there.
        RunConfigure();
        EXPECT_EQ(Key(c.writtenKey), c.written) << what;
    }
}

// The key must not pass the selection on to another button either: medium stays on and is what OK
// saves.
TEST_F(ConfigDialogTest, ADisabledOptionIgnoresItsMnemonic) {
    Alt('L');  // "&Large" is disabled on a 640-pixel desktop
    Then([&] {
        EXPECT_TRUE(Checked(IDC_MEDIUM));
        EXPECT_FALSE(Checked(IDC_LARGE));
    });
    Press(VK_RETURN);
    RunConfigure();
    EXPECT_EQ(Key("BallSize"), "1");
}

// A radio group is a single stop for Tab. Turning the Demoraliser on takes footprints and random
// positioning out of the round and puts its own button in; password protection adds the Set
// Password button.
TEST_F(ConfigDialogTest, TabVisitsTheEnabledControlsInTemplateOrder) {
    const struct {
        const char* what;
        const char *totaliser, *password;
        std::vector<int> order;  // from the first focus on, once round
    } cases[] = {
        {"defaults", "0", "0",
         {IDC_RUNTIME, IDC_SMALL, IDC_BALLS, IDC_LINES, IDC_CLEAR, IDC_FOOTPRINTS, IDC_RANDOM,
          IDC_DROPPER, IDC_TOTALISER, IDC_PWPROTECTED, IDOK, IDCANCEL, IDC_INFO}},
        {"Demoraliser and password on", "1", "1",
         {IDC_RUNTIME, IDC_SMALL, IDC_BALLS, IDC_LINES, IDC_CLEAR, IDC_DROPPER, IDC_TOTALISER,
          IDC_DEMORALISER, IDC_PWPROTECTED, IDC_SET_PASSWORD, IDOK, IDCANCEL, IDC_INFO}},
    };
    for (const auto& c : cases) {
        Fresh();
        SetKey("Totaliser", c.totaliser);
        SetKey("PWProtected", c.password);
        std::vector<int> forward, backward;
        auto noteFocus = [&](std::vector<int>* into) {
            // The pointer is copied into the check, because the parameter is gone by the time the
            // check runs; the vector it points to is still there.
            Then([&, into] { into->push_back(GetDlgCtrlID(GetFocus())); });
        };
        // Noting the first focus before any Tab gives one entry more than there are controls,
        // which is why the expected round ends with the first control again.
        noteFocus(&forward);
        for (size_t i = 0; i < c.order.size(); i++) {
            Press(VK_TAB);
            noteFocus(&forward);
        }
        for (size_t i = 0; i < c.order.size(); i++) {
            Press(VK_TAB, kShift);
            noteFocus(&backward);
        }
        Press(VK_ESCAPE);
        RunConfigure();
        std::vector<int> round = c.order;
        round.push_back(c.order.front());  // Tab wraps round
        EXPECT_EQ(forward, round) << c.what;
        // Shift+Tab sets out from the first control, which was already noted on the way forward,
        // so the list begins with the last control and ends with the first.
        std::vector<int> back(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(backward, back) << c.what << ", Shift+Tab";
    }
}

// An arrow selects the button it moves to, with no space bar or click, so two presses of Down from
// Runtime end on Weekly and OK saves 2.
TEST_F(ConfigDialogTest, ArrowsMoveAndCheckWithinTheRadioGroup) {
    SetKey("Generation", "0");
    Press(VK_DOWN);
    Then([&] {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_DAILY);
        EXPECT_TRUE(Checked(IDC_DAILY));
        EXPECT_FALSE(Checked(IDC_RUNTIME));
    });
    Press(VK_DOWN);
    Then([&] { EXPECT_TRUE(Checked(IDC_WEEKLY)); });
    Press(VK_RETURN);
    RunConfigure();
    EXPECT_EQ(Key("Generation"), "2");
}

TEST_F(ConfigDialogTest, SetPasswordLeavesTheFocusOnOk) {
    const struct {
        const char* how;
        std::function<void(DialogTest*)> press;
    } cases[] = {
        {"mnemonic", [](DialogTest* t) { t->Alt('E'); }},
        {"click", [](DialogTest* t) { t->Click(IDC_SET_PASSWORD); }},
    };
    for (const auto& c : cases) {
        Fresh();
        // The button is disabled while protection is off, and neither the key nor the click would
        // then open the dialog.
        SetKey("PWProtected", "1");
        c.press(this);
        Then([&] { EXPECT_EQ(Caption(Active()), "Change Password") << c.how; });
        Press(VK_ESCAPE);
        Then([&] {
            // The focus goes to OK and not back to the button that opened the nested dialog, so an
            // Enter at this point closes the configuration.
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK) << c.how;
            EXPECT_EQ(Caption(Active()), kConfigure) << c.how;
        });
        Press(VK_ESCAPE);
        RunConfigure();
    }
}

TEST_F(ConfigDialogTest, TheInformationPageClosesOnlyWithOk) {
    HWND configure = 0;
    Then([&] { configure = Active(); });
    Alt('I');
    Then([&] {
        EXPECT_EQ(Caption(Active()), kInformation);
        EXPECT_EQ(GetWindow(Active(), GW_OWNER), configure);
        EXPECT_FALSE(IsWindowEnabled(configure));
    });
    // Both keys are sent before the check: if either closed the page, the caption would be that of
    // the dialog behind it.
    Press(VK_ESCAPE);
    Press(VK_F4, kAlt);
    Then([&] { EXPECT_EQ(Caption(Active()), kInformation) << "Escape and Close do nothing"; });
    Press(VK_RETURN);
    Then([&] {
        EXPECT_EQ(Active(), configure);
        EXPECT_TRUE(IsWindowEnabled(configure));
    });
    // With the page gone, Escape reaches the configuration dialog and ends it without writing.
    Press(VK_ESCAPE);
    RunConfigure();
    EXPECT_FALSE(FileExists());
}

TEST_F(ConfigDialogTest, TheMouseWorksTheDialogToo) {
    Click(IDC_TOTALISER);
    Then([&] {
        EXPECT_TRUE(Checked(IDC_TOTALISER));
        EXPECT_TRUE(Enabled(IDC_DEMORALISER));
    });
    Click(IDC_DEMORALISER);
    Then([&] { EXPECT_EQ(Caption(Active()), "Kelvora - The Demoraliser"); });
    // Cancel here ends only the nested dialog. The check mark that enabled its button stays, and
    // OK below saves it.
    Click(IDCANCEL);
    Then([&] { EXPECT_EQ(Caption(Active()), kConfigure); });
    Click(IDC_DAILY);
    Click(IDOK);
    EXPECT_EQ(RunConfigure(), 1);
    EXPECT_EQ(Key("Totaliser"), "1");
    EXPECT_EQ(Key("Generation"), "1");
}

// F1 must open no help window, move no focus and change no option, with or without Shift.
TEST_F(ConfigDialogTest, F1ChangesNothing) {
    HWND focus = 0;
    Then([&] { focus = GetFocus(); });
    Press(VK_F1);
    Press(VK_F1, kShift);
    Then([&] {
        EXPECT_EQ(Caption(Active()), kConfigure);
        EXPECT_EQ(GetFocus(), focus);
        EXPECT_TRUE(Checked(IDC_RUNTIME));
    });
    Press(VK_ESCAPE);
    // An empty command line opens the configuration dialog, so this goes through the module's own
    // start instead of RunConfigure.
    EXPECT_EQ(RunModule(""), 1);
    EXPECT_FALSE(FileExists());
}

// OK and Escape give the same exit code, so a caller can't learn from it whether settings were
// saved. The preview line with a window number brings up this dialog too.
TEST_F(ConfigDialogTest, AConfigurationRunExitsWithOneWhateverItsEnd) {
    const struct {
        const char* line;
        int key;
        bool writes;
    } cases[] = {
        {"", VK_RETURN, true}, {"", VK_ESCAPE, false}, {"/c", VK_RETURN, true},
        {"/c", VK_ESCAPE, false}, {"/p 1234", VK_ESCAPE, false},
    };
    for (const auto& c : cases) {
        Fresh();
        Press(c.key);
        EXPECT_EQ(RunModule(c.line), 1) << "'" << c.line << "'";
        EXPECT_EQ(FileExists(), c.writes) << "'" << c.line << "'";
    }
}

namespace {
// Leaves every message to the system; the window only has to exist, be active and be enabled or
// disabled.
LRESULT PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
}  // namespace

TEST_F(ConfigDialogTest, AnOwnedRunBelongsToTheActiveWindow) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = InstanceHandle;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "ControlPanelStandIn";
    // The rest of the test needs the class and the window, so a failure here or below ends it at
    // once.
    ASSERT_TRUE(RegisterClass(&wc));
    HWND panel = CreateWindowEx(0, "ControlPanelStandIn", "Control Panel",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 300,
                                200, 0, 0, InstanceHandle, nullptr);
    ASSERT_TRUE(panel);
    // An owned run takes the window that is active when it starts as its owner.
    SetActiveWindow(panel);
    for (BOOL owned : {TRUE, FALSE}) {
        Then([&] {
            // An owner is disabled while its dialog is open. Without one the panel has to stay
            // usable, so both checks turn round between the two passes.
            EXPECT_EQ(GetWindow(Active(), GW_OWNER), owned ? panel : (HWND)0) << owned;
            EXPECT_EQ(IsWindowEnabled(panel) != 0, !owned) << owned;
        });
        Press(VK_ESCAPE);
        EXPECT_EQ(RunConfigure(owned), 1);
        // The panel must be usable again after either run; an owner left disabled would no longer
        // take any input.
        EXPECT_TRUE(IsWindowEnabled(panel));
        // The dialog took the activation, so the panel is made active again for the next pass.
        SetActiveWindow(panel);
    }
    // The window has to go first, because a class can't be unregistered while a window of it
    // exists.
    DestroyWindow(panel);
    Run(0);
    UnregisterClass("ControlPanelStandIn", InstanceHandle);
}

// Any value other than 0 counts as on. The first click has to turn such a switch off and save 0,
// not step through a third state or leave the 2 in the file.
TEST_F(ConfigDialogTest, ASwitchStoredAsTwoShowsOnAndOneClickTurnsItOff) {
    const struct {
        const char* key;
        int control;
        char mnemonic;
    } cases[] = {
        {"PWProtected", IDC_PWPROTECTED, 'P'},
        {"Clear", IDC_CLEAR, 'B'},
        {"Totaliser", IDC_TOTALISER, 'N'},
        {"DisplayRandom", IDC_RANDOM, 'A'},
    };
    for (const auto& c : cases) {
        Fresh();
        SetKey(c.key, "2");
        Then([&] { EXPECT_TRUE(Checked(c.control)) << c.key; });
        Alt(c.mnemonic);
        Then([&] { EXPECT_FALSE(Checked(c.control)) << c.key; });
        Press(VK_RETURN);
        RunConfigure();
        EXPECT_EQ(Key(c.key), "0") << c.key;
    }
}

TEST_F(ConfigDialogTest, EveryKindOfControlIsAskedForALightGreyBackground) {
    // The three dialog procedures are called directly, without a window, so their answer to the
    // colour message is tested apart from the dialogs.
    const DLGPROC procs[] = {SCREENSAVERCONFIGUREDIALOG, DemoraliserOptionsProc, InformationProc};
    for (DLGPROC proc : procs) {
        // Runs one past the last control type the message knows, to see that an unknown type is
        // declined.
        for (int type = CTLCOLOR_MSGBOX; type <= CTLCOLOR_STATIC + 1; type++) {
            // Each call gets a new device context set to opaque and white, so a colour left by the
            // call before can't pass for this one's.
            HDC dc = CreateCompatibleDC(0);
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, RGB(255, 255, 255));
            BOOL answer = proc(0, WM_CTLCOLOR, (WPARAM)dc, MAKELPARAM(0, type));
            if (type <= CTLCOLOR_STATIC) {
                // The answer to this message is the brush's handle itself and not a yes or no,
                // hence the cast. The text's background is set to match the brush, or labels would
                // stand in boxes of another colour.
                EXPECT_EQ(answer, (BOOL)(uintptr_t)GetStockObject(LTGRAY_BRUSH)) << type;
                EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << type;
                EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192)) << type;
            } else {
                // FALSE alone is not enough: the device context must also be left as it was.
                EXPECT_EQ(answer, FALSE) << "type " << type << " is left to the platform";
                EXPECT_EQ(GetBkMode(dc), OPAQUE);
            }
            DeleteDC(dc);
        }
    }
}

// Lines starts at 1. Down twice and Enter gives 3, while Escape drops the move made in the open
// list and leaves 1. End works on the closed list too and goes to the last entry, 5.
TEST_F(ConfigDialogTest, TheListsOpenAndChooseFromTheKeyboardAndTheMouse) {
    const struct {
        const char* how;
        std::function<void(DialogTest*)> open;
        std::vector<int> keys;  // while the list is open
        const char* written;    // Lines after OK
    } cases[] = {
        {"F4, Down twice, Enter", [](DialogTest* t) { t->Press(VK_F4); },
         {VK_DOWN, VK_DOWN, VK_RETURN}, "3"},
        {"Alt+Down, Down, Enter", [](DialogTest* t) { t->Press(VK_DOWN, kAlt); },
         {VK_DOWN, VK_RETURN}, "2"},
        {"a click, Down, Escape", [](DialogTest* t) { t->Click(IDC_LINES); },
         {VK_DOWN, VK_ESCAPE}, "1"},
        {"End while closed", [](DialogTest*) {}, {VK_END}, "5"},
    };
    for (const auto& c : cases) {
        Fresh();
        // Daily is used only as a known starting point for the Tabs.
        Alt('D');
        Press(VK_TAB);
        Press(VK_TAB);
        Press(VK_TAB);  // Daily, Small, Balls, Lines
        c.open(this);
        // The row that ends with End never opens its list, so for that one the list must be shut
        // when this check runs.
        bool opens = !c.keys.empty() && c.keys.back() != VK_END;
        Then([&, opens] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_LINES) << c.how;
            HWND configure = GetParent(GetFocus());
            EXPECT_EQ(SendDlgItemMessage(configure, IDC_LINES, CB_GETDROPPEDSTATE, 0, 0) != 0,
                      opens)
                << c.how;
        });
        // Enter and Escape go to the open list and close it; they must not reach the dialog as OK
        // or Cancel, which the next check confirms.
        for (int key : c.keys) Press(key);
        Then([&] {
            EXPECT_EQ(Caption(Active()), kConfigure) << c.how << ": the dialog stays open";
            EXPECT_EQ(SendDlgItemMessage(Active(), IDC_LINES, CB_GETDROPPEDSTATE, 0, 0), 0) << c.how;
        });
        Press(VK_RETURN);
        RunConfigure();
        EXPECT_EQ(Key("Lines"), c.written) << c.how;
    }
}

TEST_F(ConfigDialogTest, ArrowsFromTheButtonsGoRoundThemAndNeverOntoALabelOrAFrame) {
    // OK, Cancel and Info make a group with the labels, the icons and the
    // group boxes after them, none of which can take the focus.
    std::vector<int> seen;
    auto noteFocus = [&] { Then([&] { seen.push_back(GetDlgCtrlID(GetFocus())); }); };
    for (int i = 0; i < 10; i++) Press(VK_TAB);  // from Runtime to OK
    noteFocus();
    // Traced from OK: three steps right pass Cancel and Info and wrap to OK, Down goes to Cancel,
    // two steps left go to OK and wrap to Info, and two steps up return by Cancel to OK. Right and
    // Down mean next, Left and Up mean previous.
    for (int vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_LEFT, VK_LEFT, VK_UP, VK_UP}) {
        Press(vk);
        noteFocus();
    }
    Press(VK_ESCAPE);
    RunConfigure();
    EXPECT_EQ(seen, (std::vector<int>{IDOK, IDCANCEL, IDC_INFO, IDOK, IDCANCEL, IDOK, IDC_INFO,
                                      IDCANCEL, IDOK}));
}
