// Input: keys and characters, Alt and Alt+F4, mouse routing with
// WM_SETCURSOR, capture, double clicks, the program moving the cursor,
// activation on the display's focus, and Terminate.
#include "tests/user/user_test_support.h"

namespace usertest {
namespace {

using InputTest = UserTest;
using backend::EventKind;

// Bit 29 of a key message's lParam says that Alt was held.
constexpr LPARAM kAlt = LPARAM(1) << 29;
// Bit 30 says that the key was already down, which marks an auto-repeat.
constexpr LPARAM kRepeat = LPARAM(1) << 30;
// Bit 31 marks a release. Going through int32_t makes the value negative, so where LPARAM has 64
// bits the upper half is set too, and a check against kRelease also asks for a sign-extended
// lParam.
constexpr LPARAM kRelease = LPARAM(int32_t(0x80000000u));

TEST_F(InputTest, KeysGoToTheFocusWindowWithTheirCharacters) {
    HWND top = Popup(0, 0, 20, 20);
    HWND child = Child(top, 0, 0, 5, 5);
    // The focus goes to the child while its parent is the active window, so a key sent to the
    // active window by mistake would show.
    SetFocus(child);
    struct Case {
        int vk;
        char text;  // the character the key event carries, 0 for none
        int expected;  // the WM_CHAR, -1 for none
    };
    // Return, Backspace, Tab and Escape give their control characters even when the event carries
    // no text, while F1 and Left give none. In the last case '\xA3' is negative where char is
    // signed, so the expected 0xA3 also proves that the character isn't sign-extended on its way
    // to wParam.
    const Case cases[] = {
        {'A', 'a', 'a'}, {'A', 'A', 'A'}, {'3', '#', '#'}, {VK_RETURN, 0, '\r'},
        {VK_BACK, 0, 8}, {VK_TAB, 0, 9},  {VK_ESCAPE, 0, 27}, {VK_F1, 0, -1},
        {VK_LEFT, 0, -1}, {0xDC, '\xA3', 0xA3},  // a key typing the pound sign
    };
    for (const Case& c : cases) {
        g_log.clear();
        Key(EventKind::KeyDown, c.vk, c.text);
        Key(EventKind::KeyUp, c.vk);
        Pump();
        std::vector<Logged> down = Take(WM_KEYDOWN), up = Take(WM_KEYUP), ch = Take(WM_CHAR);
        ASSERT_EQ(down.size(), 1u) << c.vk;
        EXPECT_EQ(down[0].hwnd, child);
        EXPECT_EQ(down[0].wParam, WPARAM(c.vk));
        // Exactly 1: a repeat count of one, with no scan code and none of the flag bits.
        EXPECT_EQ(down[0].lParam, 1);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].lParam & kRelease, kRelease);
        if (c.expected < 0) {
            EXPECT_TRUE(ch.empty()) << c.vk;
        } else {
            ASSERT_EQ(ch.size(), 1u) << c.vk;
            EXPECT_EQ(ch[0].wParam, WPARAM(c.expected)) << c.vk;
        }
        // The character comes between the key's press and release.
        EXPECT_EQ(MessagesOf(child, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}).back(), UINT(WM_KEYUP));
    }
    g_log.clear();
    Key(EventKind::KeyDown, 'Q', 'q');
    // The final true marks the press as an auto-repeat. It types its character again, hence two
    // WM_CHARs below, but only the second WM_KEYDOWN has kRepeat.
    Key(EventKind::KeyDown, 'Q', 'q', true);
    Pump();
    std::vector<Logged> downs = Take(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].lParam, 1 | kRepeat);
    EXPECT_EQ(Take(WM_CHAR).size(), 2u);

    // Without a focus window, keys go to the active window; disabled, nowhere.
    SetFocus(nullptr);
    g_log.clear();
    Key(EventKind::KeyDown, 'B');
    Pump();
    ASSERT_EQ(Take(WM_KEYDOWN).size(), 1u);
    // Take leaves the log as it was, so the same message can be asked for again.
    EXPECT_EQ(Take(WM_KEYDOWN)[0].hwnd, top);
    EnableWindow(top, FALSE);
    g_log.clear();
    Key(EventKind::KeyDown, 'C');
    Pump();
    EXPECT_TRUE(Take(WM_KEYDOWN).empty());
}

