// The help window that WinHelp opens: topics found by file and number, the
// window's caption and text, and every way to close it.
#include <filesystem>
#include <string>
#include <vector>

#include "user_test_support.h"

namespace {

// The help source the tests read: a line starting with ; is skipped, and @ with a number and a
// title opens a topic that runs to the next @. Topic 17 mixes \r\n and \n endings. Topic 42 has
// twenty-one short paragraphs so that it outgrows the 300-pixel screen of the scrolling test. Keep
// number 5 unused, because a test asks for it as a missing topic.
const char kFile[] =
    "; a comment line\n"
    "@17 First Topic\n"
    "One line\r\n"
    "joined to the next.\n"
    "\n"
    "  A second paragraph.\n"
    "@9000 Second Topic\n"
    "Only this.\n"
    "@42 Long Topic\n"
    "Line 1\n\nLine 2\n\nLine 3\n\nLine 4\n\nLine 5\n\nLine 6\n\nLine 7\n\nLine 8\n\n"
    "Line 9\n\nLine 10\n\nLine 11\n\nLine 12\n\nLine 13\n\nLine 14\n\nLine 15\n\n"
    "Line 16\n\nLine 17\n\nLine 18\n\nLine 19\n\nLine 20\n\nThe end.\n";

// A COLORREF holds red in its low byte, while a screen pixel holds red in the high one, so the
// outer bytes change places: COLORREF 0x030201 becomes 0x010203.
uint32_t PixelOf(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The name is what WinHelp's file argument is matched against, without regard to case.
const HelpFileResource kHelpFiles[] = {{"test.hlp", kFile}};
// The closing 1 is the number of entries in kHelpFiles and has to grow with it.
const ModuleResources kResources = {nullptr, 0, nullptr, 0, nullptr, 0, kHelpFiles, 1};

class HelpTest : public usertest::UserTest {
protected:
    static constexpr int kScreenW = 800, kScreenH = 600;
    // The live counts are read last, after the screen, the class and the resources are in place,
    // so that TearDown compares only what the test itself left behind.
    void SetUp() override {
        headless::Install(kScreenW, kScreenH);
        Register("rec", 0, nullptr, nullptr);
        SetModuleResources(&kResources);
        gdi = GetGdiLiveCounts();
        windows = GetUserLiveCounts().windows;
    }
    // A test may end with its help window open, since the quit here closes it before the counts
    // are compared. Other windows a test creates it must destroy itself, or the window count
    // fails. The resources go last, after the final WinHelp call.
    void TearDown() override {
        WinHelp(nullptr, "test.hlp", HELP_QUIT, 0);
        headless::RunFor(0);
        EXPECT_EQ(GetUserLiveCounts().windows, windows);
        EXPECT_EQ(GetGdiLiveCounts().fonts, gdi.fonts);
        EXPECT_EQ(GetGdiLiveCounts().brushes, gdi.brushes);
        EXPECT_EQ(GetGdiLiveCounts().bitmaps, gdi.bitmaps);
        EXPECT_EQ(GetGdiLiveCounts().deviceContexts, gdi.deviceContexts);
        SetModuleResources(nullptr);
    }
    // The buffer starts empty, so a window without text gives an empty string. Captions past 127
    // characters would be cut.
    static std::string Caption(HWND window) {
        char text[128] = "";
        GetWindowText(window, text, sizeof text);
        return text;
    }
    // Injects a whole keystroke and runs the loop for a moment, so callers can check the result at
    // once. With alt set, the order is Alt down, key down, key up, Alt up.
    static void Key(int vk, bool alt = false) {
        backend::Event e;
        if (alt) {
            e.kind = backend::EventKind::KeyDown;
            e.vk = VK_MENU;
            headless::InjectEvent(e);
        }
        e.kind = backend::EventKind::KeyDown;
        e.vk = vk;
        // Only a plain letter carries a character, in lower case: 'C' types 'c'. With Alt held,
        // the text stays 0.
        if (!alt && vk >= 'A' && vk <= 'Z') e.text = char(vk - 'A' + 'a');
        headless::InjectEvent(e);
        e.kind = backend::EventKind::KeyUp;
        // The same event serves for the release, which must not carry the press's character.
        e.text = 0;
        headless::InjectEvent(e);
        if (alt) {
            // The kind is still KeyUp from the release above, so this lets go of Alt.
            e.vk = VK_MENU;
            headless::InjectEvent(e);
        }
        headless::RunFor(10);
    }
    GdiLiveCounts gdi{};
    int windows = 0;
};

TEST_F(HelpTest, OpensTheTopicOfTheContextCaptionedWithItsTitle) {
    // A topic or file that isn't there still makes WinHelp succeed and open a window, captioned
    // "Help". The failure is told to the user, not to the caller.
    const struct {
        const char* file;
        DWORD context;
        const char* caption;
    } cases[] = {
        {"test.hlp", 17, "First Topic"},
        {"TEST.HLP", 9000, "Second Topic"},  // file names compare without case
        {"test.hlp", 5, "Help"},             // no such topic: said so in the window
        {"other.hlp", 17, "Help"},           // no such file: the same
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WinHelp(nullptr, c.file, HELP_CONTEXT, c.context)) << c.file << c.context;
        headless::RunFor(10);
        HWND help = GetHelpWindow();
        ASSERT_TRUE(help);
        EXPECT_EQ(Caption(help), c.caption);
        EXPECT_TRUE(IsWindowVisible(help));
        EXPECT_EQ(GetActiveWindow(), help);
        EXPECT_EQ(GetWindow(help, GW_OWNER), nullptr);  // no modal loop disables it
        EXPECT_TRUE(GetWindowLong(help, GWL_STYLE) & WS_CAPTION);
        // The window closes even when the file named is one that was never found. Each round
        // therefore starts with no help window.
        EXPECT_TRUE(WinHelp(nullptr, c.file, HELP_QUIT, 0));
        headless::RunFor(10);
        EXPECT_EQ(GetHelpWindow(), nullptr);
    }
}

TEST_F(HelpTest, ASecondRequestShowsItsTopicInTheSameWindowBroughtForward) {
    ASSERT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 17));
    HWND help = GetHelpWindow();
    HWND other = usertest::UserTest::Popup(0, 0, 50, 50, WS_VISIBLE | WS_CAPTION);
    // Another window takes the activation first. Otherwise the help window would still be active
    // from its opening, and the last check would prove nothing.
    SetActiveWindow(other);
    headless::RunFor(10);
    ASSERT_NE(GetActiveWindow(), help);
    ASSERT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 9000));
    headless::RunFor(10);
    EXPECT_EQ(GetHelpWindow(), help);
    EXPECT_EQ(Caption(help), "Second Topic");
    EXPECT_EQ(GetActiveWindow(), help);
    // TearDown counts windows, so this one has to go. The help window is left to TearDown's quit.
    DestroyWindow(other);
}

