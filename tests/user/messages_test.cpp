// The queue and timers in virtual time: order of priority, timer ticks,
// the sleep in the backend, quitting, and the message-filter hook.
#include "tests/user/user_test_support.h"

namespace usertest {
namespace {

using MessagesTest = UserTest;

// Records the clock at each WM_TIMER the window receives.
std::vector<uint64_t> g_ticks;
// The tests drive the message queue on a clock in virtual milliseconds that starts at 0 and moves
// when a test, RunFor or the wait hook advances it, so tick times can be compared exactly.
// Messages are taken through RunFor, or by hand with GetMessage or PeekMessage and
// DispatchMessage. Dispatched window messages reach the fixture's recording procedure, which asks
// g_handler first. RecordTicks uses that hook merely to watch: it returns no value, so default
// handling still follows. It also empties the list, so call it before the ticks to be counted.
void RecordTicks() {
    g_ticks.clear();
    g_handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) g_ticks.push_back(headless::Now());
        return std::nullopt;
    };
}

TEST_F(MessagesTest, ATimerTicksAtExactVirtualTimes) {
    // Style 0 leaves the popup hidden, so no WM_PAINT mixes with the timer messages.
    HWND w = Popup(0, 0, 5, 5, 0);
    RecordTicks();
    EXPECT_EQ(SetTimer(w, 7, 10, nullptr), 7u);
    EXPECT_TRUE(headless::RunFor(100));
    // The end of the span is included: the tick due at exactly 100 is delivered by RunFor(100).
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(headless::Now(), 100u);
    ASSERT_FALSE(Take(WM_TIMER).empty());
    EXPECT_EQ(Take(WM_TIMER)[0].wParam, 7u);
}

TEST_F(MessagesTest, ALateLoopGetsOneTickNotAPile) {
    HWND w = Popup(0, 0, 5, 5, 0);
    RecordTicks();
    SetTimer(w, 1, 10, nullptr);
    // The ticks due at 10, 20, 30, 40 and 50 merge into one at 55. The next ones follow at 65 and
    // 75, not at 60 and 70.
    headless::AdvanceClockTo(55);  // the loop was busy for five intervals
    EXPECT_TRUE(headless::RunFor(20));
    // One tick now; the count starts again from the late one.
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{55, 65, 75}));
}

TEST_F(MessagesTest, SettingATimerAgainReplacesItsInterval) {
    HWND w = Popup(0, 0, 5, 5, 0);
    RecordTicks();
    SetTimer(w, 1, 10, nullptr);
    headless::RunFor(25);
    EXPECT_EQ(SetTimer(w, 1, 30, nullptr), 1u);  // at 25: next at 55
    // Runs from 25 to 90, so the new interval gives ticks at 55 and 85. The old one would have
    // ticked at 30.
    headless::RunFor(65);
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{10, 20, 55, 85}));
    // The same window and id name the same timer, so the second SetTimer adds none.
    EXPECT_EQ(GetUserLiveCounts().timers, 1);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    // An interval of 0 runs as 1 ms.
    g_ticks.clear();
    SetTimer(w, 2, 0, nullptr);
    // The clock stands at 90 here, hence 91, 92 and 93.
    headless::RunFor(3);
    EXPECT_EQ(g_ticks, (std::vector<uint64_t>{91, 92, 93}));
}

