// Keyboard navigation of a dialog: Tab and Shift+Tab, arrows in a group
// with automatic radio buttons, mnemonics, Enter and Escape, the default
// button following the focus, WM_NEXTDLGCTL and the focus given back on
// reactivation.  The controls are stand-ins answering WM_GETDLGCODE as the
// real kinds do, so that only the dialog manager's rules are under test.
#include "dialog_manager_fixture.h"

namespace dlgtest {
namespace {

// GetDlgItem and the recorded commands tell controls apart by id alone, so each id must be unique
// in the dialog. kHelp is 3 to stay clear of IDOK (1) and IDCANCEL (2).
constexpr int kName = 10, kAlpha = 20, kBeta = 21, kGamma = 22, kCheck = 30, kGreyed = 31,
              kHidden = 32, kList = 40, kHelp = 3, kCafe = 50;

// Array order is both Tab order and group order. WS_GROUP opens a group that runs up to the next
// WS_GROUP: Alpha to Gamma, Check to the list, OK to the accented button. Beta, Gamma and the
// accented button have no WS_TABSTOP, so arrows reach them but Tab does not. Moving a row or
// changing either style changes the expected ids in most of the tables below.
const DialogItemTemplate kItems[] = {
    {"tlabel", "&Name:", -1, 0, 5, 5, 30, 8},
    {"tedit", "", kName, WS_TABSTOP | WS_BORDER, 40, 5, 60, 12},
    {"tbutton", "&Alpha", kAlpha, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 20, 40, 10},
    {"tbutton", "&Beta", kBeta, BS_AUTORADIOBUTTON, 5, 32, 40, 10},
    {"tbutton", "&Gamma", kGamma, BS_AUTORADIOBUTTON, 5, 44, 40, 10},
    {"tbutton", "&Check", kCheck, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 60, 20, 40, 10},
    {"tbutton", "&Disabled", kGreyed, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, 60, 32, 40, 10},
    {"tbutton", "H&idden", kHidden, BS_AUTOCHECKBOX | WS_TABSTOP, 60, 44, 40, 10},
    {"tlist", "", kList, WS_TABSTOP, 110, 20, 30, 40},
    {"tbutton", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 70, 40, 14},
    {"tbutton", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 70, 40, 14},
    {"tbutton", "&Help", kHelp, BS_PUSHBUTTON | WS_TABSTOP, 95, 70, 40, 14},
    {"tbutton", "Caf\xE9 &\xE9t\xE9", kCafe, BS_PUSHBUTTON, 140, 70, 40, 14},
};

// The default id has to agree with the MAKEINTRESOURCE(100) used wherever the dialog is created.
// The template points at kItems rather than copying it, which works because the array is static;
// the count is computed, so rows can be added freely.
DialogTemplate Form(UINT id = 100) {
    return DialogTemplate{id, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                  WS_VISIBLE,
                          10, 10, 190, 90, "Form", "MS Sans Serif", 8, kItems,
                          sizeof kItems / sizeof kItems[0]};
}

// Every test starts with a live modeless dialog, its start-up messages pumped and the call and
// command records empty.
class NavigationTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseTemplates({Form()});
        // Installed before CreateDialog because WM_INITDIALOG is sent during creation. The
        // template itself leaves the "H&idden" box visible, so this handler is what makes it the
        // hidden control the tables count on.
        g_dialogHandler = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
            if (m == WM_INITDIALOG) ShowWindow(GetDlgItem(h, kHidden), SW_HIDE);
            return std::nullopt;
        };
        dialog_ = CreateDialog(nullptr, MAKEINTRESOURCE(100), nullptr, TestDialogProc);
        ASSERT_NE(dialog_, nullptr);
        PumpDialog(dialog_);
        g_calls.clear();
        g_commands.clear();
    }
    // Puts the focus on a control as a starting point, then drops whatever that recorded. The
    // assertions after it therefore count only what the key or message under test caused, and
    // anything a test sets up should come before this call.
    void Focus(int id) {
        SetFocus(GetDlgItem(dialog_, id));
        PumpDialog(dialog_);
        g_calls.clear();
        g_commands.clear();
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    HWND dialog_ = nullptr;
};

