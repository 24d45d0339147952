// The password as a user meets it: asked for over a protected saver, set,
// changed and removed from the configuration, and its help.  Every test
// runs the module from its entry point and drives it with keys.
#include <sys/stat.h>

#include <cstring>

#include "saver_dialog_fixture.h"
#include "platform/backend/headless/headless.h"
#include "saverbase/password.h"

namespace {

const char* const kIncorrect =
    "Incorrect password;\n\nCheck your screen saver password and try again.";
const char* const kOldWrong =
    "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then "
    "try again.";
const char* const kMismatch =
    "The values for New Password and Retype New Password do not match.\n\nTry again.";

std::string Stored(const char* typed) {
    char text[64] = {};
    std::strncpy(text, typed, sizeof text - 1);
    ConvertPassword(text);
    return text;
}

}  // namespace

class PasswordTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Fresh(800, 600);
    }

    // The saver's settings: protected or not, and the stored password as it
    // was typed (nullptr: none stored).
    void Setup(const char* protectedValue, const char* typedPassword) {
        Fresh(800, 600);
        SetKey("Dropper", "0");
        if (protectedValue) SetKey("PWProtected", protectedValue);
        if (typedPassword) StorePassword(Stored(typedPassword).c_str());
    }
    void StorePassword(const char* stored) {
        WritePrivateProfileString("ScreenSaver", "Password", stored, "control.ini");
    }
    std::string Password(const char* missing = "<missing>") {
        char text[64];
        GetPrivateProfileString("ScreenSaver", "Password", missing, text, sizeof text,
                                "control.ini");
        return text;
    }

    // A close request of the running saver: a key that types nothing.
    void Wake() { Press(VK_SHIFT); }
    // The saver going on is checked, and then it is closed as the layer
    // would on a signal, so that the run ends (the key after it, which
    // reaches no window, only wakes the loop to see the end).
    void ExpectSaverRunningThenClose() {
        Then([&] {
            EXPECT_TRUE(IsWindow(SaverWindow));
            EXPECT_EQ(Active(), SaverWindow);
            EXPECT_EQ(Closing, 0);
            DestroyWindow(SaverWindow);
        });
        Press(VK_SHIFT);
    }
    void ExpectDialog(const char* what, int templateItem) {
        Then([=, this] {
            EXPECT_NE(Active(), SaverWindow) << what;
            EXPECT_TRUE(Item(templateItem)) << what;
        });
    }
    HICON IconOf(int id) { return (HICON)SendDlgItemMessage(Active(), id, STM_GETICON, 0, 0); }

    // Runs the change-password dialog as the configuration does, with the
    // F1 hook of start-up in place; returns the dialog's result.
    int RunChange() {
        HelpMessage = RegisterWindowMessage("ScreenSaver.QUIRN");
        HOOKPROC previous = SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
        (void)previous;
        int result = RunDialog(DLG_CHANGE_PASSWORD, ChangePasswordSeen);
        UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
        return result;
    }
    // The dialog, as its procedure first sees it.
    static inline HWND changePassword = nullptr;
    static BOOL ChangePasswordSeen(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) changePassword = dialog;
        return DLGCHANGEPASSWORD(dialog, message, wParam, lParam);
    }
};

// --- the saver ------------------------------------------------------------------

TEST_F(PasswordTest, WithoutProtectionTheFirstRequestEndsTheSaverWhateverThePassword) {
    const struct {
        const char* protectedValue;
        const char* password;
    } cases[] = {{nullptr, nullptr}, {nullptr, "secret"}, {"0", "secret"}, {"0", nullptr}};
    for (const auto& c : cases) {
        Setup(c.protectedValue, c.password);
        Wake();
        EXPECT_EQ(RunModule("/s"), 0) << (c.protectedValue ? c.protectedValue : "missing");
    }
}

TEST_F(PasswordTest, AProtectedSaverEndsOnlyOnTheRightPassword) {
    const struct {
        const char* stored;  // as typed when it was set; nullptr: none
        const char* typed;
        bool ends;
    } cases[] = {
        {nullptr, "", true},  // no password: only an empty entry ends it
        {nullptr, "x", false},
        {"kelvora", "kelvora", true},
        {"KeLvOrA", "kElVoRa", true},  // letter case never matters
        {"kelvora", "KELVORA", true},
        {"kelvora", "kelvor", false},
        {"kelvora", "", false},
        {"\xE9t\xE9", "\xC9T\xC9", true},
    };
    for (const auto& c : cases) {
        Setup("1", c.stored);
        std::string what = std::string(c.stored ? c.stored : "(none)") + " / " + c.typed;
        Wake();
        ExpectDialog(what.c_str(), IDC_PASSWORD);
        Type(c.typed);
        Press(VK_RETURN);
        if (!c.ends) {
            Then([&] { EXPECT_TRUE(ShowsText(kIncorrect)) << what; });
            Press(VK_RETURN);
            ExpectSaverRunningThenClose();
        }
        EXPECT_EQ(RunModule("/s"), 0) << what;
    }
}

