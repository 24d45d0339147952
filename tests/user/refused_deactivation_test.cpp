// A window that answers 0 to its deactivation (WM_NCACTIVATE with FALSE)
// stays active; one that is hidden or destroyed does not get the choice.
// A dialog procedure refuses by taking the message as handled.
#include "dialog_manager_fixture.h"
#include "user_test_support.h"

namespace {

// Each test makes one window active, lets it refuse WM_NCACTIVATE with a zero wParam, and then
// tries to move the activation away by activating another window, hiding or destroying. Plain
// windows refuse through g_handler, where the returned value is the message's answer. In a dialog
// procedure the return value says whether the message was handled, so TRUE is what refuses there.
// Pump delivers what is queued before the active window is compared.
class RefusedDeactivationTest : public usertest::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        Register("refuses", 0, nullptr, nullptr);
    }
};

TEST_F(RefusedDeactivationTest, AWindowAnsweringZeroStaysActive) {
    const struct {
        // The second case is the control: the same handler answering TRUE lets the activation go,
        // so the first result is due to the 0.
        LRESULT answer;
        bool staysActive;
    } cases[] = {{0, true}, {TRUE, false}};
    for (const auto& c : cases) {
        HWND keeper = Popup(0, 0, 20, 20);
        HWND other = Popup(30, 0, 20, 20);
        SetActiveWindow(keeper);
        Pump();
        // Holds references to locals of this loop pass, so it must be cleared before the pass
        // ends. Only deactivation is answered; activation takes the default path.
        usertest::g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            if (w == keeper && m == WM_NCACTIVATE && !wp) return c.answer;
            return std::nullopt;
        };
        // Drops the messages from activating keeper, so a WM_ACTIVATE found later belongs to the
        // attempted switch.
        usertest::g_log.clear();
        SetActiveWindow(other);
        Pump();
        EXPECT_EQ(GetActiveWindow() == keeper, c.staysActive) << c.answer;
        // Refused, the window is not told it lost the activation, nor the
        // other that it got it.
        bool told = !MessagesOf(keeper, {WM_ACTIVATE}).empty();
        EXPECT_EQ(told, !c.staysActive) << c.answer;
        EXPECT_EQ(MessagesOf(other, {WM_ACTIVATE}).empty(), c.staysActive) << c.answer;
        // Cleared before the windows are destroyed, so the refusal plays no part in the clean-up.
        usertest::g_handler = nullptr;
        DestroyWindow(other);
        DestroyWindow(keeper);
        Pump();
    }
}

TEST_F(RefusedDeactivationTest, AHiddenOrDestroyedWindowCannotRefuse) {
    for (bool destroy : {false, true}) {
        // Gives the activation another visible window to go to when keeper disappears.
        HWND under = Popup(30, 0, 20, 20);
        HWND keeper = Popup(0, 0, 20, 20);
        SetActiveWindow(keeper);
        Pump();
        usertest::g_handler = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            if (w == keeper && m == WM_NCACTIVATE && !wp) return 0;
            return std::nullopt;
        };
        if (destroy) DestroyWindow(keeper);
        else ShowWindow(keeper, SW_HIDE);
        Pump();
        EXPECT_NE(GetActiveWindow(), keeper) << (destroy ? "destroyed" : "hidden");
        usertest::g_handler = nullptr;
        // In the destroying pass the window is already gone; in the hiding pass it still has to be
        // destroyed.
        if (IsWindow(keeper)) DestroyWindow(keeper);
        DestroyWindow(under);
        Pump();
    }
}

}  // namespace

namespace dlgtest {
namespace {

// Other messages get FALSE, which leaves them to the dialog manager, except WM_INITDIALOG, where
// TRUE accepts the default focus.
BOOL RefusingDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_NCACTIVATE && !wParam) return TRUE;  // taken as handled
    return message == WM_INITDIALOG;
}

class RefusingDialogTest : public DialogTest {};

TEST_F(RefusingDialogTest, ADialogProcedureHandlingItsDeactivationKeepsTheDialogActive) {
    // Static, so the item table stays valid for as long as the template refers to it.
    static const DialogItemTemplate items[] = {
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 4, 40, 14},
    };
    UseTemplates({{300, WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 10, 10, 80, 40, "R",
                   nullptr, 0, items, 1}});
    HWND other = Popup(200, 200, 20, 20);
    HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(300), nullptr, RefusingDialogProc);
    ASSERT_TRUE(dialog);
    SetActiveWindow(dialog);
    Pump();
    // Checked first, because a dialog that never became active would say nothing about refusing to
    // lose the activation.
    ASSERT_EQ(GetActiveWindow(), dialog);
    SetActiveWindow(other);
    Pump();
    EXPECT_EQ(GetActiveWindow(), dialog);
    // The procedure still refuses at this point, so the activation reaching the other window shows
    // that destruction overrides it.
    DestroyWindow(dialog);
    Pump();
    EXPECT_EQ(GetActiveWindow(), other) << "gone, it hands the activation on";
    DestroyWindow(other);
}

}  // namespace
}  // namespace dlgtest