// SetUp has already cleared the records of the first creation, so the dialog is made a second time
// to observe them. MAKELPARAM(0, -1) is the selection from the start to the end of the text.
// Reading entry 0 also requires the selection to be the first call recorded.
TEST_F(NavigationTest, TheFirstTabStopHasTheFocusWithItsTextSelected) {
    DestroyWindow(dialog_);
    g_calls.clear();
    dialog_ = CreateDialog(nullptr, MAKEINTRESOURCE(100), nullptr, TestDialogProc);
    PumpDialog(dialog_);
    EXPECT_EQ(FocusId(), kName);
    ASSERT_EQ(CountCalls(Item(kName), EM_SETSEL), 1);
    EXPECT_EQ(g_calls[0].lParam, MAKELPARAM(0, -1));
    ASSERT_FALSE(g_dialogMessages.empty());
}

TEST_F(NavigationTest, TabAndShiftTabVisitTheUsableTabStopsInTemplateOrderAndWrap) {
    struct Case {
        const char* name;
        int from;
        bool shift;
        std::vector<int> visits;
    };
    // Going backward from the edit field lands on Help and not on the accented button, which is
    // last in the template but no tab stop. From Beta the next stop is Check, because Gamma is no
    // tab stop either.
    const Case cases[] = {
        {"forward from the edit field skips the greyed and the hidden box", kName, false,
         {kAlpha, kCheck, kList, IDOK, IDCANCEL, kHelp, kName, kAlpha}},
        {"backward from the edit field wraps to the last tab stop", kName, true,
         {kHelp, IDCANCEL, IDOK, kList, kCheck, kAlpha, kName}},
        {"a control inside a group goes on to the next tab stop", kBeta, false, {kCheck}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(c.from);
        // The focus is set once per row and each press goes on from where the last one landed, so
        // one wrong step makes the later ones in that row fail too.
        for (int expected : c.visits) {
            if (c.shift) {
                PressWith(VK_SHIFT, VK_TAB);
            } else {
                Press(VK_TAB);
            }
            PumpDialog(dialog_);
            EXPECT_EQ(FocusId(), expected);
        }
    }
}

// One press and two repeats with no release between them make three moves: Name to Alpha, to
// Check, to the list.
TEST_F(NavigationTest, HeldTabRepeatsTheMove) {
    Focus(kName);
    Inject(backend::EventKind::KeyDown, VK_TAB);
    backend::Event repeat;
    repeat.kind = backend::EventKind::KeyDown;
    repeat.vk = VK_TAB;
    repeat.repeat = true;
    headless::InjectEvent(repeat);
    headless::InjectEvent(repeat);
    Inject(backend::EventKind::KeyUp, VK_TAB);
    PumpDialog(dialog_);
    EXPECT_EQ(FocusId(), kList);
}

TEST_F(NavigationTest, ArrowsMoveWithinTheGroupAndChooseAutomaticRadioButtons) {
    struct Case {
        const char* name;
        int from;
        int key;
        int to;
        std::vector<int> clicked;  // BN_CLICKED commands sent
    };
    // Only a move onto an automatic radio button clicks it, so the rows for other controls expect
    // an empty list. Left from OK ends on the accented button because arrows ignore WS_TABSTOP and
    // the group runs to the end of the template.
    const Case cases[] = {
        {"down from the first radio button", kAlpha, VK_DOWN, kBeta, {kBeta}},
        {"right is down", kBeta, VK_RIGHT, kGamma, {kGamma}},
        {"down from the last wraps to the first", kGamma, VK_DOWN, kAlpha, {kAlpha}},
        {"up from the first wraps to the last", kAlpha, VK_UP, kGamma, {kGamma}},
        {"a check box's group skips greyed and hidden controls", kCheck, VK_DOWN, kList, {}},
        {"push buttons of a group", IDOK, VK_RIGHT, IDCANCEL, {}},
        {"left from the first push button wraps", IDOK, VK_LEFT, kCafe, {}},
        {"a control that wants arrows keeps them", kList, VK_DOWN, kList, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(c.from);
        Press(c.key);
        PumpDialog(dialog_);
        EXPECT_EQ(FocusId(), c.to);
        // Commands with other notification codes are left out, so a control may report more than
        // clicks without upsetting the comparison.
        std::vector<int> clicked;
        for (const Command& cmd : g_commands)
            if (cmd.notification == BN_CLICKED) clicked.push_back(cmd.id);
        EXPECT_EQ(clicked, c.clicked);
    }
}

TEST_F(NavigationTest, AnArrowChecksTheRadioButtonAndClearsTheOthersOfItsGroup) {
    // Alpha starts checked, so the test sees the arrow clear a button as well as check one; with
    // nothing checked beforehand the first expectation would hold even if nothing were cleared.
    CheckRadioButton(dialog_, kAlpha, kGamma, kAlpha);
    Focus(kAlpha);
    Press(VK_DOWN);
    PumpDialog(dialog_);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kAlpha), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kBeta), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kGamma), UINT(BST_UNCHECKED));
}

