// The input watch: what ends the saver and what does not.
#include "fixture.h"

// Feeds mouse, key and window events to a running saver and checks whether it closes. SetUp has
// already started one with the dropper off; tests with several cases call Prepare and start
// another for each, since a case may end the saver. Events are only queued by Inject, so Running
// both lets virtual time pass to have them handled and reports the outcome. MouseOrigin holds the
// point from which movements are measured.
class InputWatchTest : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        SetKey("Dropper", "0");
        StartSaver();
        Run(100);
    }
    // Costs 50 ms of virtual time on each call. The window is asked about only while the message
    // loop is still going.
    bool Running() { return Run(50) && IsWindow(SaverWindow); }
    void MoveTo(int x, int y) { Inject(backend::EventKind::MouseMove, x, y); }
};

TEST_F(InputWatchTest, FirstMovementOnlyRecordsTheOrigin) {
    MoveTo(10, 10);  // a jump across the screen
    EXPECT_TRUE(Running());
    EXPECT_EQ(MouseOriginSet, 1);
    EXPECT_EQ(MouseOrigin.x, 10);
    EXPECT_EQ(MouseOrigin.y, 10);
}

TEST_F(InputWatchTest, MovementsAddUpFromTheOrigin) {
    const struct {
        int dx, dy;
        // The saver ends once |dx| + |dy| exceeds 3: (2, 1) and (-3, 0) add up to 3 and are
        // ignored, while (2, -2) makes 4.
        bool ends;
    } cases[] = {{2, 1, false}, {-3, 0, false}, {0, 3, false}, {2, -2, true},
                 {4, 0, true},  {-1, -3, true}, {3, 1, true}};
    for (const auto& c : cases) {
        Prepare(640, 480);
        SetKey("Dropper", "0");
        StartSaver();
        Run(100);
        // The first movement sets the origin, so only the second is measured.
        MoveTo(100, 100);
        ASSERT_TRUE(Running());
        MoveTo(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(!Running(), c.ends) << c.dx << "," << c.dy;
    }
}

TEST_F(InputWatchTest, SmallStepsInOneDirectionEndItAtTheFourth) {
    MoveTo(200, 200);
    for (int step = 1; step <= 3; step++) {
        MoveTo(200 + step, 200);
        ASSERT_TRUE(Running()) << step;
    }
    // Each step is 1, but the distance counts from the origin at 200, not from the last position,
    // and reaches 4 here.
    MoveTo(204, 200);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Key("TotaliserCount"), "0.000000");
}

TEST_F(InputWatchTest, AnyKeyPressEndsIt) {
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, (int)'A', VK_F1}) {
        Prepare(640, 480);
        SetKey("Dropper", "0");
        StartSaver();
        Run(100);
        Inject(backend::EventKind::KeyUp, 0, 0, vk);  // a release alone does nothing
        ASSERT_TRUE(Running()) << vk;
        Inject(backend::EventKind::KeyDown, 0, 0, vk);
        EXPECT_FALSE(Running()) << vk;
    }
}

TEST_F(InputWatchTest, AltF4DoesNotCloseByItself) {
    // While a close request is under way (as while the password is asked
    // for), Alt+F4 and the close command it becomes change nothing.
    Closing = 1;
    // Bit 29 of the last argument says that Alt is held, and the low 1 is the repeat count.
    SendMessage(SaverWindow, WM_SYSKEYDOWN, VK_F4, (LPARAM)(1u << 29 | 1));
    EXPECT_TRUE(Running());
    EXPECT_EQ(SendMessage(SaverWindow, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(SendMessage(SaverWindow, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(Running());
    Closing = 0;
}

TEST_F(InputWatchTest, DeactivationIsMeasuredLikeAMovement) {
    // The mouse has not moved, so this records the origin at distance 0 and the saver goes on.
    SendMessage(SaverWindow, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(Running());
    EXPECT_EQ(MouseOriginSet, 1);
    SendMessage(SaverWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(Running());
    EXPECT_EQ(SendMessage(SaverWindow, WM_NCACTIVATE, FALSE, 0), 0);  // refused
    SetCursorPos(MouseOrigin.x + 10, MouseOrigin.y);
    // SetCursorPos itself moves the mouse, which already ends the saver.
    EXPECT_FALSE(Running());
}

TEST_F(InputWatchTest, ButtonPressNudgesTheCursorAndEnds) {
    const struct {
        int x, y;
        // The nudge is one pixel right and one up. At the right edge 640 would be off the screen,
        // so x goes left to 638.
        int expectedX, expectedY;
    } cases[] = {{300, 200, 301, 199}, {639, 479, 638, 478}};
    for (const auto& c : cases) {
        Prepare(640, 480);
        SetKey("Dropper", "0");
        StartSaver();
        Run(100);
        SetCursorPos(c.x, c.y);
        Run(10);
        backend::Event e;
        e.kind = backend::EventKind::ButtonDown;
        e.x = c.x;
        e.y = c.y;
        headless::InjectEvent(e);
        // The nudge adds up to only 2, too little to end the saver as a movement, so the press
        // must do it.
        EXPECT_FALSE(Running());
        POINT at;
        GetCursorPos(&at);
        EXPECT_EQ(at.x, c.expectedX) << c.x;
        EXPECT_EQ(at.y, c.expectedY) << c.y;
    }
}

TEST_F(InputWatchTest, TerminationClosesTheNormalWay) {
    Inject(backend::EventKind::Terminate);
    EXPECT_FALSE(Running());
    // The stored total shows that the window went through its usual closing steps.
    EXPECT_EQ(Key("TotaliserCount"), "0.000000");
}