// A press that types two characters carries the first; the second follows
// it as text of its own, and text with no key at all still arrives, a
// system character while Alt is held.
TEST_F(InputTest, TextBesideTheKeyComesInOrder) {
    HWND w = Popup(0, 0, 20, 20);
    ASSERT_EQ(GetFocus(), w);
    g_log.clear();
    // The press brings 0xB4 with it. The 'e' comes as a separate Text event with no key code,
    // injected three times: while the key is down, after its release, and with Alt held.
    Key(EventKind::KeyDown, 0xDE, '\xB4');
    backend::Event second;
    second.kind = EventKind::Text;
    second.text = 'e';
    headless::InjectEvent(second);
    Key(EventKind::KeyUp, 0xDE);
    headless::InjectEvent(second);
    Key(EventKind::KeyDown, VK_MENU);
    headless::InjectEvent(second);
    Key(EventKind::KeyUp, VK_MENU);
    Pump();
    std::vector<Logged> keys;
    // The range runs from WM_KEYDOWN to WM_SYSCHAR and takes in every key and character message
    // between them, so a stray one fails the count below instead of going unseen.
    for (const Logged& l : g_log)
        if (l.message >= WM_KEYDOWN && l.message <= WM_SYSCHAR) keys.push_back(l);
    struct Want {
        UINT message;
        WPARAM wParam;
    };
    // The characters must stay in the order of injection: the first 'e' falls between the key's
    // press and release. Only the last, typed under Alt, turns into WM_SYSCHAR.
    const Want wanted[] = {{WM_KEYDOWN, 0xDE},   {WM_CHAR, 0xB4},     {WM_CHAR, 'e'},
                           {WM_KEYUP, 0xDE},     {WM_CHAR, 'e'},      {WM_SYSKEYDOWN, VK_MENU},
                           {WM_SYSCHAR, 'e'},    {WM_SYSKEYUP, VK_MENU}};
    ASSERT_EQ(keys.size(), std::size(wanted));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].message, wanted[i].message) << i;
        EXPECT_EQ(keys[i].wParam, wanted[i].wParam) << i;
    }
}

