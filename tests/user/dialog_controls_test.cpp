// The dialog manager with the real edit fields and buttons: a field
// reached by Tab, by a label's mnemonic or by the first focus has all its
// text selected so that typing replaces it; a letter typed in a field is
// text, not a mnemonic; the field's caret stays where it was when the
// dialog comes back.
#include <algorithm>

#include "dialog_manager_fixture.h"

namespace dlgtest {
namespace {

// The numbers are not in template order: kReset is below kPrefix but comes after it in kItems, and
// Tab follows the template.
constexpr int kCost = 1039, kPrefix = 1043, kReset = 1040;

// The order matters. Tab goes from kCost to kPrefix, and the label stands last, so its mnemonic
// finds the next field by wrapping round to kCost. The label also has to follow Cancel directly,
// because a test below finds it that way, its id being -1.
const DialogItemTemplate kItems[] = {
    {"EDIT", "", kCost, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 65, 124, 30, 12},
    {"EDIT", "", kPrefix, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 65, 140, 30, 12},
    {"BUTTON", "&Reset Total Cost for new numbers", kReset, BS_AUTOCHECKBOX | WS_TABSTOP, 10,
     156, 125, 10},
    {"BUTTON", "&OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 201, 45, 20},
    {"BUTTON", "&Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 201, 45, 20},
    {"STATIC", "Cost &per entry:", -1, SS_LEFT, 10, 126, 55, 10},
};

class RealControlsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The template has to be in place before CreateDialog looks up number 131.
        UseTemplates({{131, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                WS_VISIBLE,
                       0, 0, 197, 234, "Kelvora - The Demoraliser", "MS Sans Serif", 8, kItems,
                       sizeof kItems / sizeof kItems[0]}});
        g_dialogHandler = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
            // The fields are filled before the dialog sets its first focus, so there is text for
            // that focus to select.
            if (m == WM_INITDIALOG) {
                SetDlgItemText(h, kCost, "2.50");
                SetDlgItemText(h, kPrefix, "\xA3");
            }
            return std::nullopt;
        };
        dialog_ = CreateDialog(nullptr, MAKEINTRESOURCE(131), nullptr, TestDialogProc);
        ASSERT_NE(dialog_, nullptr);
        PumpDialog(dialog_);
    }
    std::string Text(int id) {
        char buffer[64];
        GetDlgItemText(dialog_, id, buffer, sizeof buffer);
        return buffer;
    }
    HWND dialog_ = nullptr;
};

// Typing one digit reveals the selection: if the whole text was selected the field reads "3",
// whereas a bare caret in "2.50" would leave the old characters beside it. The cases share one
// dialog, so the one that relies on the first focus has to run before the others move it.
TEST_F(RealControlsTest, TypingReplacesTheTextOfAFieldTheKeysReached) {
    struct Case {
        const char* name;
        int start;  // the control given the focus first; 0 keeps the first focus
        std::function<void()> reach;
        int field;
    };
    const Case cases[] = {
        {"the first focus", 0, [] {}, kCost},
        {"Tab", kCost, [] { Press(VK_TAB); }, kPrefix},
        {"Shift+Tab", kPrefix, [] { PressWith(VK_SHIFT, VK_TAB); }, kCost},
        {"the label's mnemonic with Alt", kReset, [] { AltLetter('p'); }, kCost},
        {"the label's mnemonic alone", kReset, [] { Type('p'); }, kCost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a "3" behind, so both fields get their texts back before the
        // focus is placed.
        if (c.start) {
            SetDlgItemText(dialog_, kCost, "2.50");
            SetDlgItemText(dialog_, kPrefix, "\xA3");
            SetFocus(GetDlgItem(dialog_, c.start));
        }
        c.reach();
        Type('3');
        PumpDialog(dialog_);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.field);
        EXPECT_EQ(Text(c.field), "3");
    }
}

TEST_F(RealControlsTest, ALetterInAFieldIsTextAndAltMakesItAMnemonic) {
    // End drops the selection made by the first focus and puts the caret after the text; without
    // it the r would replace "2.50".
    Press(VK_END);
    Type('r');
    PumpDialog(dialog_);
    EXPECT_EQ(Text(kCost), "2.50r");
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kReset), UINT(BST_UNCHECKED));
    // With Alt held, the same letter leaves the field alone, checks the box and moves the focus to
    // it.
    AltLetter('r');
    PumpDialog(dialog_);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kReset), UINT(BST_CHECKED));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kReset);
}