TEST_F(HelpTest, ClosesFromTheKeyboard) {
    // The last three cases guard against closing on too much: scrolling keys leave the window
    // open, and so does Alt with a letter other than the button's.
    const struct {
        int vk;
        bool alt;
        bool closes;
    } cases[] = {
        {VK_ESCAPE, false, true}, {VK_RETURN, false, true}, {'C', true, true},
        {VK_F4, true, true},      {VK_DOWN, false, false},  {VK_NEXT, false, false},
        {'X', true, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 17));
        headless::RunFor(10);
        Key(c.vk, c.alt);
        EXPECT_EQ(GetHelpWindow() == nullptr, c.closes) << c.vk << (c.alt ? " with Alt" : "");
        // Closes the window after the keys that left it open, so that every case begins with a
        // fresh one. After a key that closed it, the quit has nothing to do.
        WinHelp(nullptr, "test.hlp", HELP_QUIT, 0);
        headless::RunFor(10);
    }
}

TEST_F(HelpTest, TheCloseButtonClosesItOnlyWhenReleasedOverIt) {
    ASSERT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 17));
    headless::RunFor(10);
    HWND help = GetHelpWindow();
    RECT client;
    GetClientRect(help, &client);
    // The button sits centred at the bottom of the client area, so a point 20 pixels above the
    // lower edge falls on it. A change to the window's layout has to keep this true.
    POINT button = {int16_t(client.right / 2), int16_t(client.bottom - 20)};
    ClientToScreen(help, &button);
    // Each event is handled before the next is injected, so the window sees press, move and
    // release as separate steps.
    auto mouse = [](backend::EventKind kind, int x, int y) {
        backend::Event e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        headless::InjectEvent(e);
        headless::RunFor(10);
    };
    // Pressed, then released away from it: nothing.
    mouse(backend::EventKind::MouseMove, button.x, button.y);
    mouse(backend::EventKind::ButtonDown, button.x, button.y);
    mouse(backend::EventKind::MouseMove, button.x, button.y - 60);
    mouse(backend::EventKind::ButtonUp, button.x, button.y - 60);
    // An assertion that stops the test, as the second half needs the same window still open.
    ASSERT_EQ(GetHelpWindow(), help);
    // Pressed and released over it: closed.
    mouse(backend::EventKind::MouseMove, button.x, button.y);
    mouse(backend::EventKind::ButtonDown, button.x, button.y);
    mouse(backend::EventKind::ButtonUp, button.x, button.y);
    EXPECT_EQ(GetHelpWindow(), nullptr);
}

