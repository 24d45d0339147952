// Windows: creation and destruction order, refusal in WM_CREATE, owners and
// z-order, relations and window words.
#include "tests/user/user_test_support.h"

namespace usertest {
namespace {

using WindowsTest = UserTest;

// Runs the window calls through the public API and checks their results together with the messages
// that reached the windows. A test may set g_handler to answer a message itself, or return nullopt
// from it to leave the message alone. It then acts and reads the messages back from g_log,
// directly or through MessagesOf. Setup logs messages of its own, so tests that check exact
// sequences clear g_log just before the step they examine. GetUserLiveCounts shows whether
// destruction left windows, timers or classes behind.
TEST_F(WindowsTest, CreationSendsNcCreateThenCreateWithTheArguments) {
    int marker = 0;
    CREATESTRUCT seen = {};
    g_handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // Copied by value, because lParam points at a structure that is only good while the
        // message is handled, and the checks run after CreateWindowEx has returned.
        if (m == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCT*>(l);
        return std::nullopt;
    };
    HWND w = CreateWindowEx(WS_EX_TOPMOST, "REC", "title", WS_POPUP, 3, 4, 20, 10, nullptr,
                            nullptr, nullptr, &marker);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(seen.lpCreateParams, &marker);
    EXPECT_EQ(seen.x, 3);
    EXPECT_EQ(seen.y, 4);
    EXPECT_EQ(seen.cx, 20);
    EXPECT_EQ(seen.cy, 10);
    EXPECT_EQ(seen.dwExStyle, DWORD(WS_EX_TOPMOST));
    EXPECT_STREQ(seen.lpszName, "title");
    EXPECT_FALSE(IsWindowVisible(w));

    char text[8];
    EXPECT_EQ(GetWindowText(w, text, sizeof text), 5);
    EXPECT_STREQ(text, "title");
    // The size counts the terminating null but the result does not: 3 bytes hold "ti" and its
    // null, so 2 comes back.
    EXPECT_EQ(GetWindowText(w, text, 3), 2);
    EXPECT_STREQ(text, "ti");
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 3);
    // The bottom edge is exclusive: y 4 plus height 10 gives 14.
    EXPECT_EQ(r.bottom, 14);
    GetClientRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 20);
}

TEST_F(WindowsTest, RefusalInCreationDestroysTheWindow) {
    for (UINT refusing : {UINT(WM_NCCREATE), UINT(WM_CREATE)}) {
        g_log.clear();
        g_handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // The two messages refuse with different values: 0 from WM_NCCREATE, but -1 from
            // WM_CREATE, where 0 means go on.
            if (m == refusing) return refusing == WM_CREATE ? -1 : 0;
            return std::nullopt;
        };
        EXPECT_EQ(Popup(0, 0, 10, 10), nullptr);
        // The failed creation returned no handle to ask by, so null stands in its place.
        std::vector<UINT> gone = MessagesOf(nullptr, {WM_DESTROY, WM_NCDESTROY});
        EXPECT_EQ(gone, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
        EXPECT_EQ(GetUserLiveCounts().windows, 0);
    }
}

