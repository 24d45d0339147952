// Text services on small canvases: DrawText's wrapping, line breaks,
// prefixes, alignment and clipping, GetTextMetrics, and the system colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/testing/harness.h"

namespace {

// Ink and the tests compare pixels with these two values exactly, so SetUp has to draw text in
// kInk and Clear has to fill with kPaper.
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// A white colour canvas with the dialogs' font selected, black text on a
// transparent background.
class TextCanvas : public ::testing::Test {
protected:
    static constexpr int kW = 120, kH = 60;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;

    void SetUp() override {
        headless::Install(64, 48);
        dc = CreateCompatibleDC(0);
        // Passing 0 makes the bitmap match the screen. A new memory DC holds a monochrome bitmap,
        // so asking for one compatible with dc would lose the colours.
        bitmap = CreateCompatibleBitmap(0, kW, kH);
        oldBitmap = SelectObject(dc, bitmap);
        font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        ASSERT_NE(font, nullptr);
        oldFont = SelectObject(dc, font);
        Clear();
        // Without this, each glyph's cell would be filled with the background colour as well.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kInk);
    }
    void TearDown() override {
        // The old objects go back first, because GDI does not delete a font or bitmap properly
        // while a DC has it selected.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
        GdiLiveCounts live = GetGdiLiveCounts();
        // The counts are compared with zero, not with an earlier reading, so a test that makes its
        // own font or brush has to delete it.
        EXPECT_EQ(live.brushes, 0);
        EXPECT_EQ(live.fonts, 0);
    }
    void Clear() {
        HBRUSH white = CreateSolidBrush(kPaper);
        RECT all = {0, 0, kW, kH};
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    // GetTextExtent packs the width into the low word and the height into the high word, which
    // LineHeight reads.
    int Width(const char* s) { return LOWORD(GetTextExtent(dc, s, int(std::strlen(s)))); }
    int LineHeight() { return HIWORD(GetTextExtent(dc, "x", 1)); }
    // The box around every inked pixel; empty when none.
    RECT Ink() {
        // Starts inside out, so the first inked pixel sets all four sides. A blank canvas returns
        // {120, 60, 0, 0}, which is why a right side of 0 means no ink.
        RECT r = {kW, kH, 0, 0};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (GetPixel(dc, x, y) == kInk) {
                    r.left = std::min<int16_t>(r.left, x);
                    r.top = std::min<int16_t>(r.top, y);
                    // Right and bottom lie one past the ink, as in any RECT: a single pixel at (5,
                    // 7) gives {5, 7, 6, 8}.
                    r.right = std::max<int16_t>(r.right, x + 1);
                    r.bottom = std::max<int16_t>(r.bottom, y + 1);
                }
        return r;
    }
};

using DrawTextTest = TextCanvas;

// A line count and a widest line describe each result. "\r\n" counts as one break and "\n\n"
// leaves an empty line, so "aa\r\nbb\n\ncc" takes four. With DT_SINGLELINE the newline vanishes
// without width, leaving "aabb". A lone "&" at the end is dropped as well.
TEST_F(DrawTextTest, MeasuringWrapsAtBlanksBreaksAtNewlinesAndDropsPrefixes) {
    const int h = LineHeight();
    // Exactly the width of the first two words, so "aa bb cc" still fits "aa bb" on its first line
    // and moves only "cc" down.
    const int ab = Width("aa bb");
    struct Case {
        const char* text;
        int width;  // of the rectangle given
        UINT format;
        int lines;
        int widest;
    };
    const Case cases[] = {
        {"aa bb cc", ab, DT_WORDBREAK, 2, ab},
        {"aa bb cc", 1000, DT_WORDBREAK, 1, Width("aa bb cc")},
        {"aa bb cc", ab, 0, 1, Width("aa bb cc")},  // no wrapping asked
        {"aa\nbb", 1000, 0, 2, Width("aa")},
        {"aa\r\nbb\n\ncc", 1000, DT_WORDBREAK, 4, Width("aa")},
        {"aa\nbb", 1000, DT_SINGLELINE, 1, Width("aabb")},
        {"&File", 1000, 0, 1, Width("File")},
        {"a&&b", 1000, 0, 1, Width("a&b")},
        {"&File", 1000, DT_NOPREFIX, 1, Width("&File")},
        {"trailing&", 1000, 0, 1, Width("trailing")},
        // A word wider than the rectangle stands alone and is not split.
        {"a wordthatistoolong b", Width("a wor"), DT_WORDBREAK, 3, Width("wordthatistoolong")},
    };
    for (const Case& c : cases) {
        // The rectangle starts away from the origin and with no height, so the checks show that
        // left stays at 5, bottom grows from 7, and right moves inwards or outwards to fit the
        // text.
        RECT r = {5, 7, int16_t(5 + c.width), 7};
        int height = DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.lines * h) << c.text;
        EXPECT_EQ(r.bottom - r.top, c.lines * h) << c.text;
        EXPECT_EQ(r.left, 5) << c.text;
        EXPECT_EQ(r.right - r.left, c.widest) << c.text;
        // The canvas is not cleared between cases, so ink left by any measurement would show up
        // here.
        EXPECT_EQ(Ink().right, 0) << "measuring drew: " << c.text;
    }
}

TEST_F(DrawTextTest, AMnemonicIsUnderlinedJustBelowTheBaseline) {
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    RECT r = {0, 0, kW, kH};
    DrawText(dc, "n&n", -1, &r, DT_LEFT);
    // The letter n has nothing below the baseline, so ink in this row can only be the underline.
    const int row = tm.tmAscent + 1;
    const int n = Width("n");
    // Under the second n, and only there.
    for (int x = 0; x < 2 * n + 2; ++x)
        EXPECT_EQ(GetPixel(dc, x, row), x >= n && x < 2 * n ? kInk : kPaper) << x;
    Clear();
    // Now the ampersand is drawn as a character and the row must stay blank across the whole
    // canvas.
    DrawText(dc, "n&n", -1, &r, DT_LEFT | DT_NOPREFIX);
    for (int x = 0; x < kW; ++x) EXPECT_EQ(GetPixel(dc, x, row), kPaper) << x;
}

TEST_F(DrawTextTest, LinesAlignAndAreClippedToTheRectangle) {
    const int h = LineHeight();
    // The rectangle runs from column 10 to 110, so right-aligned ink should end close to 110 and
    // centred ink should have its middle near 60.
    RECT r = {10, 5, 110, int16_t(5 + 2 * h)};
    DrawText(dc, "ll", -1, &r, DT_RIGHT);
    RECT ink = Ink();
    EXPECT_LE(ink.right, 110);
    EXPECT_GE(ink.right, 110 - 2);
    Clear();
    DrawText(dc, "ll", -1, &r, DT_CENTER);
    ink = Ink();
    int centre = (ink.left + ink.right) / 2;
    EXPECT_NEAR(centre, 60, 2);
    Clear();
    // Vertically centred: the ink sits in the middle of a tall rectangle.
    RECT tall = {0, 0, kW, kH};
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawText(dc, "H", -1, &tall, DT_SINGLELINE | DT_VCENTER);
    ink = Ink();
    // Half a line of tolerance is allowed because the H fills just the part of its line above the
    // baseline.
    EXPECT_NEAR((ink.top + ink.bottom) / 2, kH / 2, h / 2);
    Clear();
    // Clipped: a long line does not leave its rectangle.
    RECT narrow = {0, 0, 20, int16_t(h)};
    DrawText(dc, "WWWWWWWWWW", -1, &narrow, DT_LEFT);
    ink = Ink();
    EXPECT_LE(ink.right, 20);
    Clear();
    // The same text without clipping passes column 20, which proves that the check above had
    // something to cut off.
    DrawText(dc, "WWWWWWWWWW", -1, &narrow, DT_LEFT | DT_NOCLIP);
    EXPECT_GT(Ink().right, 20);
}

TEST_F(DrawTextTest, WrappedLinesStackDownwards) {
    const int h = LineHeight();
    // One pixel wider than two words, so the third has to wrap and the text takes two lines.
    RECT r = {0, 0, int16_t(Width("mm mm") + 1), kH};
    int height = DrawText(dc, "mm mm mm", -1, &r, DT_WORDBREAK);
    EXPECT_EQ(height, 2 * h);
    RECT ink = Ink();
    EXPECT_GE(ink.top, 0);
    EXPECT_GT(ink.bottom, h);  // the second line drew
    EXPECT_LE(ink.bottom, 2 * h);
    EXPECT_LE(ink.right, Width("mm mm"));
}

TEST_F(DrawTextTest, TextMetricsDescribeTheSelectedFont) {
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, LineHeight());
    EXPECT_EQ(tm.tmAveCharWidth, Width("x"));
    EXPECT_GE(tm.tmMaxCharWidth, Width("W"));
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // A negative font height asks for the character height without internal leading, so what
    // exceeds the 11 requested is the leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
    HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, bold);
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // The fixture's font returns to the DC before the bold one is deleted, and TearDown then finds
    // no font left over.
    SelectObject(dc, font);
    DeleteObject(bold);
    EXPECT_FALSE(GetTextMetrics(nullptr, &tm));
}

TEST(SysColorTest, TheClassicLightGreyScheme) {
    struct Case {
        int index;
        COLORREF colour;
    };
    // The last two indices lie outside the range of system colours, one below and one above, and
    // must answer black.
    const Case cases[] = {
        {COLOR_BTNFACE, RGB(192, 192, 192)},     {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},     {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},         {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},    {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
        {-1, RGB(0, 0, 0)},                       {999, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
}

}  // namespace