TEST_F(HelpTest, TheTextIsDrawnOnWhiteWithTheButtonBelow) {
    ASSERT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 17));
    headless::RunFor(10);
    HWND help = GetHelpWindow();
    RECT client;
    GetClientRect(help, &client);
    POINT origin = {0, 0};
    ClientToScreen(help, &origin);
    // Takes client coordinates and drops the pixel's top byte, so that the results compare with
    // plain 0xRRGGBB values.
    auto at = [&](int x, int y) {
        return headless::ScreenPixel(origin.x + x, origin.y + y) & 0xFFFFFF;
    };
    // Dark text pixels in the first line of the text, on white paper set in
    // the grey face.
    int dark = 0;
    // Counts black pixels in rows 10 to 23 instead of comparing shapes, so the check asks whether
    // there is text, not which glyphs.
    for (int y = 10; y < 24; y++)
        for (int x = 10; x < client.right - 10; x++) dark += at(x, y) == 0;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(at(client.right - 12, 12), 0xFFFFFFu);
    EXPECT_EQ(at(3, 3), PixelOf(GetSysColor(COLOR_BTNFACE)));
    // The button's label below the text.
    int label = 0;
    // The box is 40 pixels wide and 18 high around the button's middle, small enough to leave out
    // the text above it.
    for (int y = client.bottom - 30; y < client.bottom - 12; y++)
        for (int x = client.right / 2 - 20; x < client.right / 2 + 20; x++) label += at(x, y) == 0;
    EXPECT_GT(label, 10);
    std::filesystem::create_directories(KELVORA_BINARY_DIR "/test-output");
    EXPECT_TRUE(headless::WriteScreenPng(KELVORA_BINARY_DIR "/test-output/help_window.png"));
}

TEST_F(HelpTest, ATopicLongerThanTheScreenScrollsByKeysAndByItsBar) {
    // The small screen has to be installed before the window opens, since the window takes its
    // height from it. The screen made in SetUp would show more of the topic.
    headless::Install(400, 300);
    Register("rec", 0, nullptr, nullptr);
    ASSERT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 42));
    headless::RunFor(10);
    HWND help = GetHelpWindow();
    RECT client;
    GetClientRect(help, &client);
    // The window stayed within the screen instead of growing to fit the topic, so there is
    // something to scroll.
    ASSERT_LT(client.bottom, 300);
    // Copies the text area's pixels. The bottom 50 rows and the right 30 columns are left out, so
    // the button and a moving scroll-bar thumb can't pass for scrolled text.
    auto view = [&] {
        std::vector<uint32_t> pixels;
        POINT o = {0, 0};
        ClientToScreen(help, &o);
        for (int y = 10; y < client.bottom - 50; y++)
            for (int x = 10; x < client.right - 30; x++)
                pixels.push_back(headless::ScreenPixel(o.x + x, o.y + y));
        return pixels;
    };
    const std::vector<uint32_t> top = view();
    Key(VK_END);
    EXPECT_NE(view(), top) << "End shows the end";
    Key(VK_HOME);
    EXPECT_EQ(view(), top) << "Home the start";
    Key(VK_DOWN);
    EXPECT_NE(view(), top) << "Down scrolls";
    Key(VK_UP);
    EXPECT_EQ(view(), top);
    // A click on the bar below its thumb is a page down.
    POINT bar = {int16_t(client.right - 14), int16_t(client.bottom - 50)};
    ClientToScreen(help, &bar);
    backend::Event e;
    e.x = bar.x;
    e.y = bar.y;
    for (auto kind : {backend::EventKind::MouseMove, backend::EventKind::ButtonDown,
                      backend::EventKind::ButtonUp}) {
        e.kind = kind;
        headless::InjectEvent(e);
        headless::RunFor(10);
    }
    EXPECT_NE(view(), top) << "the bar pages down";
    EXPECT_EQ(GetHelpWindow(), help);
}

TEST_F(HelpTest, OnlyTheTwoCommandsAreKnown) {
    // Topic 17 exists in this file, so the refusal can only come from the command.
    EXPECT_FALSE(WinHelp(nullptr, "test.hlp", 0x0003, 17));
    EXPECT_EQ(GetHelpWindow(), nullptr);
    EXPECT_TRUE(WinHelp(nullptr, "test.hlp", HELP_QUIT, 0));  // nothing open: fine
}

}  // namespace
