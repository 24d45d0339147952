// Composition: windows start with the pixels under them, drawing shows
// after a flush in changed rectangles only, children are clipped to
// themselves, and windows keep their pixels when uncovered or moved.
#include <cstdlib>
#include <string>

#include "platform/gdi/gdi_seam.h"
#include "platform/image/png.h"
#include "tests/user/user_test_support.h"

namespace usertest {
namespace {

// Pixels here are 0xRRGGBB with red in the high byte, whereas RGB() puts red in the low byte, so a
// colour read through GDI has to be converted before it is compared with these.
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// No two pixels alike, and no channel alike either way round.
uint32_t Pattern(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80; }

// Shared ground for the tests below. They lay down a known desktop, make popups of class "red" or
// "green" that erase to that brush, and then check two separate things: the pixels of the whole
// screen and the list of rectangles presented. Presented() empties that list, so a test calls it
// once to throw away the set-up's rectangles before the step it wants to measure.
class CompositionTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        red_ = CreateSolidBrush(RGB(255, 0, 0));
        green_ = CreateSolidBrush(RGB(0, 255, 0));
        Register("red", 0, nullptr, red_);
        Register("green", 0, nullptr, green_);
    }
    // The brushes are deleted after the base tear-down because the window classes registered in
    // SetUp name them as their backgrounds.
    void TearDown() override {
        UserTest::TearDown();
        DeleteObject(red_);
        DeleteObject(green_);
    }
    // `colour` is a plain function pointer, so a lambda passed here cannot capture anything; a
    // test that needs other values must write them into the lambda.
    static void Desktop(uint32_t (*colour)(int, int)) {
        std::vector<uint32_t> px(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) px[size_t(y) * kWidth + size_t(x)] = colour(x, y);
        // The last argument is the stride, counted in pixels rather than bytes; the rows here are
        // packed, so it equals the width.
        headless::SetDesktop(px.data(), kWidth, kHeight, kWidth);
    }
    static void BlueDesktop() {
        Desktop([](int, int) { return kBlue; });
    }
    // Each pixel of the screen as `expected` says, naming the first that is not.
    static void ExpectScreen(uint32_t (*expected)(int, int)) {
        int w, h, stride;
        const uint32_t* px = headless::ScreenPixels(&w, &h, &stride);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[size_t(y) * size_t(stride) + size_t(x)] != expected(x, y)) {
                    // The coordinates are streamed before std::hex and come out in decimal; the
                    // two colours after it come out in hexadecimal.
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                                  << px[size_t(y) * size_t(stride) + size_t(x)] << ", not "
                                  << expected(x, y);
                    // Stops at the first difference, so a wholly wrong screen gives one failure
                    // instead of thousands. It leaves this helper only, and the test goes on.
                    return;
                }
    }
    // Draws directly, outside any paint cycle, in the window's client coordinates. It does not
    // flush, so a test that looks at presented rectangles must call FlushScreen itself. A null
    // window gives the desktop's device context.
    static void Fill(HWND window, int l, int t, int r, int b, HBRUSH brush) {
        HDC dc = GetDC(window);
        ASSERT_NE(dc, nullptr);
        // RECT has 16-bit fields and braces refuse a narrowing conversion, hence the casts;
        // coordinates must fit in an int16_t.
        RECT rect = {int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
        FillRect(dc, &rect, brush);
        ReleaseDC(window, dc);
    }
    // Taking the rectangles also clears them, so a second call with no flush between returns
    // nothing. They are screen coordinates with right and bottom exclusive: a 20 by 10 window at
    // 10,5 gives {10, 5, 30, 15}.
    static std::vector<std::vector<int>> Presented() {
        std::vector<std::vector<int>> out;
        for (const platform::Box& r : headless::TakePresentedRects())
            out.push_back({r.left, r.top, r.right, r.bottom});
        return out;
    }

    HBRUSH red_ = nullptr;
    HBRUSH green_ = nullptr;
};

