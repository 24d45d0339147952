// Message boxes with the real controls: every button set in its order,
// the default the type names, Enter and Escape, mnemonics, the owner kept
// disabled meanwhile, the text wrapped, the icon; and pictures of a box and
// of a dialog with real controls for a person to look at.
#include <sys/stat.h>

#include <algorithm>

#include "dialog_manager_fixture.h"
#include "platform/common/module.h"

namespace dlgtest {
namespace {

// What a script step saw of a box. The values are copied out while the box waits, because the
// window is gone by the time MessageBox returns and the test compares them. The member
// ownerEnabled starts true, so a step that never ran fails the test instead of passing it.
struct Seen {
    std::vector<int> buttons;  // ids, left to right
    int focus = 0;
    bool ownerEnabled = true;
    HWND box = nullptr;
};

// Takes the active window for the box, so it works only from a script step, while the modal loop
// sleeps. Buttons are found by what they answer to WM_GETDLGCODE, which leaves the text and the
// icon out.
Seen Look() {
    Seen s;
    s.box = GetActiveWindow();
    s.focus = GetDlgCtrlID(GetFocus());
    std::vector<std::pair<int, int>> found;
    for (HWND c = GetWindow(s.box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) continue;
        POINT p = {0, 0};
        ClientToScreen(c, &p);
        found.push_back({p.x, GetDlgCtrlID(c)});
    }
    // Pairs sort by screen x first, so the ids come out as a user reads them, whatever order the
    // children were created in.
    std::sort(found.begin(), found.end());
    for (auto& f : found) s.buttons.push_back(f.second);
    return s;
}

class MessageBoxTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The base has to come first: it installs the headless screen and registers the window
        // classes.
        owner_ = Popup(50, 50, 400, 300);
    }
    // Runs a box: looks at it when it first waits, presses the keys, and
    // when it is still there afterwards presses Enter to get out.
    int Run(UINT type, std::function<void()> keys, Seen* seen, bool* stayed = nullptr) {
        // Run is called several times in one test; without a fresh script the index would stay
        // past the last step and no key would be pressed.
        g_script = Script{};
        // The second step runs only when the loop sleeps again, that is, when the keys did not
        // close the box. For MB_YESNO with Escape the first step changes nothing, the second sets
        // stayed, and its Enter returns IDYES.
        g_script.steps = {[=, this] {
                              *seen = Look();
                              // Must follow the assignment from Look, which overwrites the whole
                              // struct and puts ownerEnabled back to true.
                              seen->ownerEnabled = IsWindowEnabled(owner_);
                              keys();
                          },
                          [=] {
                              if (stayed) *stayed = true;
                              Press(VK_RETURN);
                          }};
        return MessageBox(owner_, "Invalid number of balls", "ScreenSaver.QUIRN", type);
    }
    HWND owner_ = nullptr;
};

