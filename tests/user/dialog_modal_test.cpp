// Modal dialogs: DialogBox's loop with its owner disabled and given back,
// EndDialog's result, nested dialogs, the owner's timers going on, WM_QUIT
// handed on, the message-filter hook first in line, the dialog's place and
// size from its template, and its background from WM_CTLCOLOR.
#include "dialog_manager_fixture.h"

namespace dlgtest {
namespace {

// Control ids that stay clear of IDOK and IDCANCEL, on which the shared dialog procedure ends the
// dialog by itself.
constexpr int kField = 10, kMore = 3;

// The order of the table is the Tab order: field, OK, Cancel, More. Several tests count Tab
// presses by it, so moving an item changes which button their Enter reaches. Places and sizes are
// in dialog units.
const DialogItemTemplate kItems[] = {
    {"tedit", "", kField, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12},
    {"tbutton", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 30, 40, 14},
    {"tbutton", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 30, 40, 14},
    {"tbutton", "&More", kMore, BS_PUSHBUTTON | WS_TABSTOP, 95, 30, 40, 14},
};
// With DS_SETFONT the dialog makes a font of its own from the template's face and size, and the
// fixture's TearDown checks that it is freed. WS_VISIBLE lets CreateDialog show the window without
// a further call.
constexpr DWORD kStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;

// The templates differ only in id, place and extra style. They all point at the one static item
// table, which outlives every dialog made from it.
DialogTemplate Box(UINT id, int x = 10, int y = 10, DWORD extraStyle = 0) {
    return DialogTemplate{id, kStyle | extraStyle, x, y, 140, 50, "Box", "MS Sans Serif", 8,
                          kItems, sizeof kItems / sizeof kItems[0]};
}

class ModalTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // 101 is a twin of 100 for nesting, 103 lies far to the right, and 102 and 104 share a
        // place but only 102 has DS_ABSALIGN.
        UseTemplates({Box(100), Box(101), Box(102, 20, 30, DS_ABSALIGN), Box(103, 200, 0),
                      Box(104, 20, 30)});
        owner_ = Popup(100, 50, 300, 200);
        // Tests later expect the activation to return to this window, which means something only
        // if it had it at the start.
        ASSERT_EQ(GetActiveWindow(), owner_);
    }
    HWND owner_ = nullptr;
};

// The dialog being run, found as the active window.
HWND Running() { return GetActiveWindow(); }

TEST_F(ModalTest, TheOwnerIsDisabledWhileTheDialogRunsAndActiveAgainAfter) {
    // These start with values that the checks below reject, so a script step that never ran cannot
    // pass unnoticed.
    bool ownerEnabledDuring = true;
    HWND dialogDuring = nullptr;
    int focusDuring = 0;
    g_script.steps = {[&] {
        dialogDuring = Running();
        ownerEnabledDuring = IsWindowEnabled(owner_);
        focusDuring = GetDlgCtrlID(GetFocus());
        // From the field the first Tab goes to OK and the second to Cancel.
        Press(VK_TAB);
        Press(VK_TAB);
        Press(VK_RETURN);  // the focused Cancel
    }};
    int result = DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(dialogDuring, owner_);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_EQ(focusDuring, kField);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), owner_);
    // The window is already destroyed when DialogBox returns, so anything wanted from it has to be
    // read during the loop.
    EXPECT_FALSE(IsWindow(dialogDuring));
}

// EndDialog only marks the dialog as finished; the loop destroys it after the handler has
// returned. The handler may therefore go on using its window after the call.
TEST_F(ModalTest, EndDialogGivesItsResultOnceTheCurrentMessageIsHandled) {
    std::vector<UINT> afterEnd;
    g_dialogHandler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<BOOL> {
        if (m == WM_COMMAND && w == kMore) {
            EndDialog(h, 42);
            afterEnd.push_back(IsWindow(h) ? 1u : 0u);
            return TRUE;
        }
        // An empty answer passes the message on to the default handling of TestDialogProc, which
        // ends the dialog on OK and Cancel.
        return std::nullopt;
    };
    g_script.steps = {[] { AltLetter('m'); }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), 42);
    // The single entry shows too that Alt+M delivered its command once.
    EXPECT_EQ(afterEnd, std::vector<UINT>{1}) << "the window stays until the message is done";
}