TEST_F(MessagesTest, AtMostOneTickIsPendingPerTimer) {
    HWND w = Popup(0, 0, 5, 5, 0);
    SetTimer(w, 1, 10, nullptr);
    // A hundred intervals pass, yet a single message may come of them.
    headless::AdvanceClockTo(1000);
    MSG msg;
    // Looking without removing must not use up the tick: the next call finds it again, and only
    // after that removal is the queue empty.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

int g_callbackCalls;
DWORD g_callbackTime;
// Keeps the time passed by the dispatcher, so the test can tell when the last call was made.
void Callback(HWND, UINT message, UINT, DWORD time) {
    if (message == WM_TIMER) ++g_callbackCalls;
    g_callbackTime = time;
}

TEST_F(MessagesTest, TimerCallbacksAreCalledByDispatch) {
    g_callbackCalls = 0;
    UINT id = SetTimer(nullptr, 0, 5, Callback);
    ASSERT_NE(id, 0u);
    EXPECT_NE(SetTimer(nullptr, 0, 5, Callback), id);  // windowless timers get their own ids
    // Stops the second timer, taking its id to be the next number. If it kept running, the count
    // below would be 4.
    KillTimer(nullptr, id + 1);
    headless::RunFor(12);
    EXPECT_EQ(g_callbackCalls, 2);
    // RunFor(12) reaches the ticks at 5 and 10. The callback gets the time of its own tick, not
    // the end of the run.
    EXPECT_EQ(g_callbackTime, 10u);
    // A WM_TIMER posted by hand does not turn its long parameter into a call.
    KillTimer(nullptr, id);
    PostMessage(nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(Callback));
    headless::RunFor(0);
    EXPECT_EQ(g_callbackCalls, 2);
}

struct WaitRecord {
    int calls = 0;
    std::vector<uint64_t> deadlines;
};

// Takes the place of the backend's sleep. With a deadline it moves the clock there and returns
// false for no event, so the timer is due when the loop looks again. Without one nothing would
// ever wake the loop, so it supplies a Terminate event and returns true.
bool RecordWait(uint64_t deadline, backend::Event* event, void* context) {
    auto* r = static_cast<WaitRecord*>(context);
    ++r->calls;
    r->deadlines.push_back(deadline);
    if (deadline == backend::kNoDeadline) {
        event->kind = backend::EventKind::Terminate;
        return true;
    }
    headless::AdvanceClockTo(deadline);
    return false;
}

TEST_F(MessagesTest, GetMessageSleepsUntilTheNextTimerWithoutSpinning) {
    HWND w = Popup(0, 0, 5, 5, 0);
    WaitRecord waits;
    headless::SetWaitHook(RecordWait, &waits);
    SetTimer(w, 1, 25, nullptr);
    SetTimer(w, 2, 40, nullptr);
    MSG msg;
    std::vector<std::pair<uint64_t, WPARAM>> got;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
        got.push_back({headless::Now(), msg.wParam});
    }
    // Timer 1 is due at 25, 50 and 75 and timer 2 at 40, with its next tick at 80, outside the
    // four messages read.
    EXPECT_EQ(got, (std::vector<std::pair<uint64_t, WPARAM>>{{25, 1}, {40, 2}, {50, 1}, {75, 1}}));
    // One wait for each message, each with the nearest deadline. A loop that spun or woke early
    // would leave extra entries.
    EXPECT_EQ(waits.deadlines, (std::vector<uint64_t>{25, 40, 50, 75}));

    // With no timer the wait has no deadline; a Terminate closes the window.
    KillTimer(w, 1);
    KillTimer(w, 2);
    waits = {};
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, UINT(WM_CLOSE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(waits.deadlines, (std::vector<uint64_t>{backend::kNoDeadline}));
    // The hook was given a pointer to the local record, so it is removed before that record goes
    // away.
    headless::SetWaitHook(nullptr, nullptr);
}

TEST_F(MessagesTest, ALoopThatNeverIdlesStillPresents) {
    HWND w = Popup(0, 0, 10, 10, 0);
    ShowWindow(w, SW_SHOW);
    // Clears the first paint and whatever was presented for it, so rectangles found at the end can
    // only come from the loop below.
    ValidateRect(w, nullptr);
    user::FlushScreen();
    headless::TakePresentedRects();
    // Each tick takes longer than the interval, so the next one is always due.
    g_handler = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_TIMER) return std::nullopt;
        // Moves 15 ms against an interval of 10, so the handler itself makes the next tick due
        // before it returns.
        headless::AdvanceClockTo(headless::Now() + 15);
        HDC dc = GetDC(h);
        SetPixel(dc, 1, 1, RGB(255, 0, 0));
        ReleaseDC(h, dc);
        return 0;
    };
    WaitRecord waits;
    SetTimer(w, 1, 10, nullptr);
    headless::AdvanceClockTo(10);
    // Installed when the first tick is already due at 10, so any call at all would mean the loop
    // went to sleep.
    headless::SetWaitHook(RecordWait, &waits);
    MSG msg;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
        EXPECT_EQ(msg.message, UINT(WM_TIMER));
        DispatchMessage(&msg);
    }
    headless::SetWaitHook(nullptr, nullptr);
    EXPECT_EQ(waits.calls, 0);
    // The red pixel reached the screen although the loop never waited, so presenting cannot depend
    // on the wait alone.
    EXPECT_FALSE(headless::TakePresentedRects().empty());
}