// Runs each case twice, once left with Enter and once with Escape. Enter must return the button
// that had the focus, so the expected focus serves as the expected result too.
TEST_F(MessageBoxTest, EveryButtonSetInItsOrderWithEnterAndEscape) {
    struct Case {
        const char* name;
        UINT type;
        std::vector<int> buttons;
        int focus;
        int escape;  // 0: Escape does nothing
    };
    const Case cases[] = {
        {"OK", MB_OK, {IDOK}, IDOK, IDOK},
        {"OK Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {"Abort Retry Ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0},
        {"Yes No Cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {"Yes No", MB_YESNO, {IDYES, IDNO}, IDYES, 0},
        {"Retry Cancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {"the second default", MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO,
         IDCANCEL},
        {"the third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE},
         IDIGNORE, 0},
        {"a default beyond the buttons is the first", MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        EXPECT_EQ(Run(c.type, [] { Press(VK_RETURN); }, &seen), c.focus) << "Enter";
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.focus, c.focus);
        EXPECT_FALSE(seen.ownerEnabled);
        // The owner must be enabled and active again here, as the next box is opened over the same
        // window.
        EXPECT_TRUE(IsWindowEnabled(owner_));
        EXPECT_EQ(GetActiveWindow(), owner_);
        // Run only ever sets this to true, so it has to start false for each case.
        bool stayed = false;
        int escaped = Run(c.type, [] { Press(VK_ESCAPE); }, &seen, &stayed);
        EXPECT_EQ(stayed, c.escape == 0);
        // Where Escape does nothing, the result comes from the rescuing Enter and is the default:
        // IDIGNORE for the three-button box with MB_DEFBUTTON3.
        EXPECT_EQ(escaped, c.escape ? c.escape : c.focus);
    }
}

// No expected result is the default button of its box. Keys that did nothing would leave the box
// to the Enter of Run's second step, and that would give another id, such as IDYES where IDNO is
// expected.
TEST_F(MessageBoxTest, ButtonsAnswerTheirMnemonicsAndTheClose) {
    struct Case {
        const char* name;
        UINT type;
        std::function<void()> keys;
        int result;
    };
    const Case cases[] = {
        {"a letter alone", MB_YESNO, [] { Type('n'); }, IDNO},
        {"Alt with a letter", MB_YESNOCANCEL, [] { AltLetter('n'); }, IDNO},
        {"Tab then Enter", MB_OKCANCEL, [] { Press(VK_TAB); Press(VK_RETURN); }, IDCANCEL},
        {"Close is Escape", MB_OKCANCEL,
         [] { PostMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"Alt+F4 is Close", MB_RETRYCANCEL, [] { PressWith(VK_MENU, VK_F4); }, IDCANCEL},
        {"Ignore by its letter", MB_ABORTRETRYIGNORE, [] { Type('i'); }, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        EXPECT_EQ(Run(c.type, c.keys, &seen), c.result);
    }
}

// Yes/No and Abort/Retry/Ignore have no button for Escape, so their Close is greyed and Alt+F4
// must leave them open. The script is written out here because the menu has to be read while the
// box still exists.
TEST_F(MessageBoxTest, CloseIsGreyedWhereEscapeHasNothingToAnswer) {
    struct Case {
        UINT type;
        bool greyed;
    };
    const Case cases[] = {{MB_OK, false}, {MB_OKCANCEL, false}, {MB_YESNO, true},
                          {MB_ABORTRETRYIGNORE, true}, {MB_RETRYCANCEL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        UINT state = 0;
        bool stayed = false;
        g_script = Script{};
        g_script.steps = {[&] {
                              HWND box = GetActiveWindow();
                              // FALSE asks for the menu the box has now; TRUE would reset it to
                              // the standard one and lose the greying.
                              state = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE,
                                                   MF_BYCOMMAND);
                              PressWith(VK_MENU, VK_F4);
                          },
                          [&] {
                              stayed = true;
                              Press(VK_RETURN);
                          }};
        MessageBox(owner_, "Close?", "Box", c.type);
        EXPECT_EQ((state & MF_GRAYED) != 0, c.greyed);
        EXPECT_EQ(stayed, c.greyed) << "Alt+F4 closes only what Close may";
    }
}

// Forty times eight characters make one paragraph of 320 with only spaces to break at. The text
// may be at most 361 pixels wide, well inside the 640 of the screen.
TEST_F(MessageBoxTest, LongTextIsWrappedAndTheBoxFitsTheScreen) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "lottery ";
    RECT textRect = {}, boxRect = {};
    g_script.steps = {[&] {
        HWND box = GetActiveWindow();
        GetWindowRect(box, &boxRect);
        // With no icon asked for, the static child found here is the text. A client rectangle
        // starts at 0, so right and bottom are its width and height.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) GetClientRect(c, &textRect);
        Press(VK_RETURN);
    }};
    EXPECT_EQ(MessageBox(owner_, text.c_str(), "Long", MB_OK), IDOK);
    EXPECT_GT(textRect.bottom, 24) << "more than one line";
    EXPECT_LE(textRect.right, 60 * 6 + 1);
    EXPECT_GE(boxRect.left, 0);
    EXPECT_LE(boxRect.right, kScreenWidth);
}

TEST_F(MessageBoxTest, TheIconTheTypeAsksForIsShownAtTheLeft) {
    struct Case {
        UINT type;
        UINT icon;  // 0: none
    };
    const Case cases[] = {{MB_OK, 0},
                          {MB_OK | MB_ICONSTOP, 32513},
                          {MB_OK | MB_ICONQUESTION, 32514},
                          {MB_OK | MB_ICONEXCLAMATION, 32515},
                          {MB_OK | MB_ICONINFORMATION, 32516}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Stays null when the box has no icon control, which the first case expects to come out as
        // id 0.
        HICON icon = nullptr;
        g_script = Script{};
        g_script.steps = {[&] {
            HWND box = GetActiveWindow();
            // The low four style bits mean different things in different classes, so a button
            // could carry the same value as SS_ICON. Asking for DLGC_STATIC as well rules that
            // out.
            for (HWND ch = GetWindow(box, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
                if ((GetWindowLong(ch, GWL_STYLE) & 0x0F) == SS_ICON &&
                    (SendMessage(ch, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
                    icon = reinterpret_cast<HICON>(SendMessage(ch, STM_GETICON, 0, 0));
            Press(VK_RETURN);
        }};
        MessageBox(owner_, "Text", "Icon", c.type);
        EXPECT_EQ(platform::IconIdOf(icon), c.icon);
    }
}

// Both the owner and the title are null: there is no window to disable or to activate again, and
// Enter must still return IDOK.
TEST_F(MessageBoxTest, WithoutAnOwnerItStandsAloneAndAnswers) {
    g_script.steps = {[] { Press(VK_RETURN); }};
    EXPECT_EQ(MessageBox(nullptr, "Alone", nullptr, MB_OK), IDOK);
}

void Picture(const char* name) {
    // The result is ignored because the directory usually exists already. If it could not be made,
    // writing the picture fails below and reports why.
    mkdir(KELVORA_BINARY_DIR "/test-output", 0755);
    std::string error;
    std::string path = std::string(KELVORA_BINARY_DIR "/test-output/") + name;
    EXPECT_TRUE(headless::WriteScreenPng(path.c_str(), &error)) << error;
}

TEST_F(MessageBoxTest, APictureOfABoxOverItsOwner) {
    uint32_t face = 0;
    g_script.steps = {[&] {
        HWND box = GetActiveWindow();
        // Delivers what is still queued, paints included, so that the picture and the pixel show a
        // finished box.
        PumpDialog(box);
        Picture("message_box.png");
        // A point close to the client area's corner, read for the plain face colour, which the
        // test compares once the box has closed.
        POINT p = {2, 2};
        ClientToScreen(box, &p);
        face = headless::ScreenPixel(p.x, p.y);
        Press(VK_RETURN);
    }};
    MessageBox(owner_, "Negative cost per line not permitted", "ScreenSaver.QUIRN",
               MB_OK | MB_ICONSTOP);
    EXPECT_EQ(face, 0xC0C0C0u);
}

// A dialog with the real controls, for its picture: labels with
// mnemonics, radio buttons, check boxes, a group box, push buttons.
const DialogItemTemplate kReal[] = {
    {"BUTTON", "&Runtime", 1024, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 20, 40, 10},
    {"BUTTON", "&Daily", 1025, BS_AUTORADIOBUTTON, 15, 35, 35, 10},
    {"BUTTON", "&Weekly", 1026, BS_AUTORADIOBUTTON, 15, 49, 35, 10},
    {"BUTTON", "Clear &Background", 1032, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 75, 20, 70,
     10},
    {"BUTTON", "Leave &Footprints", 1033, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, 75, 35, 65,
     10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 12, 75, 56, 16},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 73, 75, 56, 16},
    {"BUTTON", "&Info...", 3, BS_PUSHBUTTON | WS_TABSTOP, 133, 75, 50, 16},
    {"STATIC", "Two lines of text,\nleft aligned.", -1, SS_LEFT, 75, 50, 100, 20},
    {"BUTTON", "New Numbers", 1027, BS_GROUPBOX, 5, 5, 59, 60},
};

// Injected keys are only queued, so the effect of one step can be seen no earlier than the next.
// Each step therefore starts by noting the focus that the keys before it produced.
TEST_F(MessageBoxTest, RealControlsFollowTheKeysAndMakeAPicture) {
    UseTemplates({{2003, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                             WS_VISIBLE,
                   10, 10, 190, 96, "Kelvora - Real controls", "Helv", 8, kReal,
                   sizeof kReal / sizeof kReal[0]}});
    std::vector<int> focus;
    g_script.steps = {
        [&] {
            focus.push_back(GetDlgCtrlID(GetFocus()));
            Press(VK_DOWN);  // Daily, chosen by the arrow
        },
        [&] {
            focus.push_back(GetDlgCtrlID(GetFocus()));
            // The letter also moves the focus to the check box 1032. The first Tab then passes the
            // disabled 1033 and lands on OK, and the second reaches Cancel.
            Type('b');  // Clear Background toggled by its letter
            Press(VK_TAB);
            Press(VK_TAB);  // Cancel: the default look moves to it
        },
        [&] {
            focus.push_back(GetDlgCtrlID(GetFocus()));
            HWND d = GetActiveWindow();
            EXPECT_EQ(IsDlgButtonChecked(d, 1025), UINT(BST_CHECKED));
            EXPECT_EQ(IsDlgButtonChecked(d, 1024), UINT(BST_UNCHECKED));
            EXPECT_EQ(IsDlgButtonChecked(d, 1032), UINT(BST_CHECKED));
            // Cancel must now report itself as the default and OK as an ordinary push button,
            // though the template gave BS_DEFPUSHBUTTON to OK.
            EXPECT_EQ(SendDlgItemMessage(d, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
                      DLGC_DEFPUSHBUTTON);
            EXPECT_EQ(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON,
                      DLGC_UNDEFPUSHBUTTON);
            PumpDialog(d);
            Picture("dialog.png");
            Press(VK_RETURN);
        }};
    // Enter presses the focused Cancel, not the OK that the template made the default.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(2003), owner_, TestDialogProc), IDCANCEL);
    // Three entries also prove that all three steps ran, and with them the checks inside the last
    // one.
    EXPECT_EQ(focus, (std::vector<int>{1024, 1025, IDCANCEL}));
}

}  // namespace
}  // namespace dlgtest