// No script is needed, as the result is set before the loop would first sleep.
TEST_F(ModalTest, ADialogEndedInItsInitialisationNeverShows) {
    bool shown = false;
    g_dialogHandler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
        if (m == WM_INITDIALOG) {
            EndDialog(h, 7);
            return TRUE;
        }
        // Counts only a message that finds WS_VISIBLE still clear, the step from hidden to shown.
        // Hiding a visible window sends the same message with the bit set.
        if (m == WM_SHOWWINDOW && (GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) == 0) shown = true;
        return std::nullopt;
    };
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), 7);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// The owner must not stay disabled when no dialog could be made. The modal call reports this with
// -1 and the modeless one with a null window.
TEST_F(ModalTest, AMissingTemplateGivesMinusOneAndLeavesTheOwnerAlone) {
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(999), owner_, TestDialogProc), -1);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(CreateDialog(nullptr, MAKEINTRESOURCE(999), owner_, TestDialogProc), nullptr);
}

// Both loops draw on the same script, whose index simply runs on: the first step runs in the outer
// loop, the second in the inner one, and the third in the outer again once the inner DialogBox has
// returned.
TEST_F(ModalTest, NestedDialogsRunTheirOwnLoopsAndGiveTheFocusBack) {
    HWND outer = nullptr, inner = nullptr;
    bool outerEnabledDuringInner = true;
    int innerResult = 0;
    g_dialogHandler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<BOOL> {
        // Both dialogs use this handler and both have a More button, so the window is compared to
        // keep the inner one from opening a further dialog.
        if (m == WM_COMMAND && w == kMore && h == outer) {
            // Runs inside the outer dialog's WM_COMMAND, which is not finished until the inner
            // loop ends.
            innerResult = DialogBox(nullptr, MAKEINTRESOURCE(101), h, TestDialogProc);
            return TRUE;
        }
        return std::nullopt;
    };
    g_script.steps = {
        [&] {
            outer = Running();
            // The nonzero last argument says that the first is a window handle and not a
            // direction. The message moves the default look along with the focus, unlike a bare
            // SetFocus.
            SendMessage(outer, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(outer, kMore)), 1);
            Press(VK_RETURN);  // "More" opens the inner dialog
        },
        [&] {
            inner = Running();
            outerEnabledDuringInner = IsWindowEnabled(outer);
            Press(VK_ESCAPE);
        },
        [&] {
            EXPECT_EQ(Running(), outer);
            EXPECT_TRUE(IsWindowEnabled(outer));
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), kMore) << "the focus is where it was";
            EXPECT_FALSE(IsWindowEnabled(owner_)) << "the outer loop still runs";
            Press(VK_ESCAPE);
        }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), IDCANCEL);
    EXPECT_NE(inner, outer);
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetActiveWindow(), owner_);
}

// How many times the layer brought the window's surface to the front.
int Raises(HWND window) {
    // Surfaces are matched by id. A window without one gives -1, which is below any real count.
    for (const headless::SurfaceInfo& info : headless::Surfaces())
        if (info.id == user::SurfaceOf(window)) return info.raises;
    return -1;
}

TEST_F(ModalTest, TheDisabledOwnerFocusedOrClickedBringsUpItsDialogWhichKeepsTheKeys) {
    HWND dialog = nullptr;
    int raises = 0;
    // Puts raw events on a chosen surface, because the fixture's key helpers cannot name a window.
    auto inject = [](backend::EventKind kind, HWND window, int x = 0, int y = 0) {
        backend::Event e;
        e.kind = kind;
        e.surface = user::SurfaceOf(window);
        e.x = x;
        e.y = y;
        headless::InjectEvent(e);
    };
    g_script.steps = {
        [&] {
            dialog = Running();
            // The count is taken before the events go in; only a rise from here on can be their
            // doing.
            raises = Raises(dialog);
            // A window manager hands the focus to the owner (a click on it).
            inject(backend::EventKind::FocusLost, dialog);
            inject(backend::EventKind::FocusGained, owner_);
        },
        [&] {
            EXPECT_EQ(Running(), dialog);
            EXPECT_GT(Raises(dialog), raises) << "the dialog was not brought up";
            // A new starting count, so that the raise caused by the focus is not taken for one
            // caused by the click.
            raises = Raises(dialog);
            // Without a window manager: a click on the owner, beside the dialog.
            inject(backend::EventKind::ButtonDown, owner_, 290, 190);
            inject(backend::EventKind::ButtonUp, owner_, 290, 190);
        },
        [&] {
            EXPECT_EQ(Running(), dialog);
            EXPECT_GT(Raises(dialog), raises) << "the click did not bring the dialog up";
            // The disabled owner must not receive the click itself, although the click brings its
            // dialog up.
            EXPECT_TRUE(MessagesOf(owner_, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
            Press(VK_ESCAPE);
        }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), IDCANCEL);
    // Shows that all three steps ran; had the loop ended early, the checks inside them would have
    // been skipped silently.
    EXPECT_GE(g_script.next, 3u);
}

// With no script steps the wait hook moves the clock to the next timer each time the loop sleeps.
// Ticks fall at 100, 200 and 300, and the third ends the dialog from the owner's handler, outside
// the dialog procedure.
TEST_F(ModalTest, TheOwnersTimerTicksGoOnWhileTheDialogRuns) {
    int ticks = 0;
    HWND dialog = nullptr;
    usertest::g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The count goes up only for the owner's own WM_TIMER, as the earlier conditions stop the
        // evaluation for anything else.
        if (h == owner_ && m == WM_TIMER && ++ticks == 3) EndDialog(dialog, 5);
        return std::nullopt;
    };
    g_dialogHandler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
        if (m == WM_INITDIALOG) dialog = h;
        return std::nullopt;
    };
    SetTimer(owner_, 7, 100, nullptr);
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), 5);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(headless::Now(), 300u) << "the loop slept until each tick";
    KillTimer(owner_, 7);
}

