// Buttons driven by the mouse and the keyboard: check boxes toggling,
// radio groups, push buttons acting on release inside, disabled buttons
// ignoring input, the answers to the dialog manager, and their looks.
#include <cstring>

#include "tests/user/controls_test_support.h"

namespace ctltest {
namespace {

using ButtonTest = ControlsTest;

// How a case works the button: with a mouse click at its centre or with the space bar while it has
// the focus.
enum class Act { Click, Space };

// Each case presses one fresh button three times and reads its check after each press. Three
// presses take a three-state box through its full cycle, from unchecked through checked and
// indeterminate back to unchecked, while a two-state box ends checked.
TEST_F(ButtonTest, CheckBoxesToggleOnlyWhenAutomaticAndAlwaysNotify) {
    struct Case {
        DWORD style;
        Act act;
        UINT afterOne, afterTwo, afterThree;
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, Act::Click, BST_CHECKED, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, Act::Space, BST_CHECKED, BST_UNCHECKED, BST_CHECKED},
        {BS_AUTO3STATE, Act::Click, BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED},
        {BS_AUTO3STATE, Act::Space, BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED},
        {BS_CHECKBOX, Act::Click, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {BS_3STATE, Act::Space, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " act " << int(c.act));
        HWND b = Make("BUTTON", "&Check", c.style | WS_TABSTOP, 10, 10, 100, 16, 7);
        SetFocus(b);
        // Cleared after the focus is set, so that only the three presses are counted.
        g_commands.clear();
        UINT seen[3];
        // Taken by reference so that each round stores its result in the array.
        for (UINT& s : seen) {
            if (c.act == Act::Click) {
                ClickCentre(b);
            } else {
                Press(VK_SPACE, ' ');
            }
            s = UINT(SendMessage(b, BM_GETCHECK, 0, 0));
        }
        EXPECT_EQ(seen[0], c.afterOne);
        EXPECT_EQ(seen[1], c.afterTwo);
        EXPECT_EQ(seen[2], c.afterThree);
        // The parent hears of each press even when the check does not move, as with BS_CHECKBOX,
        // where the parent is expected to change it.
        EXPECT_EQ(g_commands, (std::vector<Command>(3, Command{7, BN_CLICKED})));
        DestroyWindow(b);
    }
}

// WS_GROUP on the first and fourth buttons splits five siblings into the groups {r1, r2, r3} and
// {other, after}. Each step must change one group and leave the other's check alone.
TEST_F(ButtonTest, AnAutomaticRadioButtonChecksItselfAndUnchecksItsGroupOnly) {
    HWND r1 = Make("BUTTON", "One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 80, 16, 1);
    HWND r2 = Make("BUTTON", "Two", BS_AUTORADIOBUTTON, 10, 30, 80, 16, 2);
    HWND r3 = Make("BUTTON", "Three", BS_AUTORADIOBUTTON, 10, 50, 80, 16, 3);
    HWND other = Make("BUTTON", "Other", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 80, 16, 4);
    HWND after = Make("BUTTON", "After", BS_AUTORADIOBUTTON, 10, 90, 80, 16, 5);
    SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    // Reads the checks in creation order, so {0, 1, 0, 1, 0} means that r2 and `other` are
    // checked.
    auto checks = [&] {
        std::vector<UINT> v;
        for (HWND h : {r1, r2, r3, other, after}) v.push_back(UINT(SendMessage(h, BM_GETCHECK, 0, 0)));
        return v;
    };
    ClickCentre(r2);
    EXPECT_EQ(checks(), (std::vector<UINT>{0, 1, 0, 1, 0}));
    SetFocus(r3);
    Press(VK_SPACE, ' ');
    EXPECT_EQ(checks(), (std::vector<UINT>{0, 0, 1, 1, 0}));
    ClickCentre(after);  // the second group: its first member loses the check
    EXPECT_EQ(checks(), (std::vector<UINT>{0, 0, 1, 0, 1}));
    ClickCentre(after);  // clicking the checked one keeps it checked
    EXPECT_EQ(checks(), (std::vector<UINT>{0, 0, 1, 0, 1}));
    // Three clicks and one space make four notifications; clicking the button that was already
    // checked still counts, and BM_SETCHECK adds none.
    EXPECT_EQ(g_commands.size(), 4u);
}

TEST_F(ButtonTest, CheckRadioButtonAndTheDialogHelpersSetAndReadChecks) {
    HWND r1 = Make("BUTTON", "One", BS_RADIOBUTTON | WS_GROUP, 10, 10, 80, 16, 11);
    HWND r2 = Make("BUTTON", "Two", BS_RADIOBUTTON, 10, 30, 80, 16, 12);
    HWND r3 = Make("BUTTON", "Three", BS_RADIOBUTTON, 10, 50, 80, 16, 13);
    Make("BUTTON", "Box", BS_CHECKBOX, 10, 70, 80, 16, 14);
    // Takes the first and last id of the group and the id to check: 12 gets the check, while 11
    // and 13 are cleared.
    EXPECT_TRUE(CheckRadioButton(parent, 11, 13, 12));
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 0);
    EXPECT_TRUE(CheckDlgButton(parent, 14, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 14), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 12), UINT(BST_CHECKED));
    // No control has id 99, so setting fails and reading gives 0, the same as an unchecked button.
    EXPECT_FALSE(CheckDlgButton(parent, 99, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 99), 0u);
    // A plain radio button does not check itself: it only tells the parent.
    ClickCentre(r3);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 0);
    // The list was not cleared earlier, so this also shows that setting checks from code does not
    // send BN_CLICKED.
    EXPECT_EQ(g_commands, (std::vector<Command>{{13, BN_CLICKED}}));
}

