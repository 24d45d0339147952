// The program asked to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT, the headless
// driver's close) while the configuration shows any of its windows: it
// ends at once, as Cancel would, with every window closed, nothing written
// and the exit code of a configuration run.  The information page still
// ignores the user's Close.
#include "saver_dialog_fixture.h"
#include "saverbase/password.h"

namespace {

// States are told apart by the active window's caption, so these strings have to equal the
// program's titles exactly.
const char* const kConfigure = "Kelvora - Screen Saver V1.4";
const char* const kOptions = "Kelvora - The Demoraliser";
const char* const kInformation = "Kelvora - Information";

// A file that cannot be opened reads as an empty string, so a missing and an empty file compare
// equal here.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The visible top-level windows without a caption that the window owns: a
// menu or a list's pop-up.
int PopupsOwnedBy(HWND owner) {
    int count = 0;
    // The desktop's children are the top-level windows. WS_CAPTION is two bits, WS_BORDER and
    // WS_DLGFRAME, so the whole mask is compared: a menu with only a border would pass for a
    // captioned window under a plain non-zero test.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == owner &&
            (GetWindowLong(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
            count++;
    return count;
}

}  // namespace

class TerminationTest : public DialogTest {};

TEST_F(TerminationTest, ATerminationEndsTheConfigurationInEveryStateAsCancelWould) {
    struct Case {
        const char* state;
        std::vector<std::pair<const char*, const char*>> ini;
        // Called before RunModule, so it can only queue input; no window of the run exists yet.
        std::function<void(DialogTest*)> reach;
        // Called from a queued step, while the program is running in the state that the input led
        // to.
        std::function<bool(DialogTest*)> reached;
    };
    auto showing = [](const char* caption) {
        return [caption](DialogTest* t) { return t->Caption(t->Active()) == caption; };
    };
    auto menuOver = [](const char* caption) {
        // An open menu leaves its dialog active, so the caption alone would not show it; the one
        // owned pop-up does.
        return [caption](DialogTest* t) {
            return t->Caption(t->Active()) == caption && PopupsOwnedBy(t->Active()) == 1;
        };
    };
    // The system menu's Move, then one step right: the window follows the
    // arrows until Enter.
    int leftBefore = 0;
    auto moving = [&leftBefore](DialogTest* t) {
        t->Press(VK_SPACE, kAlt);
        t->Press('M');
        // The left edge is read in a queued step between M and the arrow, when the window exists
        // and has not yet moved. leftBefore lives in the test body because this step runs after
        // the outer lambda has returned.
        t->Then([t, &leftBefore] {
            RECT r;
            GetWindowRect(t->Active(), &r);
            leftBefore = r.left;
        });
        t->Press(VK_RIGHT);
    };
    auto moved = [&leftBefore](DialogTest* t) {
        RECT r;
        GetWindowRect(t->Active(), &r);
        // One arrow key shifts the window 8 pixels: a left edge of 100 has to read 108 here.
        return r.left == leftBefore + 8;
    };
    const std::vector<Case> cases = {
        {"the configuration", {}, [](DialogTest*) {}, showing(kConfigure)},
        {"the configuration, changed", {{"Generation", "2"}},
         [](DialogTest* t) {
             t->Alt('D');
             t->Alt('B');
             t->Alt('N');
         },
         showing(kConfigure)},
        {"the Demoraliser options, a cost typed", {{"Totaliser", "1"}},
         [](DialogTest* t) {
             t->Alt('O');
             t->Type("7.25");
         },
         showing(kOptions)},
        {"the information page", {}, [](DialogTest* t) { t->Alt('I'); }, showing(kInformation)},
        {"the information page after Escape and Alt+F4", {},
         [](DialogTest* t) {
             t->Alt('I');
             // Both keys ask the page to close; finding it still active shows that they were
             // ignored, while the termination must still get through.
             t->Press(VK_ESCAPE);
             t->Press(VK_F4, kAlt);
         },
         showing(kInformation)},
        {"a message box of the Demoraliser options", {{"Totaliser", "1"}},
         [](DialogTest* t) {
             t->Alt('O');
             // A negative cost makes Enter raise a message box, so the termination meets three
             // windows stacked: the box, the options and the configuration.
             t->Type("-3");
             t->Press(VK_RETURN);
         },
         [](DialogTest* t) { return t->ShowsText("Negative cost per line not permitted"); }},
        {"a message box of OK", {{"Balls", "12"}},
         [](DialogTest* t) { t->Press(VK_RETURN); },
         [](DialogTest* t) { return t->ShowsText("Invalid number of balls"); }},
        {"the change-password dialog", {{"PWProtected", "1"}},
         [](DialogTest* t) {
             t->Alt('E');
             t->Type("secret");
         },
         showing("Change Password")},
        {"the change-password dialog's message box", {{"PWProtected", "1"}},
         [](DialogTest* t) {
             t->Alt('E');
             t->Type("one");
             t->Press(VK_TAB);
             t->Type("two");
             t->Press(VK_RETURN);
         },
         [](DialogTest* t) {
             // The box carries the same caption as the dialog beneath it; only the owner's caption
             // tells the box from the dialog itself.
             return t->Caption(t->Active()) == "Change Password" &&
                    GetWindow(t->Active(), GW_OWNER) != nullptr &&
                    t->Caption(GetWindow(t->Active(), GW_OWNER)) == "Change Password";
         }},
        {"the help window", {{"PWProtected", "1"}},
         [](DialogTest* t) {
             t->Alt('E');
             t->Press(VK_F1);
         },
         [](DialogTest*) { return GetHelpWindow() != nullptr; }},
        {"an open list", {},
         [](DialogTest* t) {
             // Two Tabs bring the focus to a list and F4 drops it. The dialog stays active, so the
             // dropped state is asked of the focused control.
             t->Press(VK_TAB);
             t->Press(VK_TAB);
             t->Press(VK_F4);
         },
         [](DialogTest* t) {
             return SendMessage(GetFocus(), CB_GETDROPPEDSTATE, 0, 0) != 0 &&
                    t->Caption(t->Active()) == kConfigure;
         }},
        {"the configuration's system menu", {},
         [](DialogTest* t) { t->Press(VK_SPACE, kAlt); }, menuOver(kConfigure)},
        {"the Demoraliser options' system menu", {{"Totaliser", "1"}},
         [](DialogTest* t) {
             t->Alt('O');
             t->Press(VK_SPACE, kAlt);
         },
         menuOver(kOptions)},
        {"the information page's system menu", {},
         [](DialogTest* t) {
             t->Alt('I');
             t->Press(VK_SPACE, kAlt);
         },
         menuOver(kInformation)},
        {"the configuration being moved", {}, moving,
         [moved](DialogTest* t) { return t->Caption(t->Active()) == kConfigure && moved(t); }},
        {"the information page being moved", {},
         [moving](DialogTest* t) {
             t->Alt('I');
             moving(t);
         },
         [moved](DialogTest* t) { return t->Caption(t->Active()) == kInformation && moved(t); }},
    };
    const std::string path = configDir + "/kelvora/control.ini";
    for (const Case& c : cases) {
        Fresh();
        SetKey("Lines", "2");  // a file to keep, whatever the case stores
        for (const auto& [key, value] : c.ini) SetKey(key, value);
        int windows = GetUserLiveCounts().windows;
        // The file is read before the run and again once the state is reached. The second reading
        // is the one that must survive, since OK stores settings before its message box.
        const std::string start = FileText(path);
        std::string before;
        c.reach(this);
        // This step is queued ahead of Terminate, so it sees the state still up. If it never ran,
        // before would stay empty and the later comparison with a file that holds Lines would
        // fail.
        Then([&] {
            EXPECT_TRUE(c.reached(this)) << c.state << ": not reached";
            before = FileText(path);
            // Only OK writes on the way; it stops at its message box.
            if (before != start) {
                EXPECT_STREQ(c.state, "a message box of OK");
            }
        });
        Terminate();
        int code = RunModule("");
        EXPECT_EQ(code, 1) << c.state;
        EXPECT_EQ(FileText(path), before) << c.state << ": control.ini changed";
        EXPECT_EQ(GetUserLiveCounts().windows, windows) << c.state << ": windows left";
        EXPECT_EQ(GetHelpWindow(), nullptr) << c.state;
    }
}

// The saver closes the normal way on a termination, its password dialogs
// up or not: its total is written and the run ends with 0.
TEST_F(TerminationTest, ATerminationClosesTheSaverWhateverPasswordDialogIsUp) {
    const struct {
        const char* state;
        std::function<void(DialogTest*)> reach;
        int depth;  // owners from the active window to the saver's
    } cases[] = {
        {"the saver", [](DialogTest*) {}, 0},
        {"the password dialog", [](DialogTest* t) { t->Press(VK_SHIFT); }, 1},
        {"the wrong-password box",
         [](DialogTest* t) {
             // Shift wakes the saver and brings up the password dialog without adding a character
             // to the typed text.
             t->Press(VK_SHIFT);
             t->Type("wrong");
             t->Press(VK_RETURN);
         },
         2},
    };
    for (const auto& c : cases) {
        Fresh(800, 600);
        SetKey("Dropper", "0");
        SetKey("PWProtected", "1");
        // ConvertPassword rewrites the buffer in place, so the file gets the converted form of
        // "right", which the typed "wrong" has to fail against.
        char stored[32] = "right";
        ConvertPassword(stored);
        WritePrivateProfileString("ScreenSaver", "Password", stored, "control.ini");
        int windows = GetUserLiveCounts().windows;
        c.reach(this);
        Then([&] {
            int depth = 0;
            HWND w = Active();
            // Walks up the owners: wrong-password box, password dialog, saver gives depth 2. A
            // chain that runs out leaves w null, which cannot equal a live saver window.
            for (; w && w != SaverWindow; w = GetWindow(w, GW_OWNER)) depth++;
            EXPECT_EQ(w, SaverWindow) << c.state;
            EXPECT_EQ(depth, c.depth) << c.state;
        });
        Terminate();
        EXPECT_EQ(RunModule("/s"), 0) << c.state;
        EXPECT_EQ(Key("TotaliserCount"), "0.000000") << c.state;
        EXPECT_EQ(GetUserLiveCounts().windows, windows) << c.state << ": windows left";
    }
}