TEST_F(NavigationTest, MnemonicsWorkWithAltAnywhereAndAloneWhereTheFocusTakesNoCharacters) {
    struct Case {
        const char* name;
        int from;
        bool alt;
        char letter;
        int focus;           // where the focus is afterwards
        int command;         // the BN_CLICKED sent, 0 for none
        int checked;         // a button that is checked afterwards, 0 for none
        const char* edited;  // the edit field's text afterwards
    };
    // Most rows start on Check, which takes no characters, so a letter alone can act as a mnemonic
    // there. The edit field takes characters, so the same 'b' is typed into it unless Alt is held.
    const Case cases[] = {
        {"a radio button's letter alone", kCheck, false, 'b', kBeta, kBeta, kBeta, ""},
        {"upper and lower case are one", kCheck, false, 'B', kBeta, kBeta, kBeta, ""},
        {"the letter alone in an edit field is typed", kName, false, 'b', kName, 0, 0, "b"},
        {"Alt with the letter in an edit field", kName, true, 'b', kBeta, kBeta, kBeta, ""},
        {"a check box is toggled and focused", kAlpha, false, 'c', kCheck, kCheck, kCheck, ""},
        {"a push button is pressed, the focus stays", kCheck, true, 'h', kCheck, kHelp, 0, ""},
        {"a label moves to the next tab stop", kCheck, false, 'n', kName, 0, 0, ""},
        {"a greyed control does not answer", kCheck, false, 'd', kCheck, 0, 0, ""},
        {"a hidden control does not answer", kCheck, true, 'i', kCheck, 0, 0, ""},
        {"a letter that is nobody's does nothing", kCheck, true, 'z', kCheck, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one dialog, so each begins by undoing the last. The id 0 lies outside the
        // range and leaves all three radio buttons unchecked. Without the text reset, the "b"
        // typed in the third row would still be there in the fourth, which expects an empty field.
        CheckRadioButton(dialog_, kAlpha, kGamma, 0);
        CheckDlgButton(dialog_, kCheck, BST_UNCHECKED);
        SetDlgItemText(dialog_, kName, "");
        Focus(c.from);
        if (c.alt) {
            AltLetter(c.letter);
        } else {
            Type(c.letter);
        }
        PumpDialog(dialog_);
        EXPECT_EQ(FocusId(), c.focus);
        std::vector<int> commands;
        for (const Command& cmd : g_commands) commands.push_back(cmd.id);
        // The whole record is compared whatever the notification code, so an extra command of any
        // kind fails the row.
        EXPECT_EQ(commands, c.command ? std::vector<int>{c.command} : std::vector<int>{});
        if (c.checked) {
            EXPECT_EQ(IsDlgButtonChecked(dialog_, c.checked), UINT(BST_CHECKED));
        }
        char text[32];
        GetDlgItemText(dialog_, kName, text, sizeof text);
        EXPECT_STREQ(text, c.edited);
    }
}

// The label cannot take the focus itself, so its letter passes to the next tab stop, the edit
// field. The single EM_SETSEL shows that arriving by mnemonic selects the text, as arriving at
// creation does.
TEST_F(NavigationTest, AMnemonicOnALabelSelectsTheTextOfTheFieldItReaches) {
    SetDlgItemText(dialog_, kName, "Smith");
    Focus(kCheck);
    AltLetter('n');
    PumpDialog(dialog_);
    EXPECT_EQ(FocusId(), kName);
    ASSERT_EQ(CountCalls(Item(kName), EM_SETSEL), 1);
}

// The text event is injected by hand between Alt going down and up. 0xC9 and the template's 0xE9
// are the two cases of one letter in Windows-1252 and lie outside ASCII, so a comparison folding
// only A to Z would miss the match.
TEST_F(NavigationTest, AnAccentedMnemonicMatchesEitherCaseOfWindows1252) {
    Focus(kCheck);
    Inject(backend::EventKind::KeyDown, VK_MENU);
    backend::Event t;
    t.kind = backend::EventKind::Text;
    t.text = char(0xC9);  // capital E acute; the mnemonic is the small one
    headless::InjectEvent(t);
    Inject(backend::EventKind::KeyUp, VK_MENU);
    PumpDialog(dialog_);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, kCafe);
}