TEST_F(CompositionTest, ASurfaceIsFirstPresentedWholeAndUnchangedNotAgain) {
    struct Case {
        const char* name;
        DWORD ex;
        int x, y, w, h;
    };
    // One case gets a surface the size of the window, the other covers the whole screen and is
    // topmost; both must obey the same rule.
    const Case cases[] = {
        {"a popup of its own", 0, 10, 5, 20, 10},
        {"the full-screen surface", WS_EX_TOPMOST, 0, 0, kWidth, kHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Popup(c.x, c.y, c.w, c.h, WS_VISIBLE, "red", nullptr, c.ex);
        Pump();
        EXPECT_EQ(Presented(), (std::vector<std::vector<int>>{{c.x, c.y, c.x + c.w, c.y + c.h}}));
        // Nothing was drawn since the last flush, so this one must find no changed rectangle to
        // present.
        user::FlushScreen();
        EXPECT_TRUE(Presented().empty());
        DestroyWindow(w);
        Pump();
        // Throws away whatever the removal presented, so that the next case starts from an empty
        // list.
        Presented();
    }
}

TEST_F(CompositionTest, ANewWindowThatNeverErasesShowsTheDesktopUnderIt) {
    Desktop(Pattern);
    HWND w = Popup(10, 5, 20, 10);
    Pump();  // painted, by DefWindowProc: no class brush, nothing drawn
    EXPECT_EQ(Take(WM_ERASEBKGND).size(), 1u);
    ExpectScreen(Pattern);
    HDC dc = GetDC(w);
    // GetPixel takes client coordinates and returns a COLORREF, so the value is converted to pixel
    // order first. Client 0,0 is screen 10,5, and the far corner 19,9 is screen 29,14.
    EXPECT_EQ(gdi::PixelFromColour(GetPixel(dc, 0, 0)), Pattern(10, 5));
    EXPECT_EQ(gdi::PixelFromColour(GetPixel(dc, 19, 9)), Pattern(29, 14));
    ReleaseDC(w, dc);
}

TEST_F(CompositionTest, DrawingShowsAfterAFlushInItsRectangleOnly) {
    BlueDesktop();
    HWND w = Popup(10, 5, 20, 10, WS_VISIBLE, "red");
    Pump();
    ExpectScreen([](int x, int y) { return x >= 10 && x < 30 && y >= 5 && y < 15 ? kRed : kBlue; });
    Presented();

    // Client 2,3 to 6,5 in a window at 10,5 becomes screen 12,8 to 16,10, which is the rectangle
    // expected below.
    Fill(w, 2, 3, 6, 5, green_);
    EXPECT_TRUE(Presented().empty());  // nothing reaches the screen before a flush
    user::FlushScreen();
    EXPECT_EQ(Presented(), (std::vector<std::vector<int>>{{12, 8, 16, 10}}));
    EXPECT_EQ(headless::ScreenPixel(12, 8), kGreen);
    EXPECT_EQ(headless::ScreenPixel(15, 9), kGreen);
    // Column 16 is the exclusive right edge and column 11 lies just left of the fill, so both
    // still show the class brush.
    EXPECT_EQ(headless::ScreenPixel(16, 9), kRed);
    EXPECT_EQ(headless::ScreenPixel(11, 8), kRed);
}

TEST_F(CompositionTest, AChildDrawsOnlyInsideItselfAndItsParent) {
    BlueDesktop();
    HWND parent = Popup(0, 0, 40, 30, WS_VISIBLE, "red");
    HWND inner = Child(parent, 5, 5, 6, 4);
    // This child reaches from 36,26 to 46,36 but its parent ends at 40,30, so a 4 by 4 corner of
    // it can show.
    HWND edge = Child(parent, 36, 26, 10, 10);
    Pump();
    // The fill overshoots on all four sides, so any missing clip would leave green outside the
    // child.
    Fill(inner, -10, -10, 100, 100, green_);
    Fill(edge, -10, -10, 100, 100, green_);
    ExpectScreen([](int x, int y) {
        if (x >= 5 && x < 11 && y >= 5 && y < 9) return kGreen;
        if (x >= 36 && x < 40 && y >= 26 && y < 30) return kGreen;
        return x < 40 && y < 30 ? kRed : kBlue;
    });
}

TEST_F(CompositionTest, PaintingIsClippedToTheUpdateRectangle) {
    BlueDesktop();
    HWND w = Popup(0, 0, 20, 20, WS_VISIBLE, "red");
    Pump();
    PAINTSTRUCT seen = {};
    int paints = 0;
    // Installed after the first Pump, so the window has already been erased to red in the ordinary
    // way. Returning nullopt passes a message on to the default handling; returning a value
    // answers it here.
    g_handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND) return 0;  // leaves the erasing to WM_PAINT
        if (m != WM_PAINT) return std::nullopt;
        ++paints;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        // Copied out because ps is gone once the handler returns, while the checks run after it.
        seen = ps;
        RECT all = {0, 0, 20, 20};
        // Asks for the whole client area on purpose: BeginPaint's clipping must cut it down to the
        // update rectangle.
        FillRect(ps.hdc, &all, green_);
        EndPaint(h, &ps);
        return 0;
    };
    RECT part = {2, 3, 5, 7};
    // FALSE asks for no erase, so fErase must come back false and the red outside the 3 by 4
    // rectangle must survive.
    InvalidateRect(w, &part, FALSE);
    UpdateWindow(w);  // paints now, not at the next loop
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(seen.fErase);
    EXPECT_EQ(seen.rcPaint.left, 2);
    EXPECT_EQ(seen.rcPaint.bottom, 7);
    ExpectScreen([](int x, int y) {
        if (x >= 2 && x < 5 && y >= 3 && y < 7) return kGreen;
        return x < 20 && y < 20 ? kRed : kBlue;
    });
    // A null rectangle invalidates the whole client area, and TRUE asks for an erase, which the
    // handler then declines.
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(seen.fErase);  // WM_ERASEBKGND gave 0: the background is still to do
    // The paint validated the window, so another pass of the loop must bring no further WM_PAINT.
    Pump();
    EXPECT_EQ(paints, 2);
}