TEST_F(ButtonTest, APushButtonActsOnlyWhenReleasedInside) {
    HWND b = Make("BUTTON", "OK", BS_PUSHBUTTON | WS_TABSTOP, 20, 20, 60, 24, IDOK);
    // BM_GETSTATE returns the check and focus bits as well, so the pushed bit is masked out.
    auto pushed = [&] { return (SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
    // The button is 60 by 24, so 30,12 is its centre, and the x of 100 used below lies outside it.
    ButtonDown(b, 30, 12);
    EXPECT_TRUE(pushed());
    EXPECT_EQ(GetFocus(), b);
    // The button goes on following the mouse outside itself while the mouse button is held;
    // otherwise it could not drop the pushed look here or see the release below.
    MoveTo(b, 100, 12);  // out: the pushed look goes
    EXPECT_FALSE(pushed());
    MoveTo(b, 30, 12);  // back in: it returns
    EXPECT_TRUE(pushed());
    MoveTo(b, 100, 12);
    ButtonUp(b, 100, 12);
    EXPECT_FALSE(pushed());
    EXPECT_TRUE(g_commands.empty());
    Click(b, 5, 5);
    EXPECT_EQ(g_commands, (std::vector<Command>{{IDOK, BN_CLICKED}}));
    // Space: pushed while held, acting when it comes up.
    g_commands.clear();
    // Only the key press, without its release, so that the state between the two can be looked at.
    Down(VK_SPACE);
    EXPECT_TRUE(pushed());
    EXPECT_TRUE(g_commands.empty());
    Up(VK_SPACE);
    EXPECT_FALSE(pushed());
    EXPECT_EQ(g_commands, (std::vector<Command>{{IDOK, BN_CLICKED}}));
}

TEST_F(ButtonTest, ADisabledButtonKeepsItsStateAndIgnoresInput) {
    const DWORD styles[] = {BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_PUSHBUTTON};
    for (DWORD style : styles) {
        SCOPED_TRACE(style);
        HWND b = Make("BUTTON", "Off", style, 10, 10, 100, 20, 3);
        // Set before the button is disabled, so there is a state that the input could wrongly
        // change.
        SendMessage(b, BM_SETCHECK, BST_CHECKED, 0);
        // Read back instead of taken as BST_CHECKED, so the comparison holds for the push button
        // as well.
        UINT before = UINT(SendMessage(b, BM_GETCHECK, 0, 0));
        EnableWindow(b, FALSE);
        g_commands.clear();
        ClickCentre(b);
        SetFocus(b);  // refused for a disabled window
        Press(VK_SPACE, ' ');
        EXPECT_EQ(UINT(SendMessage(b, BM_GETCHECK, 0, 0)), before);
        EXPECT_TRUE(g_commands.empty());
        EXPECT_NE(GetFocus(), b);
        DestroyWindow(b);
    }
}

// The dialog manager picks the default button and moves among radio buttons by these codes. A
// group box answers as static, so it is not taken for a button.
TEST_F(ButtonTest, ButtonsTellTheDialogManagerWhatTheyAre) {
    struct Case {
        DWORD style;
        LRESULT code;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_AUTO3STATE, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
    };
    for (const Case& c : cases) {
        HWND b = Make("BUTTON", "x", c.style, 0, 0, 50, 20);
        EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
        DestroyWindow(b);
    }
    // BM_SETSTYLE moves the default look, as the dialog manager does.
    HWND b = Make("BUTTON", "x", BS_PUSHBUTTON, 0, 0, 50, 20);
    // Changes the button type of a live window; both the dialog code and the style bits must
    // follow.
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // The low four bits of the style hold the button type.
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
}

// Reads single pixels along row 12, half-way down a 60 by 24 button. The default style widens the
// outline from one pixel to two, which pushes the highlight from column 1 to column 2.
TEST_F(ButtonTest, TheDefaultButtonHasAThickBlackOutline) {
    HWND b = Make("BUTTON", "OK", BS_PUSHBUTTON, 10, 10, 60, 24);
    Pump();
    // The left side, half-way down: the outline then the highlight.
    EXPECT_EQ(PixelOf(b, 0, 12), kBlack);
    EXPECT_EQ(PixelOf(b, 1, 12), kWhite);
    EXPECT_EQ(PixelOf(b, 0, 0), kFace);  // the rounded corner shows the background
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    Pump();
    EXPECT_EQ(PixelOf(b, 0, 12), kBlack);
    EXPECT_EQ(PixelOf(b, 1, 12), kBlack);
    EXPECT_EQ(PixelOf(b, 2, 12), kWhite);
    // The shadow: two pixels on the bottom and right.
    EXPECT_EQ(PixelOf(b, 57, 12), kShadow);
    EXPECT_EQ(PixelOf(b, 56, 12), kShadow);
    // Pushed: the highlight gives way to a shadow line.
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    Pump();
    // The same two columns as above now swap roles: the left one turns from highlight to shadow,
    // and the right one from shadow to face.
    EXPECT_EQ(PixelOf(b, 2, 12), kShadow);
    EXPECT_EQ(PixelOf(b, 57, 12), kFace);
}

TEST_F(ButtonTest, DisabledButtonsShowGreyTextAndFocusShowsADottedFrame) {
    HWND enabled = Make("BUTTON", "Mark", BS_AUTOCHECKBOX, 10, 10, 100, 20, 1);
    HWND disabled = Make("BUTTON", "Mark", BS_AUTOCHECKBOX | WS_DISABLED, 10, 40, 100, 20, 2);
    Pump();
    // Starts at column 17 to leave out the check box square, whose own lines would otherwise be
    // counted as text.
    RECT text = {17, 0, 100, 20};
    // The limits are loose so that the test does not depend on the exact shapes of the letters.
    EXPECT_GT(CountColour(enabled, text, kBlack), 10);
    EXPECT_EQ(CountColour(enabled, text, kShadow), 0);
    EXPECT_EQ(CountColour(disabled, text, kBlack), 0);
    EXPECT_GT(CountColour(disabled, text, kShadow), 10);
    // The focus frame: black dots above the text, every other pixel.
    RECT box = {0, 0, 100, 20};
    // Counted before the focus arrives, so that the dots are measured as an increase over the text
    // and the square.
    int before = CountColour(enabled, box, kBlack);
    SetFocus(enabled);
    Pump();
    EXPECT_GT(CountColour(enabled, box, kBlack), before + 10);
}

// The group box spans 5,5 to 205,105 and so encloses the check box. The click must reach the check
// box, and the one command must carry its id, 9, not the group box's.
TEST_F(ButtonTest, AGroupBoxLetsClicksThroughToTheControlsInside) {
    Make("BUTTON", "&Group", BS_GROUPBOX, 5, 5, 200, 100, -1);
    HWND inside = Make("BUTTON", "Inside", BS_AUTOCHECKBOX, 20, 30, 100, 20, 9);
    ClickCentre(inside);
    EXPECT_EQ(SendMessage(inside, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(g_commands, (std::vector<Command>{{9, BN_CLICKED}}));
}

TEST_F(ButtonTest, ButtonsAskTheirParentForTheirColours) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // The brush the test parent answers with when a control asks for its colours.
    g_ctlBrush = blue;
    // The label is empty, so column 90 shows background alone.
    HWND b = Make("BUTTON", "", BS_AUTOCHECKBOX, 10, 10, 100, 20);
    Pump();
    EXPECT_FALSE(g_ctlTypes.empty());
    EXPECT_EQ(g_ctlTypes.back(), WORD(CTLCOLOR_BTN));
    EXPECT_EQ(PixelOf(b, 90, 10), RGB(0, 0, 255));
    DestroyWindow(b);
    // The global is reset before the brush is deleted, so that the parent cannot hand out a dead
    // handle later.
    g_ctlBrush = nullptr;
    DeleteObject(blue);
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

TEST_F(ButtonTest, AltF4OnAFocusedControlClosesItsWindowNotTheControl) {
    const char* classes[] = {"BUTTON", "EDIT", "COMBOBOX"};
    for (const char* cls : classes) {
        SCOPED_TRACE(cls);
        // A top-level window of its own for each round, because the keystroke is meant to destroy
        // it and the fixture's parent must survive.
        HWND top = CreateWindowEx(0, "ctlparent", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control id, here 5, widened to pointer
        // size before the cast.
        HWND c = CreateWindowEx(0, cls, "x", WS_CHILD | WS_VISIBLE, 5, 5, 60, 20, top,
                                reinterpret_cast<HMENU>(uintptr_t(5)), nullptr, nullptr);
        SetFocus(c);
        // Keys go to the focused window, so without the focus the rest would prove nothing.
        ASSERT_EQ(GetFocus(), c);
        WithKey(VK_MENU, VK_F4);
        EXPECT_FALSE(IsWindow(top));
        // Gone because a window's children are destroyed with it, not because the control itself
        // took the keystroke.
        EXPECT_FALSE(IsWindow(c));
    }
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

TEST_F(ButtonTest, ALabelJustTooLongGivesUpTheGapBeforeItsLastLetter) {
    const char* label = "Password Protected";
    HDC dc = GetDC(parent);
    // The label has to be measured in the font the controls draw with, or the widths worked out
    // below would be wrong.
    SelectObject(dc, font);
    // GetTextExtent packs the width into the low word and the height into the high word.
    int tw = LOWORD(GetTextExtent(dc, label, int(std::strlen(label))));
    ReleaseDC(parent, dc);
    // Every inked pixel of the label shows in a control with room to spare
    // and in one a gap's width too narrow for it.
    auto ink = [&](int width, int* firstColumn) {
        HWND b = Make("BUTTON", label, BS_AUTOCHECKBOX, 10, 10, width, 16);
        Pump();
        *firstColumn = -1;
        // Starts at column 12, past the check box square, and tests strips one pixel wide until
        // one holds ink.
        for (int x = 12; x < width && *firstColumn < 0; ++x) {
            RECT column = {int16_t(x), 0, int16_t(x + 1), 16};
            if (CountColour(b, column, kBlack) > 0) *firstColumn = x;
        }
        RECT text = {12, 0, int16_t(width), 16};
        int n = CountColour(b, text, kBlack);
        DestroyWindow(b);
        return n;
    };
    int roomyStart = 0, tightStart = 0;
    // 12 for the square, 3 for the usual gap, the text, and 20 to spare.
    int roomy = ink(12 + 3 + tw + 20, &roomyStart);
    // Room for the square, a gap of 1 and the text: two pixels short of the usual layout.
    int tight = ink(12 + 1 + tw, &tightStart);
    // Equal counts mean that no part of the last letter was cut off.
    EXPECT_EQ(tight, roomy);
    EXPECT_EQ(roomyStart - tightStart, 2);  // the gap, three pixels down to one
}

}  // namespace
}  // namespace ctltest