TEST_F(NavigationTest, EnterPressesTheDefaultOrTheFocusedPushButtonAndEscapeCancels) {
    // The rows share one dialog, which has to outlive the OK and Cancel commands they produce.
    g_endOnOkCancel = false;
    struct Case {
        const char* name;
        int from;
        int key;
        int defId;  // DM_SETDEFID first, 0 to keep the template's
        int command;
    };
    const Case cases[] = {
        {"Enter in the edit field presses OK", kName, VK_RETURN, 0, IDOK},
        {"Enter on a check box presses OK", kCheck, VK_RETURN, 0, IDOK},
        {"Enter on a focused push button presses it", IDCANCEL, VK_RETURN, 0, IDCANCEL},
        {"Enter presses the default the dialog set", kName, VK_RETURN, kHelp, kHelp},
        {"Escape is Cancel", kName, VK_ESCAPE, 0, IDCANCEL},
        {"Escape on another push button is Cancel", kHelp, VK_ESCAPE, 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, because the row that makes Help the default would otherwise
        // leave it so for those after it. It comes before Focus, so a focused push button can
        // still take over: with OK as default and the focus on Cancel, Enter gives IDCANCEL.
        SendMessage(dialog_, DM_SETDEFID, c.defId ? c.defId : IDOK, 0);
        Focus(c.from);
        Press(c.key);
        PumpDialog(dialog_);
        ASSERT_EQ(g_commands.size(), 1u);
        EXPECT_EQ(g_commands[0].id, c.command);
        EXPECT_EQ(g_commands[0].notification, BN_CLICKED);
    }
}

// The default id still names OK here, but a disabled button must not be pressed, and Enter must
// not fall through to another button.
TEST_F(NavigationTest, AGreyedDefaultButtonIgnoresEnter) {
    EnableWindow(Item(IDOK), FALSE);
    Focus(kName);
    Press(VK_RETURN);
    PumpDialog(dialog_);
    EXPECT_TRUE(g_commands.empty());
}

// DM_GETDEFID packs the id in the low word and DC_HASDEFID in the high word. Setting a new default
// also has to swap the button styles, so that exactly one button has the default look.
TEST_F(NavigationTest, DefIdIsTheTemplatesDefaultButtonUntilSet) {
    EXPECT_EQ(SendMessage(dialog_, DM_GETDEFID, 0, 0), LRESULT(MAKELONG(IDOK, DC_HASDEFID)));
    SendMessage(dialog_, DM_SETDEFID, kHelp, 0);
    EXPECT_EQ(SendMessage(dialog_, DM_GETDEFID, 0, 0), LRESULT(MAKELONG(kHelp, DC_HASDEFID)));
    EXPECT_EQ(ButtonKind(dialog_, kHelp), DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ButtonKind(dialog_, IDOK), DWORD(BS_PUSHBUTTON));
}

// Only the look moves with the focus. The default id stays IDOK throughout, which is why OK
// regains the look when the focus wraps round to the edit field.
TEST_F(NavigationTest, TheDefaultLookFollowsTheFocusedPushButtonAndComesBack) {
    struct Step {
        int focus;
        int lookingDefault;
    };
    const Step steps[] = {{kList, IDOK}, {IDOK, IDOK}, {IDCANCEL, IDCANCEL}, {kHelp, kHelp},
                          {kName, IDOK}};
    Focus(kList);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focus);
        // Every id in the steps must be a tab stop, or this loop would not end. In the present
        // order the first step needs no Tab and each later one needs a single Tab.
        while (FocusId() != s.focus) {
            Press(VK_TAB);
            PumpDialog(dialog_);
        }
        for (int id : {IDOK, IDCANCEL, kHelp})
            EXPECT_EQ(ButtonKind(dialog_, id),
                      DWORD(id == s.lookingDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON))
                << "button " << id;
    }
}