TEST_F(MessagesTest, PostedBeforeInputBeforePaintBeforeTimers) {
    HWND w = Popup(0, 0, 5, 5);  // visible: needs painting
    // Key messages go to the window with the focus.
    SetFocus(w);
    // The timer, key, posted message and quit are set up in an order unlike the expected one, so
    // the result shows priority and not arrival. The quit waits for the posted message and the
    // key, but comes ahead of the paint and the tick.
    SetTimer(w, 1, 1, nullptr);
    headless::AdvanceClockTo(5);
    Key(backend::EventKind::KeyDown, VK_F1);
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    std::vector<UINT> order;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        order.push_back(msg.message);
        DispatchMessage(&msg);
    }
    // GetMessage returns 0 for WM_QUIT, which ends the loop before the body can note it, so it is
    // added here.
    order.push_back(msg.message);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_QUIT}));
    // The paint and the tick are still there for a loop that goes on.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    // Default handling of the paint clears the update region. Without that WM_PAINT would be found
    // again and the timer would not get its turn.
    DispatchMessage(&msg);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
}

TEST_F(MessagesTest, RunForReportsTheQuitCode) {
    HWND w = Popup(0, 0, 5, 5, 0);
    g_handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY) PostQuitMessage(9);
        return std::nullopt;
    };
    // Default handling of WM_CLOSE destroys the window, which sends WM_DESTROY, and the handler
    // there posts the quit that stops RunFor early.
    PostMessage(w, WM_CLOSE, 0, 0);
    int code = 0;
    EXPECT_FALSE(headless::RunFor(10, &code));
    EXPECT_EQ(code, 9);
    EXPECT_FALSE(IsWindow(w));
}

LRESULT g_filterResult;
std::vector<int> g_filterCalls;
HOOKPROC g_previousFilter;
// Each filter logs the code times ten plus its own digit, so 21 is the inner filter called with
// code 2.
LRESULT InnerFilter(int code, WPARAM, LPARAM) {
    g_filterCalls.push_back(code * 10 + 1);
    return g_filterResult;
}
// Passes the call on through g_previousFilter, which must hold the result of SetWindowsHook before
// the first message is filtered. The answer is whatever the next filter returns.
LRESULT OuterFilter(int code, WPARAM wParam, LPARAM lParam) {
    g_filterCalls.push_back(code * 10 + 2);
    return DefHookProc(code, wParam, lParam, &g_previousFilter);
}

TEST_F(MessagesTest, MessageFiltersChain) {
    g_filterCalls.clear();
    g_filterResult = 1;
    MSG msg = {};
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, InnerFilter), nullptr);
    g_previousFilter = SetWindowsHook(WH_MSGFILTER, OuterFilter);
    EXPECT_EQ(g_previousFilter, InnerFilter);
    EXPECT_TRUE(CallMsgFilter(&msg, 2));
    // The filter installed last runs first and then calls the earlier one.
    EXPECT_EQ(g_filterCalls, (std::vector<int>{22, 21}));
    g_filterResult = 0;
    EXPECT_FALSE(CallMsgFilter(&msg, 0));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, OuterFilter));
    g_filterCalls.clear();
    CallMsgFilter(&msg, 0);
    // With the outer filter gone the inner one is called directly, once, and logs 0 * 10 + 1.
    EXPECT_EQ(g_filterCalls, (std::vector<int>{1}));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, InnerFilter));
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, InnerFilter));
}

}  // namespace
}  // namespace usertest