TEST_F(CompositionTest, DestroyingOrHidingAWindowBringsBackWhatWasUnder) {
    Desktop(Pattern);
    HWND w = Popup(10, 5, 20, 10, WS_VISIBLE, "red");
    Pump();
    EXPECT_EQ(headless::ScreenPixel(10, 5), kRed);
    ShowWindow(w, SW_HIDE);
    // Checked without a Pump: what was underneath has to be back as soon as ShowWindow returns.
    ExpectScreen(Pattern);
    EXPECT_TRUE(headless::Surfaces().empty());  // a hidden window has no surface
    ShowWindow(w, SW_SHOW);
    Pump();
    EXPECT_EQ(headless::ScreenPixel(29, 14), kRed);
    DestroyWindow(w);
    ExpectScreen(Pattern);
}

TEST_F(CompositionTest, AComposedWindowComesOffTheFullScreenSurfaceWithoutATrace) {
    Desktop(Pattern);
    // A full-screen window that keeps the desktop under it, and a window it
    // owns composed into its surface.
    HWND screen = Popup(0, 0, kWidth, kHeight, WS_VISIBLE, "rec", nullptr, WS_EX_TOPMOST);
    HWND owned = Popup(10, 5, 20, 10, WS_VISIBLE, "red", screen);
    Pump();
    // Two visible windows but one surface: the owned popup is drawn into its full-screen owner's.
    // Stop here if not, since the rest depends on it.
    ASSERT_EQ(headless::Surfaces().size(), 1u);
    EXPECT_EQ(user::SurfaceOf(owned), user::SurfaceOf(screen));
    EXPECT_EQ(headless::ScreenPixel(10, 5), kRed);
    Presented();
    // Hiding comes first because the hidden window can be shown again for the second round; a
    // destroyed one could not.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        if (destroy) {
            ShowWindow(owned, SW_SHOW);
            Pump();
            // Showing the window again presents its area too, so those rectangles are dropped
            // before the destroy is measured.
            Presented();
            DestroyWindow(owned);
        } else {
            ShowWindow(owned, SW_HIDE);
        }
        ExpectScreen(Pattern);
        // Only the area the window had covered may be presented again, not the full screen.
        EXPECT_EQ(Presented(), (std::vector<std::vector<int>>{{10, 5, 30, 15}}));
    }
    DestroyWindow(screen);
}

