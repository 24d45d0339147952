// What the layer draws at the display's resolution: lengths of a 96-dpi
// screen rounded to whole pixels (never under one), pictures (check and
// radio boxes, icons) grown by a whole factor pixel for pixel; and the
// stop sign of the message boxes.
#include "platform/backend/headless/headless.h"
#include "platform/common/module.h"
#include "platform/user/controls/controls.h"
#include "tests/user/controls_test_support.h"

namespace ctltest {
namespace {

class DisplayScaleTest : public ControlsTest {
protected:
    void TearDown() override {
        headless::SetDisplayDpi(0);
        ControlsTest::TearDown();
    }

    // The smallest rectangle holding every pixel of the colour in the
    // control's client area; empty when there is none.
    static RECT Extent(HWND w, COLORREF colour) {
        RECT all = ClientOf(w);
        RECT found = {32767, 32767, -1, -1};
        for (int y = all.top; y < all.bottom; ++y)
            for (int x = all.left; x < all.right; ++x)
                if (PixelOf(w, x, y) == colour) {
                    found.left = int16_t(std::min(int(found.left), x));
                    found.top = int16_t(std::min(int(found.top), y));
                    found.right = int16_t(std::max(int(found.right), x + 1));
                    found.bottom = int16_t(std::max(int(found.bottom), y + 1));
                }
        if (found.right < 0) return RECT{0, 0, 0, 0};
        return found;
    }
    static int Width(const RECT& r) { return r.right - r.left; }
    static int Height(const RECT& r) { return r.bottom - r.top; }
};

TEST_F(DisplayScaleTest, TheSystemMetricsGrowWithTheResolution) {
    struct Case {
        int dpi;
        int picture, edge, caption, frame, scroll, icon;
    };
    // 144 dpi: lengths half again, rounded; pictures stay at the whole
    // factor below, 1.
    const Case cases[] = {
        {96, 1, 1, 20, 4, 17, 32},
        {120, 1, 1, 25, 5, 21, 32},
        {144, 1, 2, 30, 6, 26, 32},
        {192, 2, 2, 40, 8, 34, 64},
        {288, 3, 3, 60, 12, 51, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        headless::SetDisplayDpi(c.dpi);
        EXPECT_EQ(user::detail::PictureScale(), c.picture);
        EXPECT_EQ(user::detail::Scaled(1), c.edge);
        EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), c.edge);
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption);
        EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), c.frame);
        EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), c.scroll);
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon);
        EXPECT_EQ(GetSystemMetrics(SM_CYICON), c.icon);
    }
    // A low resolution never takes an edge away.
    headless::SetDisplayDpi(40);
    EXPECT_EQ(user::detail::Scaled(1), 1);
    EXPECT_EQ(user::detail::PictureScale(), 1);
    EXPECT_EQ(user::detail::Scaled(0), 0);
}

TEST_F(DisplayScaleTest, CheckAndRadioBoxesAreTwiceAsBigAt192Dpi) {
    struct Case {
        DWORD style;
        COLORREF ink;  // the box's outline
    };
    const Case kinds[] = {{BS_AUTOCHECKBOX, kBlack}, {BS_AUTORADIOBUTTON, kBlack}};
    for (const Case& kind : kinds) {
        SCOPED_TRACE(kind.style);
        RECT at[2];
        for (int i = 0; i < 2; ++i) {
            headless::SetDisplayDpi(i ? 192 : 96);
            // No label: the box is all that is black.
            HWND b = Make("BUTTON", "", kind.style, 10, 10, 120, 40);
            SendMessage(b, BM_SETCHECK, BST_CHECKED, 0);
            Pump();
            at[i] = Extent(b, kind.ink);
            DestroyWindow(b);
            Pump();
        }
        EXPECT_EQ(Width(at[0]), 12);
        EXPECT_EQ(Height(at[0]), 12);
        EXPECT_EQ(Width(at[1]), 2 * Width(at[0]));
        EXPECT_EQ(Height(at[1]), 2 * Height(at[0]));
    }
}

// The icon control's picture at 192 dpi is the 96-dpi one with every pixel
// doubled: twice the size, and nothing smoothed.
TEST_F(DisplayScaleTest, IconsAreDoubledPixelForPixelAt192Dpi) {
    ModuleIcon module;
    const char* const icons[] = {"#100", nullptr};  // nullptr: the stop sign
    for (const char* name : icons) {
        SCOPED_TRACE(name ? name : "stop");
        COLORREF small[32][32];
        RECT size[2];
        for (int i = 0; i < 2; ++i) {
            headless::SetDisplayDpi(i ? 192 : 96);
            HWND s = Make("STATIC", name ? name : "", SS_ICON, 7, 9, 0, 0, -1);
            if (!name) SendMessage(s, STM_SETICON, WPARAM(LoadIcon(nullptr, IDI_HAND)), 0);
            Pump();
            GetWindowRect(s, &size[i]);
            const int k = i + 1;
            for (int y = 0; y < 32 * k; ++y)
                for (int x = 0; x < 32 * k; ++x) {
                    if (i == 0) {
                        small[y][x] = PixelOf(s, x, y);
                    } else if (PixelOf(s, x, y) != small[y / 2][x / 2]) {
                        ADD_FAILURE() << "differs at " << x << "," << y;
                        y = x = 64;
                    }
                }
            DestroyWindow(s);
            Pump();
        }
        EXPECT_EQ(Width(size[0]), 32);
        EXPECT_EQ(Height(size[0]), 32);
        EXPECT_EQ(Width(size[1]), 64);
        EXPECT_EQ(Height(size[1]), 64);
    }
}

TEST_F(DisplayScaleTest, TheStopIconIsARedOctagonThatSaysStop) {
    uint32_t px[32 * 32];
    ASSERT_TRUE(user::detail::IconPixels(LoadIcon(nullptr, IDI_HAND), px));
    auto at = [&](int x, int y) { return px[y * 32 + x]; };
    const uint32_t black = 0xFF000000u, red = 0xFFFF0000u, white = 0xFFFFFFFFu;
    // Flat sides: the outline runs straight along the top and the left,
    // well past where a disc would have curved away; the corners are cut.
    for (int i = 10; i <= 21; ++i) {
        EXPECT_EQ(at(i, 0), black) << i;
        EXPECT_EQ(at(0, i), black) << i;
    }
    EXPECT_EQ(at(3, 3) >> 24, 0u);
    EXPECT_EQ(at(28, 28) >> 24, 0u);
    EXPECT_EQ(at(16, 4), red);
    // The letters: the bar and stem of the T, the O's hollow, red around.
    for (int x = 11; x <= 15; ++x) EXPECT_EQ(at(x, 13), white) << x;
    for (int y = 13; y <= 19; ++y) EXPECT_EQ(at(13, y), white) << y;
    EXPECT_EQ(at(19, 16), red) << "inside the O";
    EXPECT_EQ(at(16, 16), red) << "no cross through the middle";
    EXPECT_EQ(at(16, 11), red);
    EXPECT_EQ(at(16, 21), red);
}

}  // namespace
}  // namespace ctltest
