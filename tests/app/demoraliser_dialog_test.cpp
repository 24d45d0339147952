// The Demoraliser options: the cost and the prefix as typed, the switches,
// and the working copies that only the configuration dialog's OK writes.
#include <map>

#include "saver_dialog_fixture.h"

namespace {

// The tests tell the two dialogs apart by caption alone, so these must match the window titles
// exactly.
const char* const kConfigure = "Kelvora - Screen Saver V1.4";
const char* const kOptions = "Kelvora - The Demoraliser";
const char* const kNegative = "Negative cost per line not permitted";

}  // namespace

// Press, Type, Alt and Then line up steps that are played once RunConfigure runs the dialog. A
// test therefore writes its whole script first, reads window handles only inside Then, and checks
// the stored keys after RunConfigure returns.
class DemoraliserDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        SetKey("Totaliser", "1");  // so that "Dem&oraliser..." is enabled
    }
public:
    // Totaliser is set again after Fresh, since a key set before it would not belong to the fresh
    // state. Public, like OpenOptions, because the script table below calls through a fixture
    // pointer, which protected access would refuse.
    void FreshWithDemoraliser() {
        Fresh();
        SetKey("Totaliser", "1");
    }
    // Opens the options from the configuration dialog by their mnemonic.
    void OpenOptions() {
        Alt('O');
        Then([&] { EXPECT_EQ(Caption(Active()), kOptions); });
    }
    // Replaces the text of the focused field (all selected on arrival).
    void Replace(const std::string& text) {
        // Typing an empty string sends no key and would leave the selected text in place;
        // Backspace deletes the selection.
        if (text.empty()) Press(VK_BACK);
        else Type(text);
    }
};

TEST_F(DemoraliserDialogTest, TheOptionsShowTheWorkingCopies) {
    SetKey("TotaliserCost", "1");
    SetKey("TotaliserPrefix", "EUR");
    SetKey("TotaliserReset", "1");
    SetKey("DisplayDraw", "0");
    HWND configure = 0;
    // Filled in when the step is played; the later steps see the handle because they capture the
    // variable by reference.
    Then([&] { configure = Active(); });
    OpenOptions();
    Then([&] {
        // Owned by the configuration dialog, which is disabled meanwhile: the options are modal.
        EXPECT_EQ(GetWindow(Active(), GW_OWNER), configure);
        EXPECT_FALSE(IsWindowEnabled(configure));
        EXPECT_EQ(ItemText(IDC_COST), "1.00");
        EXPECT_EQ(ItemText(IDC_PREFIX), "EUR");
        EXPECT_TRUE(Checked(IDC_RESET));
        EXPECT_FALSE(Checked(IDC_DISPLAY_DRAW));
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COST);
        // EM_GETSEL packs the start in the low word and the end in the high word: 0 to 4 covers
        // all of "1.00".
        EXPECT_EQ(SendDlgItemMessage(Active(), IDC_COST, EM_GETSEL, 0, 0), MAKELONG(0, 4))
            << "the cost is selected, so that typing replaces it";
    });
    Press(VK_ESCAPE);
    Then([&] { EXPECT_EQ(Active(), configure); });
    Press(VK_ESCAPE);
    RunConfigure();
}

TEST_F(DemoraliserDialogTest, CostsAreTakenOrRefusedAsTyped) {
    // An accepted cost is the leading number rounded to two decimals: "1.234" gives 1.23, "7x"
    // gives 7.00, and "-0" loses its sign. "1e40" would fit a double but is beyond a float's range
    // of about 3.4e38.
    const struct {
        const char* typed;
        const char* written;  // nullptr: refused
    } cases[] = {
        {"2.5", "2.50"}, {"1.234", "1.23"}, {"0", "0.00"}, {"-0", "0.00"},
        {"12", "12.00"}, {"7x", "7.00"},    {"-1", nullptr}, {"-0.01", nullptr},
        // Not numbers at all, or not finite ones: refused with the same
        // message, as nothing else would tell the user.
        {"abc", nullptr}, {"", nullptr}, {"nan", nullptr}, {"inf", nullptr},
        {"-inf", nullptr}, {"1e40", nullptr},
    };
    for (const auto& c : cases) {
        FreshWithDemoraliser();
        std::string what = std::string("cost '") + c.typed + "'";
        // Declared outside the steps so that it outlives them: they run in RunConfigure, at the
        // end of this pass.
        HWND options = 0;
        OpenOptions();
        Then([&] { options = Active(); });
        Replace(c.typed);
        Press(VK_RETURN);
        if (c.written) {
            Then([&] { EXPECT_EQ(Caption(Active()), kConfigure) << what; });
            OpenOptions();  // the next opening shows the cost as it will be written
            Then([&] { EXPECT_EQ(ItemText(IDC_COST), c.written) << what; });
            Press(VK_ESCAPE);
        } else {
            Then([&] {
                EXPECT_EQ(Caption(Active()), "ScreenSaver.QUIRN") << what;
                EXPECT_TRUE(ShowsText(kNegative)) << what;
                EXPECT_EQ(GetWindow(Active(), GW_OWNER), options) << what;
            });
            // Dismisses the message box only; the Escape after it cancels the options.
            Press(VK_RETURN);
            Then([&] { EXPECT_EQ(Active(), options) << what << ": the options stay open"; });
            Press(VK_ESCAPE);
        }
        // Both branches end with the configuration dialog active, so this Return is its OK.
        Press(VK_RETURN);
        RunConfigure();
        // After a refusal the default 1.00 is written, not a missing key, because the OK stores
        // the cost even when it was never changed.
        EXPECT_EQ(Key("TotaliserCost"), c.written ? c.written : "1.00") << what;
    }
}