TEST_F(PasswordTest, AWrongPasswordClosesBothDialogsAndTheNextInputAsksAgain) {
    Setup("1", "kelvora");
    Wake();
    Then([&] {
        EXPECT_EQ(Caption(Active()), "Kelvora");
        EXPECT_EQ(IconOf(IDC_PASSWORD_ICON), LoadIcon(0, IDI_EXCLAMATION));
        EXPECT_EQ(GetFocus(), Item(IDC_PASSWORD));
    });
    Type("wrong");
    Then([&] { EXPECT_EQ(ItemText(IDC_PASSWORD), "wrong"); });
    Press(VK_RETURN);
    Then([&] {
        EXPECT_TRUE(ShowsText(kIncorrect));
        EXPECT_EQ(Caption(Active()), "Kelvora");
        EXPECT_EQ(IconOf(IDC_PASSWORD_ICON), LoadIcon(0, IDI_HAND));
        EXPECT_EQ(WrongPasswordShown, 1);
        Snapshot("password_wrong.png");
    });
    Press(VK_ESCAPE);  // Escape acknowledges it as OK does
    Then([&] {
        EXPECT_EQ(Active(), SaverWindow);
        EXPECT_EQ(WrongPasswordShown, 0);
        EXPECT_EQ(Closing, 0);
    });
    Wake();
    ExpectDialog("asked again", IDC_PASSWORD);
    Then([&] { EXPECT_EQ(ItemText(IDC_PASSWORD), ""); });
    Type("KELVORA");
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

TEST_F(PasswordTest, CancelAndEscapeGoBackToTheSaver) {
    for (int key : {VK_ESCAPE, 0}) {
        Setup("1", "kelvora");
        Wake();
        Type("kelvora");
        if (key) Press(key);
        else Click(IDCANCEL);
        ExpectSaverRunningThenClose();
        EXPECT_EQ(RunModule("/s"), 0) << key;
    }
}

TEST_F(PasswordTest, CloseIsGreyedAndTheWindowCommandsDoNothing) {
    Setup("1", "kelvora");
    Wake();
    Then([&] {
        HMENU menu = GetSystemMenu(Active(), FALSE);
        EXPECT_TRUE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
        for (UINT command : {SC_CLOSE, SC_TASKLIST, SC_HOTKEY, SC_NEXTWINDOW, SC_PREVWINDOW})
            SendMessage(Active(), WM_SYSCOMMAND, command, 0);
        EXPECT_TRUE(Item(IDC_PASSWORD)) << "still open";
    });
    Press(VK_F4, kAlt);
    Then([&] { EXPECT_TRUE(Item(IDC_PASSWORD)) << "Alt+F4 does not close it"; });
    Type("kelvora");
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

TEST_F(PasswordTest, TheDialogIsCentredAndStaysActive) {
    Setup("1", "kelvora");
    Wake();
    Then([&] {
        RECT r;
        GetWindowRect(Active(), &r);
        EXPECT_EQ(r.left, 400 + (r.left - r.right) / 2);
        EXPECT_EQ(r.top, 300 + (r.top - r.bottom) / 2);
        // Deactivation is refused while the dialog is up on its own.
        HWND dialog = Active();
        EXPECT_EQ(DLGGETPASSWORD(dialog, WM_NCACTIVATE, FALSE, 0), TRUE);
        EXPECT_EQ(DLGGETPASSWORD(dialog, WM_ACTIVATE, WA_INACTIVE, 0), TRUE);
        EXPECT_EQ(DLGGETPASSWORD(dialog, WM_ACTIVATEAPP, FALSE, 0), TRUE);
        EXPECT_EQ(DLGGETPASSWORD(dialog, WM_NCACTIVATE, TRUE, 0), 0);
        SetActiveWindow(SaverWindow);
        EXPECT_EQ(Active(), dialog);
        Snapshot("password_dialog.png");
    });
    Type("kelvora");
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

// At 192 dpi the frame, caption and icon composed over the saver are twice
// their 96-dpi size, and the dialog is still in the middle of the screen.
TEST_F(PasswordTest, TheDialogOverTheSaverFollowsTheDisplaysResolution) {
    Setup("1", "kelvora");
    headless::SetDisplayDpi(192);
    Wake();
    Then([&] {
        RECT window, icon;
        GetWindowRect(Active(), &window);
        POINT client = {0, 0};
        ClientToScreen(Active(), &client);
        EXPECT_EQ(client.x - window.left, 8) << "the dialog frame";
        EXPECT_EQ(client.y - window.top, 8 + 40) << "the frame and the caption bar";
        EXPECT_EQ(window.left, 400 + (window.left - window.right) / 2);
        // The warning sign fills 64 x 64 pixels at the icon control's corner
        // (the control is larger, and the text comes close to its right),
        // its pixels doubled: the yellow and the black of the mark.
        GetWindowRect(Item(IDC_PASSWORD_ICON), &icon);
        RECT ink = {32767, 32767, -1, -1};
        for (int y = icon.top; y < icon.top + 72; ++y)
            for (int x = icon.left; x < icon.left + 72; ++x)
                if (Pixel(x, y) != Rgb(192, 192, 192)) {
                    ink.left = int16_t(std::min(int(ink.left), x - icon.left));
                    ink.top = int16_t(std::min(int(ink.top), y - icon.top));
                    ink.right = int16_t(std::max(int(ink.right), x - icon.left + 1));
                    ink.bottom = int16_t(std::max(int(ink.bottom), y - icon.top + 1));
                }
        EXPECT_GT(ink.right - ink.left, 48);
        EXPECT_LE(ink.right, 64);
        EXPECT_LE(ink.bottom, 64);
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(Pixel(icon.left + 32 + d, icon.top + 16 + d), Rgb(255, 255, 0));
            EXPECT_EQ(Pixel(icon.left + 30 + d, icon.top + 30 + d), Rgb(0, 0, 0));
        }
        Snapshot("password_dialog_192dpi.png");
    });
    Type("kelvora");
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

TEST_F(PasswordTest, TheFieldTakesTwentyCharactersAndAStoredValueIsReadAsItsFirstTwenty) {
    const char* twenty = "abcdefghijklmnopqrst";
    Setup("1", nullptr);
    StorePassword((Stored(twenty) + "EXTRA").c_str());
    Wake();
    Type(std::string(twenty) + "uvwxy");
    Then([&] { EXPECT_EQ(ItemText(IDC_PASSWORD), twenty); });
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

TEST_F(PasswordTest, TheAnimationGoesOnWhileThePasswordIsAsked) {
    Setup("1", "kelvora");
    Wake();
    static int before;
    Then([&] {
        before = SaverState * 100 + CurrentBall;
        headless::AdvanceClockTo(headless::Now() + 1500);
    });
    Press(VK_SHIFT);  // wakes the dialog's loop after the time has passed
    Then([&] { EXPECT_NE(SaverState * 100 + CurrentBall, before) << "no tick while asked"; });
    Type("kelvora");
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

TEST_F(PasswordTest, OnlyAProtectedSaverHoldsTheKeyboardAndThePointer) {
    for (const char* protectedValue : {"1", "0"}) {
        Setup(protectedValue, nullptr);
        bool held = protectedValue[0] == '1';
        auto fullScreenHeld = [] {
            for (const headless::SurfaceInfo& s : headless::Surfaces())
                if (s.kind == backend::SurfaceKind::FullScreen) return s.inputHeld;
            return false;
        };
        // Before any input, the whole run long.
        Then([&] { EXPECT_EQ(fullScreenHeld(), held) << protectedValue; });
        Wake();
        if (held) {
            Then([&] { EXPECT_TRUE(fullScreenHeld()); });
            Press(VK_RETURN);
        }
        EXPECT_EQ(RunModule("/s"), 0) << protectedValue;
    }
}

TEST_F(PasswordTest, NoPasswordIsAskedWhileAnotherProgramHoldsTheInput) {
    // Another program holds the keyboard and the pointer as the protected
    // saver starts: what is typed would reach it, so movements and keys
    // open no dialog, and the saver tries to take them every 100 ms.  Once
    // the other lets go, the next movement asks, and the right password
    // ends the saver.
    Setup("1", "secret");
    headless::SetInputHeldElsewhere(true);
    int tries = 0;
    auto noDialog = [this](const char* when) {
        EXPECT_EQ(Active(), SaverWindow) << when;
        EXPECT_EQ(Closing, 0) << when;
        EXPECT_FALSE(ScreenSaverHoldsInput()) << when;
    };
    Move(100, 100);  // the origin
    Move(120, 100);
    Press(VK_SHIFT);
    Then([&] {
        noDialog("after a movement and a key");
        tries = headless::GrabTries();
    });
    Elapse(1000);
    Then([&] {
        noDialog("a second later");
        EXPECT_GE(headless::GrabTries() - tries, 9);
        EXPECT_LE(headless::GrabTries() - tries, 11);
        headless::SetInputHeldElsewhere(false);
    });
    Move(140, 100);  // before the next try: still nobody's
    Then([&] { noDialog("just after the other program let go"); });
    Elapse(100);
    Then([&] {
        EXPECT_TRUE(ScreenSaverHoldsInput());
        EXPECT_EQ(Active(), SaverWindow);
        tries = headless::GrabTries();
    });
    Elapse(1000);
    Then([&] { EXPECT_EQ(headless::GrabTries(), tries) << "held, yet tried again"; });
    Move(141, 100);
    ExpectDialog("once the input is held", IDC_PASSWORD);
    Type("secret");
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

// --- the change-password dialog ------------------------------------------------------

TEST_F(PasswordTest, WithoutAStoredPasswordOkWaitsForANewOne) {
    Setup("1", nullptr);
    Then([&] {
        EXPECT_EQ(Caption(Active()), "Change Password");
        EXPECT_FALSE(Enabled(IDC_OLD_PASSWORD));
        EXPECT_FALSE(Enabled(IDC_OLD_PASSWORD_LABEL));
        EXPECT_TRUE(Enabled(IDC_NEW_PASSWORD));
        EXPECT_TRUE(Enabled(IDC_RETYPE_PASSWORD));
        EXPECT_FALSE(Enabled(IDOK));
        EXPECT_EQ(LOWORD(SendMessage(Active(), DM_GETDEFID, 0, 0)), IDCANCEL);
        EXPECT_EQ(GetFocus(), Item(IDC_NEW_PASSWORD));
        Snapshot("change_password.png");
    });
    Type("a");
    Then([&] {
        EXPECT_TRUE(Enabled(IDOK));
        EXPECT_EQ(LOWORD(SendMessage(Active(), DM_GETDEFID, 0, 0)), IDOK);
        EXPECT_EQ(Caption(Item(IDC_NEW_PASSWORD)), "a");
    });
    Press(VK_BACK);
    Then([&] {
        EXPECT_FALSE(Enabled(IDOK));
        EXPECT_EQ(LOWORD(SendMessage(Active(), DM_GETDEFID, 0, 0)), IDCANCEL);
    });
    Type("Secret");
    Press(VK_TAB);
    Type("SECRET");  // compared without regard to case
    Press(VK_RETURN);
    EXPECT_EQ(RunChange(), 1);
    EXPECT_EQ(Password(), Stored("secret"));
    struct stat info;
    ASSERT_EQ(stat((configDir + "/kelvora/control.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PasswordTest, WithAStoredPasswordTheOldOneOpensTheNewFields) {
    const int newFields[] = {IDC_NEW_PASSWORD, IDC_NEW_PASSWORD_LABEL, IDC_RETYPE_PASSWORD,
                             IDC_RETYPE_PASSWORD_LABEL};
    Setup("1", "old");
    Then([&] {
        for (int id : newFields) EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(IDC_OLD_PASSWORD));
        EXPECT_TRUE(Enabled(IDOK));
        EXPECT_EQ(GetFocus(), Item(IDC_OLD_PASSWORD));
    });
    Type("o");
    Then([&] {
        for (int id : newFields) EXPECT_TRUE(Enabled(id)) << id;
    });
    Press(VK_BACK);
    Then([&] {
        for (int id : newFields) EXPECT_FALSE(Enabled(id)) << id;
    });
    Type("OLD");
    Press(VK_TAB);
    Type("new");
    Press(VK_TAB);
    Type("new");
    Press(VK_RETURN);
    EXPECT_EQ(RunChange(), 1);
    EXPECT_EQ(Password(), Stored("NEW"));
}

TEST_F(PasswordTest, AWrongOldPasswordEmptiesTheFieldsAndWritesNothing) {
    Setup("1", "old");
    Type("bad");
    Press(VK_TAB);
    Type("new");
    Press(VK_TAB);
    Type("new");
    Press(VK_RETURN);
    Then([&] {
        EXPECT_TRUE(ShowsText(kOldWrong));
        EXPECT_EQ(Caption(Active()), "Change Password");
    });
    Press(VK_RETURN);
    Then([&] {
        EXPECT_EQ(ItemText(IDC_OLD_PASSWORD), "");
        EXPECT_EQ(ItemText(IDC_NEW_PASSWORD), "");
        EXPECT_EQ(ItemText(IDC_RETYPE_PASSWORD), "");
        EXPECT_EQ(GetFocus(), Item(IDC_OLD_PASSWORD));
        EXPECT_FALSE(Enabled(IDC_NEW_PASSWORD));
    });
    Press(VK_ESCAPE);
    EXPECT_EQ(RunChange(), 0);
    EXPECT_EQ(Password(), Stored("old"));
}

TEST_F(PasswordTest, MismatchedNewPasswordsAreTypedAgain) {
    Setup("1", nullptr);
    Type("one");
    Press(VK_TAB);
    Type("two");
    Press(VK_RETURN);
    Then([&] {
        EXPECT_TRUE(ShowsText(kMismatch));
        EXPECT_EQ(Caption(Active()), "Change Password");
    });
    Press(VK_RETURN);
    Then([&] {
        EXPECT_EQ(ItemText(IDC_NEW_PASSWORD), "");
        EXPECT_EQ(ItemText(IDC_RETYPE_PASSWORD), "");
        EXPECT_EQ(GetFocus(), Item(IDC_NEW_PASSWORD));
    });
    Press(VK_ESCAPE);
    EXPECT_EQ(RunChange(), 0);
    EXPECT_EQ(Password(), "<missing>");
}

TEST_F(PasswordTest, TheRightOldPasswordAndNoNewOneRemovesIt) {
    Setup("1", "old");
    Type("old");
    Press(VK_RETURN);
    EXPECT_EQ(RunChange(), 1);
    EXPECT_EQ(Password(), "");
    // The saver then ends on an empty entry.
    Wake();
    Press(VK_RETURN);
    EXPECT_EQ(RunModule("/s"), 0);
}

TEST_F(PasswordTest, ThePasswordFieldsTakeTwentyCharacters) {
    Setup("1", nullptr);
    Type("abcdefghijklmnopqrstuvwxyz");
    Press(VK_TAB);
    Type("abcdefghijklmnopqrstuvwxyz");
    Then([&] {
        EXPECT_EQ(ItemText(IDC_NEW_PASSWORD), "abcdefghijklmnopqrst");
        EXPECT_EQ(ItemText(IDC_RETYPE_PASSWORD), "abcdefghijklmnopqrst");
    });
    Press(VK_RETURN);
    EXPECT_EQ(RunChange(), 1);
    EXPECT_EQ(Password(), Stored("abcdefghijklmnopqrst"));
}

TEST_F(PasswordTest, SetPasswordInTheConfigurationStoresItWhateverTheConfigurationDoesNext) {
    Setup("1", nullptr);
    Alt('E');
    Then([&] { EXPECT_EQ(Caption(Active()), "Change Password"); });
    Type("Kelvora7");
    Press(VK_TAB);
    Type("kelvora7");
    Press(VK_RETURN);
    Then([&] {
        EXPECT_EQ(Caption(Active()), "Kelvora - Screen Saver V1.4");
        EXPECT_EQ(GetFocus(), Item(IDOK));
        EXPECT_EQ(Password(), Stored("kelvora7"));
    });
    Press(VK_ESCAPE);  // the configuration's Cancel keeps the new password
    EXPECT_EQ(RunModule(""), 1);
    EXPECT_EQ(Password(), Stored("kelvora7"));
}

TEST_F(PasswordTest, AFileMadeReadableByOthersIsNarrowedWhenItGetsAPassword) {
    Setup("1", nullptr);
    std::string path = configDir + "/kelvora/control.ini";
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    Type("pw");
    Press(VK_TAB);
    Type("pw");
    Press(VK_RETURN);
    EXPECT_EQ(RunChange(), 1);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PasswordTest, AFileThatHoldsAPasswordIsLeftPrivateByEveryRewrite) {
    // Made readable by others after the password went in, the file is
    // narrowed by the next write of any kind: the saver's total at its end,
    // the configuration's OK.  Without a password it keeps its mode.
    const struct {
        const char* what;
        const char* password;  // as typed; nullptr: none
        const char* commandLine;
        mode_t after;
    } cases[] = {
        // (Those without a password first: a file once found holding one
        // stays private for the rest of the process.)
        {"a saver run without a password", nullptr, "/s", 0644},
        {"the configuration's OK without a password", nullptr, "", 0644},
        {"a saver run", "secret", "/s", 0600},
        {"the configuration's OK", "secret", "", 0600},
    };
    for (const auto& c : cases) {
        Setup("0", c.password);
        std::string path = configDir + "/kelvora/control.ini";
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        Press(c.commandLine[0] ? VK_SHIFT : VK_RETURN);
        EXPECT_EQ(RunModule(c.commandLine), c.commandLine[0] ? 0 : 1) << c.what;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.after) << c.what;
        if (c.password) {
            EXPECT_EQ(Password(), Stored(c.password)) << c.what;
        }
    }
}

// --- help ---------------------------------------------------------------------------

namespace {
// Counts the F1 presses an edit field gets, by taking its procedure's place.
int g_fieldF1;
LONG g_fieldToken;
LRESULT CountingFieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == VK_F1) g_fieldF1++;
    return CallWindowProc((WNDPROC)(intptr_t)g_fieldToken, window, message, wParam, lParam);
}
void CountF1In(HWND field) {
    // A procedure's token comes from a window that has it.
    WNDCLASS wc = {};
    wc.lpfnWndProc = CountingFieldProc;
    wc.lpszClassName = "PasswordTestProbe";
    RegisterClass(&wc);
    HWND probe = CreateWindowEx(0, "PasswordTestProbe", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, 0);
    LONG token = GetWindowLong(probe, GWL_WNDPROC);
    DestroyWindow(probe);
    g_fieldF1 = 0;
    g_fieldToken = SetWindowLong(field, GWL_WNDPROC, token);
}
}  // namespace

TEST_F(PasswordTest, HelpKeysInAFieldOpenTheHelpWithoutReachingTheField) {
    const struct {
        int modifiers;
        bool opens;
    } cases[] = {{kNone, true}, {kShift, true}, {kCtrl, true}, {kAlt, false}};
    for (const auto& c : cases) {
        Setup("1", nullptr);
        Then([&] { CountF1In(Item(IDC_NEW_PASSWORD)); });
        Press(VK_F1, c.modifiers);
        Then([&] {
            EXPECT_EQ(GetHelpWindow() != nullptr, c.opens) << c.modifiers;
            if (c.opens) {
                EXPECT_EQ(Caption(GetHelpWindow()), "Screen-Saver Password");
                EXPECT_EQ(HelpShown, 1);
                EXPECT_EQ(g_fieldF1, 0) << c.modifiers;
                // Back to the dialog, the help still open.
                SetActiveWindow(changePassword);
            }
        });
        Press(VK_ESCAPE);  // Cancel closes the help with the dialog
        EXPECT_EQ(RunChange(), 0);
        EXPECT_EQ(GetHelpWindow(), nullptr) << c.modifiers;
    }
}

TEST_F(PasswordTest, TheHelpButtonOpensTheTopicAndTheDialogsEndCloseIt) {
    const struct {
        const char* how;
        std::function<void(DialogTest*)> end;
        int result;
    } cases[] = {
        {"Cancel", [](DialogTest* t) { t->Press(VK_ESCAPE); }, 0},
        {"OK", [](DialogTest* t) {
             t->Type("new");
             t->Press(VK_TAB);
             t->Type("new");
             t->Press(VK_RETURN);
         }, 1},
    };
    for (const auto& c : cases) {
        Setup("1", nullptr);
        Alt('H');
        Then([&] {
            ASSERT_TRUE(GetHelpWindow()) << c.how;
            EXPECT_EQ(Active(), GetHelpWindow());
            EXPECT_TRUE(IsWindowEnabled(GetHelpWindow()));
            Snapshot("password_help.png");
            SetActiveWindow(changePassword);
        });
        c.end(this);
        EXPECT_EQ(RunChange(), c.result) << c.how;
        EXPECT_EQ(GetHelpWindow(), nullptr) << c.how;
    }
}

TEST_F(PasswordTest, EscapeInTheHelpWindowClosesOnlyIt) {
    Setup("1", nullptr);
    Press(VK_F1);
    Then([&] { ASSERT_TRUE(GetHelpWindow()); });
    Press(VK_ESCAPE);
    Then([&] {
        EXPECT_EQ(GetHelpWindow(), nullptr);
        EXPECT_EQ(Caption(Active()), "Change Password");
    });
    Press(VK_ESCAPE);
    EXPECT_EQ(RunChange(), 0);
}