// The final text tells where the caret was: "2.500" means it stayed at the end, "0" would mean
// that returning selected everything, and "02.50" that the caret went to the start.
TEST_F(RealControlsTest, ComingBackToTheDialogKeepsTheFieldsCaret) {
    Press(VK_END);
    PumpDialog(dialog_);
    HWND other = Popup(500, 400, 50, 50);
    SetActiveWindow(other);
    SetActiveWindow(dialog_);
    Type('0');
    PumpDialog(dialog_);
    EXPECT_EQ(Text(kCost), "2.500");
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

TEST_F(RealControlsTest, EveryControlAsksTheDialogProcedureForItsBackground) {
    // The dialog from SetUp was painted under another handler, so it is replaced by one that asks
    // this handler from its creation on.
    DestroyWindow(dialog_);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    std::vector<int> types;
    // The lambda refers to the local brush and list, so the handler must be cleared before the
    // test returns.
    g_dialogHandler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<BOOL> {
        if (m != WM_CTLCOLOR) return std::nullopt;
        // HIWORD(lParam) tells what kind of window asks. Repaints ask again, so a kind is noted
        // once, and sorting later makes the order of painting irrelevant.
        if (std::find(types.begin(), types.end(), HIWORD(l)) == types.end())
            types.push_back(HIWORD(l));
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        // For WM_CTLCOLOR the dialog procedure's result is the brush itself, not a yes or no.
        return BOOL(reinterpret_cast<uintptr_t>(red));
    };
    dialog_ = CreateDialog(nullptr, MAKEINTRESOURCE(131), nullptr, TestDialogProc);
    PumpDialog(dialog_);
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{CTLCOLOR_EDIT, CTLCOLOR_BTN, CTLCOLOR_DLG, CTLCOLOR_STATIC}));
    // The label's own corner shows the answered brush.
    HWND label = GetWindow(GetDlgItem(dialog_, IDCANCEL), GW_HWNDNEXT);
    RECT r;
    GetClientRect(label, &r);
    // The text starts at the left, so the bottom right corner shows background and no letter.
    POINT corner = {int16_t(r.right - 1), int16_t(r.bottom - 1)};
    ClientToScreen(label, &corner);
    // ScreenPixel has red in the high byte, unlike a COLORREF, where RGB(255, 0, 0) is 0x0000FF.
    EXPECT_EQ(headless::ScreenPixel(corner.x, corner.y), 0xFF0000u);
    // The dialog goes first, while the brush and the handler it may still ask for are valid.
    DestroyWindow(dialog_);
    g_dialogHandler = nullptr;
    DeleteObject(red);
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