TEST_F(CompositionTest, AWindowOverTheDesktopAloneStartsWithThePictureTheDisplayGives) {
    // The display has a picture the layer has not been asked to take.
    std::vector<uint32_t> picture(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) picture[size_t(y) * kWidth + size_t(x)] = Pattern(x, y);
    headless::SetDesktopPicture(picture.data(), kWidth, kHeight, kWidth);
    // The counter runs on between tests, so the check compares with its value from before the
    // window was made.
    const int grabs = headless::DesktopGrabs();
    HWND screen = Popup(0, 0, kWidth, kHeight, WS_VISIBLE, "rec", nullptr, WS_EX_TOPMOST);
    Pump();
    ExpectScreen(Pattern);
    // Exactly one grab: the picture is fetched when a window needs it as its starting pixels, and
    // fetched once.
    EXPECT_EQ(headless::DesktopGrabs(), grabs + 1);
    HDC dc = GetDC(screen);
    // Reads through the window's own device context, which shows that the picture is in the
    // window's pixels and not merely on the screen.
    EXPECT_EQ(gdi::PixelFromColour(GetPixel(dc, 63, 0)), Pattern(63, 0));
    ReleaseDC(screen, dc);
    DestroyWindow(screen);
    // Once it is gone, a window elsewhere still starts with the picture.
    HWND fresh = Popup(30, 20, 10, 10, WS_VISIBLE, "rec");
    Pump();
    EXPECT_EQ(headless::ScreenPixel(35, 25), Pattern(35, 25));
    EXPECT_EQ(headless::ScreenPixel(39, 29), Pattern(39, 29));
    DestroyWindow(fresh);
}

TEST_F(CompositionTest, AWindowOverTheDesktopThatFillsItselfWholeNeverAsksForThePicture) {
    // The display's picture, not yet taken by the layer.
    std::vector<uint32_t> picture(size_t(kWidth) * kHeight, kBlue);
    headless::SetDesktopPicture(picture.data(), kWidth, kHeight, kWidth);
    const int grabs = headless::DesktopGrabs();
    HWND screen = Popup(0, 0, kWidth, kHeight, WS_VISIBLE, "red", nullptr, WS_EX_TOPMOST);
    Pump();
    ExpectScreen([](int, int) { return kRed; });
    // The class brush covers the whole window, so its starting pixels would be overwritten unseen
    // and fetching them must be skipped.
    EXPECT_EQ(headless::DesktopGrabs(), grabs);
    DestroyWindow(screen);
}

TEST_F(CompositionTest, DrawingUnderAComposedWindowShowsWhenItComesOff) {
    BlueDesktop();
    HWND screen = Popup(0, 0, kWidth, kHeight, WS_VISIBLE, "rec", nullptr, WS_EX_TOPMOST);
    Pump();
    Presented();
    Fill(screen, 0, 0, 8, 8, red_);
    user::FlushScreen();
    EXPECT_EQ(Presented(), (std::vector<std::vector<int>>{{0, 0, 8, 8}}));

    HWND owned = Popup(10, 5, 20, 10, WS_VISIBLE, "red", screen);
    Pump();
    Presented();
    // Draws over the whole owner while the popup covers part of it. The popup must stay on top,
    // and the covered green has to be remembered for when it goes.
    Fill(screen, 0, 0, kWidth, kHeight, green_);
    user::FlushScreen();
    ExpectScreen([](int x, int y) { return x >= 10 && x < 30 && y >= 5 && y < 15 ? kRed : kGreen; });

    DestroyWindow(owned);
    Pump();
    // The popup's old area must be green, the latest drawing under it, and not the desktop's blue
    // that was there when the popup appeared.
    ExpectScreen([](int, int) { return kGreen; });
    Presented();
    // And with nothing over it again, a change is presented as drawn.
    Fill(screen, 12, 6, 14, 8, red_);
    user::FlushScreen();
    // The rectangle lies inside the popup's former area, so a stale record of the popup would
    // distort either the rectangle or the pixels.
    EXPECT_EQ(Presented(), (std::vector<std::vector<int>>{{12, 6, 14, 8}}));
    ExpectScreen([](int x, int y) { return x >= 12 && x < 14 && y >= 6 && y < 8 ? kRed : kGreen; });
    DestroyWindow(screen);
}