TEST_F(DemoraliserDialogTest, ThePrefixIsCutToTenCharacters) {
    const struct {
        const char *typed, *kept;
    } cases[] = {
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJ"}, {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"$", "$"}, {"", ""},
    };
    for (const auto& c : cases) {
        FreshWithDemoraliser();
        OpenOptions();
        // Focus starts on the cost; one Tab reaches the prefix.
        Press(VK_TAB);
        Replace(c.typed);
        Press(VK_RETURN);
        // Checked between the two OKs, so the cut to ten characters is seen in the working copy
        // before anything is stored.
        Then([&] { EXPECT_STREQ(PendingTotaliserPrefix, c.kept) << c.typed; });
        Press(VK_RETURN);
        RunConfigure();
        EXPECT_EQ(Key("TotaliserPrefix"), c.kept) << c.typed;
    }
}

TEST_F(DemoraliserDialogTest, WorkingCopiesReachTheFileOnlyThroughTheConfigurationOk) {
    using Script = std::function<void(DemoraliserDialogTest*)>;
    const struct {
        const char* what;
        Script script;
        // The keys expected after the run; "<missing>" stands for a key that was never written.
        std::map<std::string, std::string> keys;
    } cases[] = {
        {"options OK, then OK",
         [](DemoraliserDialogTest* t) {
             t->OpenOptions();
             t->Type("3");
             // Toggles the reset switch, which starts off: 0 becomes 1.
             t->Alt('R');
             t->Press(VK_RETURN);
             t->Press(VK_RETURN);
         },
         {{"TotaliserCost", "3.00"}, {"TotaliserReset", "1"}, {"DisplayDraw", "1"}}},
        {"options OK, then Cancel",
         [](DemoraliserDialogTest* t) {
             t->OpenOptions();
             t->Type("3");
             t->Alt('R');
             t->Press(VK_RETURN);
             // Cancels the whole configuration, so even Balls, which is not one of these options,
             // must stay unwritten.
             t->Press(VK_ESCAPE);
         },
         {{"TotaliserCost", "<missing>"}, {"TotaliserReset", "<missing>"},
          {"DisplayDraw", "<missing>"}, {"Balls", "<missing>"}}},
        {"options Cancel, then OK",
         [](DemoraliserDialogTest* t) {
             t->OpenOptions();
             t->Type("3");
             t->Alt('R');
             // The options' Cancel by its mnemonic: the typed 3 and the toggled switch are
             // dropped, and the OK that follows writes the defaults.
             t->Alt('C');
             t->Press(VK_RETURN);
         },
         {{"TotaliserCost", "1.00"}, {"TotaliserReset", "0"}, {"DisplayDraw", "1"}}},
        {"a refused cost keeps the switches taken before it",
         [](DemoraliserDialogTest* t) {
             // The switches are taken over before the cost is checked. Alt+D turns the draw
             // display from 1 to 0, -2 is refused, and the later Cancel does not bring the switch
             // back: DisplayDraw ends as 0 while the cost stays 1.00.
             t->OpenOptions();
             t->Type("-2");
             t->Alt('D');
             t->Press(VK_RETURN);  // refused
             t->Press(VK_RETURN);  // the message box
             t->Press(VK_ESCAPE);  // the options' Cancel
             t->Press(VK_RETURN);
         },
         {{"TotaliserCost", "1.00"}, {"TotaliserReset", "0"}, {"DisplayDraw", "0"}}},
        {"a second opening starts from the first one's OK",
         [](DemoraliserDialogTest* t) {
             t->OpenOptions();
             t->Type("4");
             t->Alt('D');
             t->Press(VK_RETURN);
             t->OpenOptions();
             // Captures t by value: the step is played after this script function has returned,
             // when a reference to its parameter would dangle.
             t->Then([t] {
                 EXPECT_EQ(t->ItemText(IDC_COST), "4.00");
                 EXPECT_FALSE(t->Checked(IDC_DISPLAY_DRAW));
             });
             // Cancelling the second opening keeps what the first one's OK took, so 4.00 is still
             // written.
             t->Press(VK_ESCAPE);
             t->Press(VK_RETURN);
         },
         {{"TotaliserCost", "4.00"}, {"TotaliserReset", "0"}, {"DisplayDraw", "0"}}},
    };
    for (const auto& c : cases) {
        FreshWithDemoraliser();
        // Only lines up the steps; RunConfigure plays them.
        c.script(this);
        RunConfigure();
        for (const auto& [key, value] : c.keys) EXPECT_EQ(Key(key.c_str()), value) << c.what;
    }
}