TEST_F(InputTest, AltMakesSystemKeysAndAltF4Closes) {
    HWND w = Popup(0, 0, 20, 20);
    ASSERT_EQ(GetFocus(), w);
    g_log.clear();
    Key(EventKind::KeyDown, VK_MENU);
    Key(EventKind::KeyDown, 'X');
    Key(EventKind::KeyUp, 'X');
    Key(EventKind::KeyUp, VK_MENU);
    Pump();
    std::vector<Logged> keys;
    for (const Logged& l : g_log)
        if (l.message >= WM_KEYDOWN && l.message <= WM_SYSCHAR) keys.push_back(l);
    // Four key events give five messages, because X adds a character and Alt doesn't.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_MENU));
    EXPECT_EQ(keys[0].lParam, 1 | kAlt);
    EXPECT_EQ(keys[1].message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(keys[1].wParam, WPARAM('X'));
    EXPECT_EQ(keys[2].message, UINT(WM_SYSCHAR));  // the mnemonic's letter
    // The event named only the key, so the lower-case letter was worked out from its code.
    EXPECT_EQ(keys[2].wParam, WPARAM('x'));
    EXPECT_EQ(keys[3].message, UINT(WM_SYSKEYUP));
    EXPECT_EQ(keys[3].lParam & kAlt, kAlt);
    EXPECT_EQ(keys[4].message, UINT(WM_SYSKEYUP));
    EXPECT_EQ(keys[4].wParam, WPARAM(VK_MENU));
    // When Alt itself is released it no longer counts as held: of the two bits, only kRelease may
    // be set, unlike the X release before it.
    EXPECT_EQ(keys[4].lParam & (kAlt | kRelease), kRelease);

    g_log.clear();
    Key(EventKind::KeyDown, VK_MENU);
    Key(EventKind::KeyDown, VK_F4);
    Pump();
    // The two WM_SYSKEYDOWNs are Alt and F4. The close then goes step by step, from WM_SYSCOMMAND
    // to WM_CLOSE to WM_DESTROY, so a window can still step in at each stage before it is
    // destroyed.
    EXPECT_EQ(MessagesOf(w, {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE,
                                 WM_DESTROY}));
    ASSERT_FALSE(Take(WM_SYSCOMMAND).empty());
    EXPECT_EQ(Take(WM_SYSCOMMAND)[0].wParam, WPARAM(SC_CLOSE));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(InputTest, MouseGoesToTheWindowUnderTheCursorAfterWmSetCursor) {
    HWND top = Popup(10, 10, 40, 30);
    // The child's corner is at (15, 15) on the screen, the parent's (10, 10) plus (5, 5). The
    // client coordinates expected below follow from these two corners.
    HWND child = Child(top, 5, 5, 15, 10);
    Pump();  // the first paint
    g_log.clear();
    Mouse(EventKind::MouseMove, 20, 20);  // inside the child, at (5, 5) of it
    Pump();
    std::vector<Logged> toChild;
    for (const Logged& l : g_log)
        if (l.hwnd == child) toChild.push_back(l);
    ASSERT_EQ(toChild.size(), 2u);
    EXPECT_EQ(toChild[0].message, UINT(WM_SETCURSOR));
    EXPECT_EQ(toChild[0].wParam, reinterpret_cast<WPARAM>(child));
    // The low word is the hit-test code, 1 for the client area, and the high word is the mouse
    // message about to follow.
    EXPECT_EQ(toChild[0].lParam, MAKELONG(1, WM_MOUSEMOVE));
    EXPECT_EQ(toChild[1].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(toChild[1].lParam, MAKELPARAM(5, 5));
    // The child's DefWindowProc let the parent decide the cursor first.
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_SETCURSOR}));
    // Entry 0 is the child's own message and entry 1 the one passed up to the parent. It still
    // names the child, the window the cursor is really over.
    EXPECT_EQ(Take(WM_SETCURSOR)[1].wParam, reinterpret_cast<WPARAM>(child));
    g_log.clear();
    Mouse(EventKind::MouseMove, 20, 20);  // no move: no message
    // The point (12, 13) is inside the parent but left of and above the child, so from here on the
    // parent gets the messages itself.
    Mouse(EventKind::MouseMove, 12, 13);
    Mouse(EventKind::ButtonDown, 12, 13, 0);
    Mouse(EventKind::ButtonUp, 12, 13, 0);
    Mouse(EventKind::ButtonDown, 12, 13, 1);
    Pump();
    EXPECT_EQ(MessagesOf(top, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}));
    std::vector<Logged> cursors = Take(WM_SETCURSOR);
    // One WM_SETCURSOR for each of the four mouse messages, and none for the event that didn't
    // move the mouse. Entry 0 belongs to the move, so entry 1 belongs to the left press.
    ASSERT_EQ(cursors.size(), 4u);
    EXPECT_EQ(HIWORD(cursors[1].lParam), WM_LBUTTONDOWN);
    // Screen (12, 13) less the parent's corner (10, 10).
    EXPECT_EQ(Take(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(2, 3));
    EXPECT_EQ(Take(WM_LBUTTONDOWN)[0].wParam, WPARAM(MK_LBUTTON));
    // wParam tells which buttons are down after the event, so a press includes its own button and
    // a release no longer does.
    EXPECT_EQ(Take(WM_LBUTTONUP)[0].wParam, 0u);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 13);

    // The capture window gets the mouse wherever it is.
    SetCapture(child);
    g_log.clear();
    Mouse(EventKind::MouseMove, 0, 1);
    Pump();
    ASSERT_EQ(Take(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(Take(WM_MOUSEMOVE)[0].hwnd, child);
    // The screen point (0, 1) less the child's corner (15, 15). Under capture the coordinates may
    // be negative, each kept in its own 16-bit half, so a reader has to take the halves as signed.
    EXPECT_EQ(Take(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(-15, -14));
    // Without this the child would go on receiving the mouse, and the next move, over no window,
    // would still be logged.
    ReleaseCapture();
    g_log.clear();
    Mouse(EventKind::MouseMove, 1, 1);  // over no window: nowhere
    Pump();
    EXPECT_TRUE(g_log.empty());
    // A disabled window gets no mouse either.
    EnableWindow(top, FALSE);
    // The log was just checked to be empty, so it needs no clearing here. The point is over the
    // child, which is itself enabled: disabling the parent has to shut it out as well.
    Mouse(EventKind::MouseMove, 20, 20);
    Mouse(EventKind::ButtonDown, 20, 20);
    Pump();
    EXPECT_TRUE(MessagesOf(nullptr, {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN}).empty());
}

TEST_F(InputTest, DefaultSetCursorShowsTheClassCursor) {
    Register("arrow", 0, LoadCursor(nullptr, IDC_ARROW), nullptr);
    ASSERT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
    Popup(0, 0, 10, 10);               // no class cursor: hidden over it
    Popup(20, 0, 10, 10, WS_VISIBLE, "arrow");
    // The first window covers x from 0 to 9 and the second from 20 to 29, so the two moves visit
    // one after the other.
    Mouse(EventKind::MouseMove, 5, 5);
    Pump();
    EXPECT_FALSE(headless::CursorShown());
    Mouse(EventKind::MouseMove, 25, 5);
    Pump();
    EXPECT_TRUE(headless::CursorShown());
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTimeAndPlace) {
    Register("dbl", CS_DBLCLKS, nullptr, nullptr);
    HWND dbl = Popup(0, 0, 30, 30, WS_VISIBLE, "dbl");
    HWND plain = Popup(32, 0, 30, 30);
    // The second click's place is relative to its window, and the gap is in milliseconds on the
    // headless clock.
    struct Case {
        HWND window;
        int x2, y2;
        uint64_t gap;
        UINT second;
    };
    // The cases stand on both sides of each limit. A gap of 500 still counts and 501 doesn't; 4
    // pixels away on both axes still counts, and 5 on one axis doesn't. The last case is well
    // within both limits and fails only for want of CS_DBLCLKS.
    const Case cases[] = {
        {dbl, 10, 10, 300, WM_LBUTTONDBLCLK},
        {dbl, 14, 6, 500, WM_LBUTTONDBLCLK},
        {dbl, 10, 10, 501, WM_LBUTTONDOWN},
        {dbl, 15, 10, 100, WM_LBUTTONDOWN},
        {plain, 10, 10, 100, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        int ox = c.window == plain ? 32 : 0;
        Mouse(EventKind::MouseMove, ox + 10, 10);
        Mouse(EventKind::ButtonDown, ox + 10, 10);
        Mouse(EventKind::ButtonUp, ox + 10, 10);
        Pump();
        // Moves the test clock instead of waiting, which makes the one-millisecond difference
        // between the cases exact.
        headless::AdvanceClockTo(headless::Now() + c.gap);
        // Drops the first click's messages, so that the single press counted below is the second
        // one.
        g_log.clear();
        Mouse(EventKind::ButtonDown, ox + c.x2, c.y2);
        Mouse(EventKind::ButtonUp, ox + c.x2, c.y2);
        Pump();
        std::vector<UINT> got = MessagesOf(c.window, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.second) << "gap " << c.gap << " at " << c.x2 << "," << c.y2;
        // A full second is longer than the double-click time, so the next case's first press can't
        // pair up with this case's last.
        headless::AdvanceClockTo(headless::Now() + 1000);
    }
    // A third press after a double click is a press again.
    g_log.clear();
    // The clock stands still between the presses, so only the rule that a double click uses up its
    // pair keeps the third press from being another one.
    for (int i = 0; i < 3; ++i) {
        Mouse(EventKind::ButtonDown, 10, 10);
        Mouse(EventKind::ButtonUp, 10, 10);
    }
    Pump();
    EXPECT_EQ(MessagesOf(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(InputTest, SetCursorPosClampsAndMovesTheMouse) {
    // The window covers the whole screen from its corner, so wherever the cursor lands there is a
    // window to hear of it, and client and screen coordinates are the same.
    HWND w = Popup(0, 0, kWidth, kHeight);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, kWidth / 2);  // a fresh screen puts the cursor in the middle
    EXPECT_EQ(p.y, kHeight / 2);
    g_log.clear();
    // Both coordinates are out of range, one on each side: -5 is raised to 0 and 1000 lowered to
    // the last row.
    EXPECT_TRUE(SetCursorPos(-5, 1000));
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, kHeight - 1);
    Pump();
    ASSERT_EQ(Take(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(Take(WM_MOUSEMOVE)[0].hwnd, w);
    EXPECT_EQ(Take(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(0, kHeight - 1));
    g_log.clear();
    // kHeight + 3 clamps to kHeight - 1, where the cursor already is. The comparison is made after
    // the clamping, so no move is reported.
    SetCursorPos(0, kHeight + 3);  // the same place once clamped
    Pump();
    EXPECT_TRUE(Take(WM_MOUSEMOVE).empty());
}

TEST_F(InputTest, ActivationFollowsTheDisplaysFocus) {
    // Created hidden, so that the activation comes from ShowWindow, after the log has been
    // cleared.
    HWND w = Popup(0, 0, 10, 10, 0);
    g_log.clear();
    ShowWindow(w, SW_SHOWNORMAL);
    const std::vector<UINT> activation = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                          WM_SETFOCUS, WM_KILLFOCUS};
    EXPECT_EQ(MessagesOf(w, activation),
              (std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(Take(WM_ACTIVATE)[0].wParam, WPARAM(WA_ACTIVE));

    g_log.clear();
    Simple(EventKind::FocusLost);
    Pump();
    // Not the reverse of gaining the focus: the window is deactivated first and the application
    // told afterwards, while on the way in WM_ACTIVATEAPP comes before the window's own messages.
    // The exact order is part of the check.
    EXPECT_EQ(MessagesOf(w, activation),
              (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    EXPECT_EQ(Take(WM_NCACTIVATE)[0].wParam, WPARAM(FALSE));
    EXPECT_EQ(Take(WM_ACTIVATE)[0].wParam, WPARAM(WA_INACTIVE));
    EXPECT_EQ(Take(WM_ACTIVATEAPP)[0].wParam, WPARAM(FALSE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);

    g_log.clear();
    // The event names no window. The one that was active before the loss has to be remembered and
    // activated again.
    Simple(EventKind::FocusGained);
    Pump();
    EXPECT_EQ(MessagesOf(w, activation),
              (std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(Take(WM_ACTIVATEAPP)[0].wParam, WPARAM(TRUE));
    EXPECT_EQ(GetActiveWindow(), w);

    // Destroying the active window activates its owner.
    HWND owned = Popup(2, 2, 5, 5, WS_VISIBLE, "rec", w);
    EXPECT_EQ(GetActiveWindow(), owned);
    g_log.clear();
    DestroyWindow(owned);
    // Checked without a Pump: the owner is already active when DestroyWindow returns.
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    // There is no WM_ACTIVATEAPP, because the activation passed between two windows of the same
    // application.
    EXPECT_EQ(MessagesOf(w, activation),
              (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
}

// ... and then the program to quit, once the closes are done (the loop
// stops at the quit): the quit ends any nested loop (a menu's, a modal
// dialog's) as well as the outermost, whatever a window does with Close.
TEST_F(InputTest, TerminateAsksEveryTopLevelWindowToCloseAndThenQuits) {
    // Only the first window is visible. The other two are created hidden, and the count of three
    // closes below shows that hidden windows are asked as well.
    HWND a = Popup(0, 0, 10, 10);
    HWND b = Popup(20, 0, 10, 10, 0);
    HWND stubborn = Popup(40, 0, 10, 10, 0);
    // Answering WM_CLOSE with 0 keeps it from the default handling that would destroy the window.
    // An empty optional leaves the other messages and windows to their usual course.
    g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == stubborn && m == WM_CLOSE) return 0;
        return std::nullopt;
    };
    Simple(EventKind::Terminate);
    // Starts at -1, so that the 0 expected below must have come from the quit.
    int code = -1;
    // RunFor returns false when the loop met a quit. That it does so here, with one window
    // refusing to close, shows that the quit doesn't wait for every window to be gone.
    EXPECT_FALSE(headless::RunFor(0, &code)) << "no quit";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(IsWindow(stubborn));
    EXPECT_EQ(Take(WM_CLOSE).size(), 3u);
}

}  // namespace
}  // namespace usertest