// Destroying an owner destroys the windows it owns, so the loop loses its dialog without any
// EndDialog. The test rests on DialogBox returning at all; its result is left unchecked.
TEST_F(ModalTest, AnOwnerDestroyedMeanwhileTakesTheDialogAndEndsTheLoop) {
    usertest::g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == owner_ && m == WM_TIMER) DestroyWindow(owner_);
        return std::nullopt;
    };
    SetTimer(owner_, 7, 100, nullptr);
    DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc);
    EXPECT_FALSE(IsWindow(owner_));
}

// Both keys are queued in one step, so the opened menu reads the letter itself and picks Close.
// The last command must be IDCANCEL, which shows that Close went through the dialog procedure.
TEST_F(ModalTest, AltSpaceOpensTheDialogsMenuFromAControlAndItsCloseIsCancel) {
    g_script.steps = {[] {
        PressWith(VK_MENU, VK_SPACE);
        Type('c');
    }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), IDCANCEL);
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.back().id, IDCANCEL);
}

TEST_F(ModalTest, QuitEndsTheLoopAndIsPostedAgainForTheLoopOutside) {
    g_script.steps = {[] { PostQuitMessage(3); }};
    DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc);
    MSG msg;
    // Asserted, since msg holds nothing to compare when the queue is empty. The exit code 3 must
    // survive being posted again.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// A filter that takes F1 and tells the dialog with a message of its own.
UINT g_help = 0;
// A hook is a plain function and cannot capture anything, so its counter and its message number
// live at file scope.
int g_filterCalls = 0;
LRESULT HelpFilter(int code, WPARAM, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    // The same hook is also called for other modal loops, such as a menu's; those messages pass
    // untouched and uncounted.
    if (code != MSGF_DIALOGBOX) return 0;
    ++g_filterCalls;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        // The key is addressed to the focused control, so its parent is the dialog. Posting lets
        // the filter return before the dialog ends itself. The nonzero result then keeps the key
        // from being dispatched.
        PostMessage(GetParent(msg->hwnd), g_help, 0, 0);
        return 1;
    }
    return 0;
}

TEST_F(ModalTest, TheMessageFilterSeesEveryMessageFirstAndCanConsumeF1) {
    // The number is given out at run time, so the handler compares against a variable.
    g_help = RegisterWindowMessage("dialog test help");
    g_filterCalls = 0;
    SetWindowsHook(WH_MSGFILTER, HelpFilter);
    bool helped = false;
    g_dialogHandler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<BOOL> {
        if (m == g_help) {
            helped = true;
            EndDialog(h, 9);
            return TRUE;
        }
        return std::nullopt;
    };
    HWND field = nullptr;
    g_script.steps = {[&] {
        field = GetFocus();
        Press(VK_F1);
    }};
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(100), owner_, TestDialogProc), 9);
    // The hook would otherwise stay in place and filter the dialogs of later tests.
    UnhookWindowsHook(WH_MSGFILTER, HelpFilter);
    EXPECT_TRUE(helped);
    // One press of F1 accounts for two messages at most, so a higher count shows that the filter
    // sees more than the key.
    EXPECT_GT(g_filterCalls, 2);
    EXPECT_EQ(CountCalls(field, WM_KEYDOWN), 0) << "the field never saw the key";
}