TEST_F(WindowsTest, DestroyGoesOwnedFirstThenParentBeforeChildren) {
    HWND parent = Popup(0, 0, 40, 30);
    HWND child = Child(parent, 1, 1, 20, 20);
    HWND grandchild = Child(child, 1, 1, 5, 5);
    HWND owned = Popup(5, 5, 10, 10, WS_VISIBLE, "rec", parent);
    ASSERT_TRUE(parent && child && grandchild && owned);
    // For a popup GetParent yields the owner, the same window GW_OWNER names.
    EXPECT_EQ(GetParent(owned), parent);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    EXPECT_EQ(GetParent(grandchild), child);
    // Timers on the top window and two levels down show that destruction releases them throughout
    // the tree.
    EXPECT_EQ(SetTimer(parent, 1, 10, nullptr), 1u);
    EXPECT_EQ(SetTimer(grandchild, 2, 10, nullptr), 2u);
    EXPECT_EQ(GetUserLiveCounts().timers, 2);
    g_log.clear();

    EXPECT_TRUE(DestroyWindow(parent));

    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : g_log)
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.push_back({l.hwnd, l.message});
    // The owned window is completely gone before its owner hears anything. Then WM_DESTROY travels
    // down the tree and WM_NCDESTROY comes back up, so a parent's WM_NCDESTROY follows those of
    // its children.
    std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY},     {owned, WM_NCDESTROY},      {parent, WM_DESTROY},
        {child, WM_DESTROY},     {grandchild, WM_DESTROY},   {grandchild, WM_NCDESTROY},
        {child, WM_NCDESTROY},   {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    for (HWND h : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
    UserLiveCounts live = GetUserLiveCounts();
    EXPECT_EQ(live.windows, 0);
    EXPECT_EQ(live.timers, 0);
    EXPECT_FALSE(DestroyWindow(parent));  // a stale handle is refused
    // No tick of a dead window's timer is ever delivered.
    g_log.clear();
    // Five periods of the 10 ms timers, enough for a surviving one to show itself.
    headless::RunFor(50);
    EXPECT_TRUE(Take(WM_TIMER).empty());
}

TEST_F(WindowsTest, ZOrderKeepsTheTopmostBandAndOwnedWindowsAbove) {
    HWND top = Popup(0, 0, 10, 10, WS_VISIBLE, "rec", nullptr, WS_EX_TOPMOST);
    HWND a = Popup(0, 0, 10, 10);
    HWND b = Popup(0, 0, 10, 10);
    HWND ownedByTop = Popup(0, 0, 10, 10, WS_VISIBLE, "rec", top);
    auto order = [] {
        std::vector<HWND> v;
        // Starts at the topmost sibling and follows GW_HWNDNEXT downwards, so the vector runs from
        // top to bottom.
        for (HWND h = GetWindow(GetWindow(GetDesktopWindow(), GW_CHILD), GW_HWNDFIRST); h;
             h = GetWindow(h, GW_HWNDNEXT))
            v.push_back(h);
        return v;
    };
    // New windows go on top of their band; a topmost window's owned window
    // is in the topmost band, above its owner.
    EXPECT_EQ(order(), (std::vector<HWND>{ownedByTop, top, b, a}));
    // Activation raises a above b, but only within the ordinary band.
    SetActiveWindow(a);
    EXPECT_EQ(order(), (std::vector<HWND>{ownedByTop, top, a, b}));
    // Activating an owner does not lift it over the window it owns, so nothing moves.
    SetActiveWindow(top);
    EXPECT_EQ(order(), (std::vector<HWND>{ownedByTop, top, a, b}));
}

TEST_F(WindowsTest, ChildrenKeepCreationOrderAndWords) {
    HWND parent = Popup(0, 0, 40, 30, 0);
    HWND first = Child(parent, 0, 0, 5, 5, 101);
    HWND second = Child(parent, 0, 0, 5, 5, 102);
    // Children go below their earlier siblings, the reverse of top-level windows, where the newest
    // is on top.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(GetWindowWord(second, GWW_ID), 102);
    // The parent's handle squeezed into a word still names the parent.
    HWND fromWord = reinterpret_cast<HWND>(uintptr_t(GetWindowWord(first, GWW_HWNDPARENT)));
    // Identified by its properties instead of by comparing handles: it has no parent and its id is
    // 0, where first would give 101.
    EXPECT_EQ(GetParent(fromWord), nullptr);
    EXPECT_TRUE(IsWindow(fromWord));
    EXPECT_EQ(GetWindowWord(fromWord, GWW_ID), 0);
    EXPECT_TRUE(GetWindowLong(first, GWL_STYLE) & WS_CHILD);

    POINT p = {2, 3};
    MoveWindow(parent, 10, 20, 40, 30, FALSE);
    MoveWindow(second, 4, 5, 5, 5, FALSE);
    ClientToScreen(second, &p);
    // Both offsets add up: 10 + 4 + 2 = 16 across and 20 + 5 + 3 = 28 down.
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 28);
    ScreenToClient(second, &p);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
}

TEST_F(WindowsTest, TheProcedureReadsAsATokenThatCallsIt) {
    HWND w = Popup(0, 0, 10, 10, 0);
    LONG token = GetWindowLong(w, GWL_WNDPROC);
    ASSERT_NE(token, 0);
    g_log.clear();
    CallWindowProc(reinterpret_cast<WNDPROC>(intptr_t(token)), w, WM_USER, 7, 0);
    ASSERT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER}));
    EXPECT_EQ(g_log[0].wParam, 7u);
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, 12345), 0);  // no procedure: refused
    // SetWindowLong returns the previous value, so getting token back also proves that the refused
    // 12345 was never stored.
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, token), token);
    g_log.clear();
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER}));
}

TEST_F(WindowsTest, ClassesAndRegisteredMessages) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Rec";  // names compare without case
    EXPECT_EQ(RegisterClass(&wc), 0);
    HWND w = Popup(0, 0, 5, 5, 0);
    EXPECT_FALSE(UnregisterClass("REC", nullptr));  // a window of it lives
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("REC", nullptr));
    EXPECT_EQ(GetUserLiveCounts().classes, 0);
    // With the class unregistered, the same helper that made w can no longer create a window.
    EXPECT_EQ(Popup(0, 0, 5, 5), nullptr);

    UINT a = RegisterWindowMessage("Kelvora-Ping");
    // Registered messages are numbered from 0xC000, above the WM_USER and WM_APP ranges.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("KELVORA-PING"), a);
    EXPECT_NE(RegisterWindowMessage("other"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST_F(WindowsTest, EnableSendsWmEnableAndDropsTheFocus) {
    HWND w = Popup(0, 0, 10, 10);
    HWND c = Child(w, 0, 0, 5, 5);
    SetFocus(c);
    ASSERT_EQ(GetFocus(), c);
    g_log.clear();
    EXPECT_FALSE(EnableWindow(c, FALSE));  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_EQ(GetFocus(), nullptr);
    // The focus leaves before the window is told of its new state.
    EXPECT_EQ(MessagesOf(c), (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_EQ(SetFocus(c), nullptr);  // a disabled window takes no focus
    // The result is the earlier state, not success: TRUE says the window was disabled until now.
    EXPECT_TRUE(EnableWindow(c, TRUE));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kHeight);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
}

}  // namespace
}  // namespace usertest