TEST_F(NavigationTest, NextDlgCtlMovesToAControlOrTheNextOrPreviousTabStop) {
    struct Case {
        const char* name;
        int from;
        WPARAM wParam;  // a control id to look up, or 0/1
        bool handle;
        int to;
    };
    const Case cases[] = {
        {"a control's handle", kName, kHelp, true, kHelp},
        {"the next tab stop", kName, 0, false, kAlpha},
        {"the previous tab stop", kName, 1, false, kHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(c.from);
        // A nonzero lParam says that wParam is a window handle; with zero, wParam gives the
        // direction, 0 for next and 1 for previous. The table stores an id because handles exist
        // only once the dialog does.
        WPARAM w = c.handle ? reinterpret_cast<WPARAM>(Item(int(c.wParam))) : c.wParam;
        SendMessage(dialog_, WM_NEXTDLGCTL, w, c.handle ? 1 : 0);
        EXPECT_EQ(FocusId(), c.to);
    }
}

// Activating another window takes the focus out of the dialog, so the dialog must remember which
// control had it. This is tried with a check box and then with the edit field, whose selection
// must be left alone on return.
TEST_F(NavigationTest, TheFocusComesBackToTheLastControlWhenTheDialogIsActivatedAgain) {
    SetDlgItemText(dialog_, kName, "text");
    Focus(kCheck);
    HWND other = Popup(400, 300, 50, 50);
    SetActiveWindow(other);
    EXPECT_EQ(GetFocus(), other);
    SetActiveWindow(dialog_);
    EXPECT_EQ(FocusId(), kCheck);
    // The first focus selected the edit field's text; coming back does not.
    Focus(kName);
    SetActiveWindow(other);
    // Cleared after the dialog has lost activation, so the count below covers only the
    // reactivation.
    g_calls.clear();
    SetActiveWindow(dialog_);
    EXPECT_EQ(FocusId(), kName);
    EXPECT_EQ(CountCalls(Item(kName), EM_SETSEL), 0);
}

// The command is sent while the key is still being handled, so the window is gone before that
// handling ends. Each row makes WM_COMMAND by a different route: Check's letter, the default
// button, Cancel, and the arrow from Alpha clicking Beta.
TEST_F(NavigationTest, AProcedureMayDestroyItsDialogInTheCommandAKeyMade) {
    struct Case {
        const char* name;
        std::function<void()> keys;
    };
    const Case cases[] = {
        {"a check box's mnemonic", [] { Type('c'); }},
        {"Enter", [] { Press(VK_RETURN); }},
        {"Escape", [] { Press(VK_ESCAPE); }},
        {"an arrow onto a radio button", [] { Press(VK_DOWN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row uses the dialog from SetUp. Each row destroys its dialog and leaves a dead
        // handle in dialog_, so the next row makes a new one.
        if (!IsWindow(dialog_))
            dialog_ = CreateDialog(nullptr, MAKEINTRESOURCE(100), nullptr, TestDialogProc);
        PumpDialog(dialog_);
        Focus(kAlpha);
        // Installed only after creation and Focus, so that no command they cause can destroy the
        // dialog early. It is removed at the end of the row for the same reason.
        g_dialogHandler = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
            if (m != WM_COMMAND) return std::nullopt;
            DestroyWindow(h);
            return TRUE;
        };
        HWND d = dialog_;
        c.keys();
        PumpDialog(d);
        EXPECT_FALSE(IsWindow(d));
        g_dialogHandler = nullptr;
    }
}

// Neither message destroys the window by itself: each becomes one IDCANCEL command, and the dialog
// lives on unless its procedure acts on it.
TEST_F(NavigationTest, CloseAndEscapeBothSendCancelForTheProcedureToDecide) {
    g_endOnOkCancel = false;
    SendMessage(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessage(dialog_, WM_CLOSE, 0, 0);
    ASSERT_EQ(g_commands.size(), 2u);
    EXPECT_EQ(g_commands[0].id, IDCANCEL);
    EXPECT_EQ(g_commands[1].id, IDCANCEL);
    EXPECT_TRUE(IsWindow(dialog_)) << "a dialog that ignores Cancel stays";
}

// There is no fixture here, so the test sets up the headless backend and its own window class. The
// children are a, b and c in creation order, with groups {a, b} and {c}.
TEST(DialogOrder, TabAndGroupItemsFollowTheDialogsChildrenWithoutAFocus) {
    // The calls also work on a plain window with children.
    headless::Install(100, 100);
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "plain";
    RegisterClass(&wc);
    HWND parent = CreateWindowEx(0, "plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    auto child = [&](int id, DWORD style) {
        // For a child window the menu parameter carries the control id. The int is widened to
        // pointer size before the cast to a handle.
        return CreateWindowEx(0, "plain", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 5, 5, parent,
                              reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    };
    HWND a = child(1, WS_TABSTOP | WS_GROUP);
    HWND b = child(2, 0);
    HWND c = child(3, WS_TABSTOP | WS_GROUP);
    // With no starting control the search gives the first tab stop going forward and the last
    // going backward. From a, Tab passes over b, which is no tab stop, while the group search
    // finds b and then wraps to a, since c begins another group.
    EXPECT_EQ(GetNextDlgTabItem(parent, nullptr, FALSE), a);
    EXPECT_EQ(GetNextDlgTabItem(parent, nullptr, TRUE), c);
    EXPECT_EQ(GetNextDlgTabItem(parent, a, FALSE), c);
    EXPECT_EQ(GetNextDlgGroupItem(parent, a, FALSE), b);
    EXPECT_EQ(GetNextDlgGroupItem(parent, b, FALSE), a);
    EXPECT_EQ(GetNextDlgGroupItem(parent, c, FALSE), c) << "alone in its group";
    DestroyWindow(parent);
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

// Three controls answer S, and only Save is a push button, so the round shows both outcomes: a
// check box takes the focus, a push button is pressed without it. The edit field follows the Chips
// label so that the label's letter has somewhere to go.
const DialogItemTemplate kShared[] = {
    {"tbutton", "&Save", 1, BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 40, 14},
    {"tbutton", "&Send", 2, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 20, 40, 14},
    {"tbutton", "&Stop", 3, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 40, 40, 14},
    {"tlabel", "Salt && Pepper", -1, 0, 50, 0, 40, 8},
    {"tlabel", "Fish && &Chips", -1, 0, 50, 20, 40, 8},
    {"tedit", "", 4, WS_TABSTOP, 50, 40, 40, 12},
};

class SharedLetterTest : public DialogTest {};

TEST_F(SharedLetterTest, ALetterSharedByControlsGoesRoundThemAndADoubledAmpersandIsNone) {
    UseTemplates({{200, WS_POPUP | DS_SETFONT | WS_VISIBLE, 0, 0, 100, 60, "", "MS Sans Serif",
                   8, kShared, sizeof kShared / sizeof kShared[0]}});
    // Save has the id 1, which is also IDOK, and the dialog must still be there for the steps
    // after it is pressed.
    g_endOnOkCancel = false;
    HWND d = CreateDialog(nullptr, MAKEINTRESOURCE(200), nullptr, TestDialogProc);
    PumpDialog(d);
    struct Step {
        char letter;
        int focus;  // afterwards
    };
    // From Send: Stop, then round to Save (a push button: pressed, the
    // focus stays on Stop); "Fish && &Chips" answers C, and "Salt &&
    // Pepper" answers nothing.
    const Step steps[] = {{'s', 3}, {'s', 3}, {'c', 4}, {'p', 4}};
    SetFocus(GetDlgItem(d, 2));
    g_commands.clear();
    for (const Step& s : steps) {
        AltLetter(s.letter);
        PumpDialog(d);
        EXPECT_EQ(FocusId(), s.focus) << s.letter;
    }
    std::vector<int> commands;
    for (const Command& c : g_commands) commands.push_back(c.id);
    // Stop's click and then Save's. Send is never clicked, because the search starts after the
    // focused control; C only moves the focus to the edit field, and P finds no mnemonic.
    EXPECT_EQ(commands, (std::vector<int>{3, 1}));
    DestroyWindow(d);
}

}  // namespace
}  // namespace dlgtest