TEST_F(ModalTest, TheTemplatePlacesTheClientAreaRelativeToTheOwnerAndKeepsItOnTheScreen) {
    struct Case {
        const char* name;
        UINT id;
        HWND owner;
        int x, y;  // the template's, in dialog units
        bool fromScreen;
    };
    const Case cases[] = {
        {"relative to the owner's client area", 100, owner_, 10, 10, false},
        // Far enough from the screen's corner for the frame to fit.
        {"DS_ABSALIGN places it on the screen", 102, owner_, 20, 30, true},
        {"without an owner, on the screen", 104, nullptr, 20, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND d = CreateDialog(nullptr, MAKEINTRESOURCE(c.id), c.owner, TestDialogProc);
        ASSERT_NE(d, nullptr);
        // Carries the place in left and top and the size in right and bottom. MapDialogRect scales
        // each number by itself, so one call converts both: with base units of 6 by 13, a width of
        // 140 would become 210 pixels.
        RECT units = {int16_t(c.x), int16_t(c.y), 140, 50};
        MapDialogRect(d, &units);
        POINT expected = {units.left, units.top};
        if (!c.fromScreen) ClientToScreen(c.owner, &expected);
        // The template places the client area, so its origin is compared and not the corner of the
        // frame.
        POINT origin = {0, 0};
        ClientToScreen(d, &origin);
        EXPECT_EQ(origin.x, expected.x);
        EXPECT_EQ(origin.y, expected.y);
        RECT client;
        GetClientRect(d, &client);
        EXPECT_EQ(client.right, units.right);
        EXPECT_EQ(client.bottom, units.bottom);
        DestroyWindow(d);
    }
    // Far to the right of an owner near the screen's edge: pushed back.
    MoveWindow(owner_, 500, 400, 100, 50, FALSE);
    // Even at one pixel per unit, 200 units from x 500 would start at 700, past the 640 of the
    // screen. The right edge must end exactly on the border.
    HWND d = CreateDialog(nullptr, MAKEINTRESOURCE(103), owner_, TestDialogProc);
    RECT r;
    GetWindowRect(d, &r);
    EXPECT_EQ(r.right, kScreenWidth);
    EXPECT_LE(r.bottom, kScreenHeight);
    DestroyWindow(d);
}

TEST_F(ModalTest, TheBackgroundIsTheBrushTheDialogProcedureAnswers) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    std::vector<int> asked;
    struct Case {
        const char* name;
        HBRUSH answer;
        uint32_t pixel;
    };
    const Case cases[] = {
        {"a brush answered", red, 0xFF0000u},
        {"no answer: the button face the controls default to", nullptr, 0xC0C0C0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        g_dialogHandler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<BOOL> {
            if (m != WM_CTLCOLOR) return std::nullopt;
            asked.push_back(HIWORD(l));
            // The brush handle travels in the procedure's BOOL result, and the dialog manager
            // passes it on as the answer to the message.
            return BOOL(reinterpret_cast<uintptr_t>(c.answer));
        };
        HWND d = CreateDialog(nullptr, MAKEINTRESOURCE(100), nullptr, TestDialogProc);
        PumpDialog(d);
        // Every control starts at 5 dialog units from the left, so x 2 hits bare background.
        POINT inside = {2, 60};
        ClientToScreen(d, &inside);
        EXPECT_EQ(headless::ScreenPixel(inside.x, inside.y), c.pixel);
        // Checked before the message sent by hand below, which adds an entry of its own.
        EXPECT_EQ(asked, std::vector<int>{CTLCOLOR_DLG});
        // A control asking its parent gets the same answer back.
        HWND field = GetDlgItem(d, kField);
        HDC dc = GetDC(field);
        LRESULT brush = SendMessage(d, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                                    MAKELONG(WORD(uintptr_t(field)), CTLCOLOR_EDIT));
        ReleaseDC(field, dc);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), c.answer);
        DestroyWindow(d);
    }
    g_dialogHandler = nullptr;
    // The test owns this brush; left alive, it would fail the fixture's brush count in TearDown.
    DeleteObject(red);
}

}  // namespace
}  // namespace dlgtest