TEST_F(CompositionTest, AnUncoveredWindowKeepsItsPixelsWithoutASecondErase) {
    BlueDesktop();
    HWND under = Popup(0, 0, 30, 20, WS_VISIBLE, "red");
    // Covers 10,10 to 40,30 and so overlaps the lower window from 10,10 to 30,20. Point 15,15 lies
    // in the overlap; 35,25 lies in this window alone, with desktop beneath.
    HWND over = Popup(10, 10, 30, 20, WS_VISIBLE, "green", nullptr, WS_EX_TOPMOST);
    Pump();
    EXPECT_EQ(headless::ScreenPixel(15, 15), kGreen);
    DestroyWindow(over);
    Pump();
    EXPECT_EQ(headless::ScreenPixel(15, 15), kRed);
    EXPECT_EQ(headless::ScreenPixel(35, 25), kBlue);
    // One erase, from its creation: the uncovered pixels came from what the window had kept, not
    // from painting again.
    EXPECT_EQ(MessagesOf(under, {WM_ERASEBKGND}).size(), 1u);

    // Moved, a window takes its pixels along; the area it left shows the desktop.
    MoveWindow(under, 30, 20, 30, 20, FALSE);
    Pump();
    EXPECT_EQ(headless::ScreenPixel(5, 5), kBlue);
    EXPECT_EQ(headless::ScreenPixel(35, 25), kRed);
    EXPECT_EQ(MessagesOf(under, {WM_ERASEBKGND}).size(), 1u);
}

TEST_F(CompositionTest, TheDesktopDeviceContextDrawsUnderTheComposedWindows) {
    BlueDesktop();
    HWND screen = Popup(0, 0, kWidth, kHeight, WS_VISIBLE, "rec", nullptr, WS_EX_TOPMOST);
    // Made later than the full-screen window but not topmost, so it goes beneath it.
    Popup(0, 0, 20, 20, WS_VISIBLE, "red");
    Pump();
    EXPECT_EQ(headless::ScreenPixel(5, 5), kBlue);  // the full-screen surface stays on top
    ShowWindow(screen, SW_HIDE);
    Fill(nullptr, 0, 0, kWidth, kHeight, green_);
    // With nothing over it, the full-screen surface is gone: the desktop's
    // drawing shows in the next window that starts from what is under it.
    HWND fresh = Popup(30, 20, 10, 10, WS_VISIBLE, "rec");
    Pump();
    EXPECT_EQ(headless::ScreenPixel(35, 25), kGreen);
    // Drawing on the desktop does not touch a window lying over it, so the red popup is still
    // whole.
    EXPECT_EQ(headless::ScreenPixel(5, 5), kRed);
    DestroyWindow(fresh);
}

TEST_F(CompositionTest, TheScreenWritesAsPng) {
    Desktop(Pattern);
    // No Pump follows, so the erase has not run and the window still holds the desktop pixels it
    // started with.
    Popup(3, 2, 4, 4, WS_VISIBLE, "red");
    const char* dir = std::getenv("KELVORA_TEST_TMP");
    std::string path = std::string(dir ? dir : "/tmp") + "/user_screen_test.png";
    std::string cmd = "mkdir -p '" + std::string(dir ? dir : "/tmp") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string error;
    ASSERT_TRUE(headless::WriteScreenPng(path.c_str(), &error)) << error;
    image::Image img;
    ASSERT_TRUE(image::ReadPng(path.c_str(), &img, &error)) << error;
    // The sizes are settled before any pixel is indexed, because the offsets below assume rows of
    // exactly kWidth.
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    EXPECT_EQ(img.pixels[0], Pattern(0, 0));
    // Row 3, column 4 lies inside the popup, which covers columns 3 to 6 and rows 2 to 5.
    EXPECT_EQ(img.pixels[size_t(kWidth) * 3 + 4], Pattern(4, 3));  // not painted yet
    EXPECT_EQ(img.pixels[size_t(kWidth) * 40 + 50], Pattern(50, 40));
    std::remove(path.c_str());
}