// The combo box's height of 60 includes its dropped list. WS_GROUP on OK keeps the buttons out of
// its group.
const DialogItemTemplate kWithList[] = {
    {"COMBOBOX", "", 1030, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 27, 60},
    {"BUTTON", "&OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 10, 80, 40, 14},
    {"BUTTON", "&Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 80, 40, 14},
};

// Derives from DialogTest directly, so no other dialog is open when the test starts its modal one.
class ListInDialogTest : public DialogTest {};

TEST_F(ListInDialogTest, AnOpenListKeepsEnterAndEscapeAndAClosedOneKeepsLettersAndArrows) {
    UseTemplates({{300, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE, 10, 10,
                   120, 100, "List", "MS Sans Serif", 8, kWithList, 3}});
    g_dialogHandler = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
        if (m == WM_INITDIALOG) {
            const char* entries[] = {"1", "2", "3", "4", "5", "6"};
            for (const char* e : entries)
                SendDlgItemMessage(h, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
            // Index 2 is the entry "3", which leaves entries on both sides for an arrow key to
            // reach.
            SendDlgItemMessage(h, 1030, CB_SETCURSEL, 2, 0);
        }
        return std::nullopt;
    };
    std::vector<LRESULT> selections;
    std::vector<int> focus;
    LRESULT dropped = 0;
    auto note = [&] {
        HWND d = GetActiveWindow();
        // While the list is open the active window may be one without the combo box; its owner is
        // then taken for the dialog.
        if (!IsWindow(GetDlgItem(d, 1030))) d = GetWindow(d, GW_OWNER);
        selections.push_back(SendDlgItemMessage(d, 1030, CB_GETCURSEL, 0, 0));
        focus.push_back(GetDlgCtrlID(GetFocus()));
    };
    // DialogBox does not return until the dialog ends, so the keys have to come from steps run
    // inside its loop. The selection is noted as 2 before Down, then as 3 before the list opens
    // and again as 3 after Escape has closed it.
    g_script.steps = {
        [&] {
            note();
            Type('c');        // no entry starts with c; Cancel's letter is not taken
            Press(VK_DOWN);   // the next entry, the focus stays
        },
        [&] {
            note();
            PressWith(VK_MENU, VK_DOWN);  // opens the list
        },
        [&] {
            // Finds the dialog itself instead of calling note, which would add a fourth entry to
            // the lists compared at the end.
            HWND d = GetActiveWindow();
            if (!IsWindow(GetDlgItem(d, 1030))) d = GetWindow(d, GW_OWNER);
            dropped = SendDlgItemMessage(d, 1030, CB_GETDROPPEDSTATE, 0, 0);
            Press(VK_ESCAPE);  // closes it; the dialog stays
        },
        [&] {
            note();
            Press(VK_RETURN);  // the list is closed: OK
        }};
    // IDOK also shows that neither the letter c nor Escape cancelled the dialog on the way.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(300), nullptr, TestDialogProc), IDOK);
    EXPECT_EQ(selections, (std::vector<LRESULT>{2, 3, 3}));
    EXPECT_EQ(focus, (std::vector<int>{1030, 1030, 1030}));
    EXPECT_TRUE(dropped) << "Escape went to an open list";
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

// Where a control's middle is on the screen.
POINT MiddleOf(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    POINT p = {int16_t(r.right / 2), int16_t(r.bottom / 2)};
    ClientToScreen(control, &p);
    return p;
}

void Click(HWND control) {
    POINT p = MiddleOf(control);
    // Both events use the point computed beforehand and are merely queued, so the caller has to
    // pump before looking at the result.
    for (backend::EventKind k : {backend::EventKind::ButtonDown, backend::EventKind::ButtonUp}) {
        backend::Event e;
        e.kind = k;
        e.x = p.x;
        e.y = p.y;
        headless::InjectEvent(e);
    }
}

TEST_F(RealControlsTest, AClickedPushButtonIsTheDefaultWhileItHasTheFocus) {
    // The test goes on asking the buttons after Cancel was clicked, so that click must not end the
    // dialog.
    g_endOnOkCancel = false;
    HWND ok = GetDlgItem(dialog_, IDOK), cancel = GetDlgItem(dialog_, IDCANCEL);
    auto isDefault = [](HWND b) {
        // A push button reports through its dialog code whether it is the default at the moment,
        // so no pixels need comparing.
        return (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    Click(cancel);
    PumpDialog(dialog_);
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.back().id, IDCANCEL);
    EXPECT_EQ(GetFocus(), cancel);
    EXPECT_TRUE(isDefault(cancel));
    EXPECT_FALSE(isDefault(ok));
    Click(GetDlgItem(dialog_, kReset));  // a check box: the default goes back to OK
    PumpDialog(dialog_);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kReset), UINT(BST_CHECKED));
    EXPECT_TRUE(isDefault(ok));
    EXPECT_FALSE(isDefault(cancel));
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

// The radio buttons' ids are consecutive because CheckRadioButton takes the group as a range from
// first to last.
constexpr int kFirst = 1100, kSecond = 1101, kThird = 1102, kBox = 1110;

// WS_GROUP on the first radio button and again on the box bounds the group, so an arrow key stays
// among the three radio buttons.
const DialogItemTemplate kRadioItems[] = {
    {"BUTTON", "&First", kFirst, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_DISABLED, 5, 5,
     60, 10},
    {"BUTTON", "&Second", kSecond, BS_AUTORADIOBUTTON, 5, 17, 60, 10},
    {"BUTTON", "&Third", kThird, BS_AUTORADIOBUTTON, 5, 29, 60, 10},
    {"BUTTON", "&Box", kBox, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 80, 5, 60, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 50, 45, 14},
};

// Whichever way a button is clicked, the button itself acts: the same checks
// come of the mouse, Space, a mnemonic and an arrow key, also when the
// checked member of a radio group is greyed.
TEST_F(DialogTest, EveryWayOfClickingAButtonChecksTheSame) {
    UseTemplates({{400, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE, 0, 0,
                   150, 70, "Radio", "MS Sans Serif", 8, kRadioItems,
                   sizeof kRadioItems / sizeof kRadioItems[0]}});
    struct Case {
        const char* name;
        int start;  // focused first
        std::function<void(HWND)> click;
    };
    // Each way has to end at kSecond. Space needs the focus there already, Up arrives from the
    // neighbour below, and the mnemonics start at the box because a button does not take letters
    // as text.
    const Case cases[] = {
        {"the mouse", kBox, [](HWND d) { Click(GetDlgItem(d, kSecond)); }},
        {"Space", kSecond, [](HWND) { Press(VK_SPACE, ' '); }},
        {"the mnemonic with Alt", kBox, [](HWND) { AltLetter('s'); }},
        {"the mnemonic alone", kBox, [](HWND) { Type('s'); }},
        {"an arrow key into it", kThird, [](HWND) { Press(VK_UP); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps the checks and the focus of one from helping the next.
        HWND d = CreateDialog(nullptr, MAKEINTRESOURCE(400), nullptr, TestDialogProc);
        ASSERT_NE(d, nullptr);
        CheckRadioButton(d, kFirst, kThird, kFirst);  // the greyed one is on
        SetFocus(GetDlgItem(d, c.start));
        PumpDialog(d);
        // Cleared after the focus has settled, so notifications caused by the preparation are not
        // taken for the click's.
        g_commands.clear();
        c.click(d);
        PumpDialog(d);
        std::string checks;
        for (int id : {kFirst, kSecond, kThird})
            checks += IsDlgButtonChecked(d, id) == BST_CHECKED ? '1' : '0';
        // One digit per button in the order of the ids. The state before the click was "100";
        // "110" would mean that the greyed button was passed over when the group was cleared.
        EXPECT_EQ(checks, "010");
        ASSERT_FALSE(g_commands.empty());
        EXPECT_EQ(g_commands.back().id, kSecond);
        EXPECT_EQ(g_commands.back().notification, BN_CLICKED);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kSecond);
        DestroyWindow(d);
    }
}

}  // namespace
}  // namespace dlgtest