// A display that reads parts of its screen: what it shows now differs from
// the desktop picture, and every part read is recorded.
std::vector<std::vector<int>> g_reads;
// Puts y and x the other way round from Pattern and ends in 0x40 instead of 0x80, so the two can
// never be equal. ScreenNow(30, 20) is 0x141E40.
uint32_t ScreenNow(int x, int y) { return uint32_t(y) << 16 | uint32_t(x) << 8 | 0x40; }
// Fills a width by height block with the pixels at x,y on the screen; stride is in pixels of the
// caller's buffer. It is a plain function stored in the backend, which is why the record of reads
// is a global.
bool ReadScreenNow(int x, int y, uint32_t* pixels, int width, int height, int stride) {
    g_reads.push_back({x, y, width, height});
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels[size_t(row) * size_t(stride) + size_t(col)] = ScreenNow(x + col, y + row);
    return true;
}

TEST_F(CompositionTest, WhereTheDisplayReadsPartsAWindowStartsWithWhatTheScreenShowsUnderIt) {
    // Static because Install is given its address, and that must stay valid after the test body
    // returns, when the fixture is torn down.
    static backend::Backend reading;
    // A copy of the headless backend with one entry replaced, so the headless checks go on
    // working.
    reading = *headless::Backend();
    reading.read_screen = ReadScreenNow;
    // The layer is shut down before the backend is exchanged and started again on the new one; the
    // classes used below are then registered afresh.
    user::Shutdown();
    backend::Install(&reading);
    char error[200];
    ASSERT_TRUE(user::Init(error, sizeof error)) << error;
    Register("rec", 0, nullptr, nullptr);
    Register("red", 0, nullptr, red_);
    // Drops any reads made while starting up, so that the record holds just the two windows'.
    g_reads.clear();
    const int grabs = headless::DesktopGrabs();

    // Neither erases what it starts with; the second lies partly over the
    // first, which it shows where they meet.
    HWND first = Popup(30, 20, 10, 10, WS_VISIBLE, "rec");
    Pump();
    EXPECT_EQ(headless::ScreenPixel(30, 20), ScreenNow(30, 20));
    EXPECT_EQ(headless::ScreenPixel(39, 29), ScreenNow(39, 29));
    Fill(first, 0, 0, 10, 10, red_);
    HWND second = Popup(35, 25, 10, 10, WS_VISIBLE, "rec");
    Pump();
    // The windows meet from 35,25 to 40,30. Point 36,26 must show the red just drawn in the first
    // window, whereas the display's own reading would have given a ScreenNow value.
    EXPECT_EQ(headless::ScreenPixel(36, 26), kRed);
    EXPECT_EQ(headless::ScreenPixel(44, 34), ScreenNow(44, 34));
    // Only the windows' own parts were read, and no whole picture taken.
    ASSERT_FALSE(g_reads.empty());
    EXPECT_EQ(g_reads.front(), (std::vector<int>{30, 20, 10, 10}));
    EXPECT_EQ(g_reads.back(), (std::vector<int>{35, 25, 10, 10}));
    // A part may be read more than once, but each read must be exactly one window's rectangle.
    for (const std::vector<int>& read : g_reads)
        EXPECT_TRUE(read == g_reads.front() || read == g_reads.back());
    EXPECT_EQ(headless::DesktopGrabs(), grabs);
    DestroyWindow(second);
    DestroyWindow(first);
    user::Shutdown();
}

}  // namespace
}  // namespace usertest
