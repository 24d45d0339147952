// Shapes: the ellipse's rules over a table of sizes, exact small pictures,
// null pens and brushes, Rectangle, FillRect, the monochrome colour rule and
// single pixels.
#include "gdi_test_support.h"

#include <algorithm>

// Draws GDI shapes on small canvases in a few flat colours and reads the pixels back, mostly as
// text pictures that can be compared whole. Ellipse tests go through DrawEllipse, which makes its
// own canvas, pen and brush, draws, and turns the rectangle into one line of text per row. The
// other shapes are drawn directly in their tests. Pens and brushes that were selected are swapped
// out for the old objects before they are deleted, and new code here should keep that order.
class ShapesTest : public GdiTest {
protected:
    // Draws the ellipse of a w x h rectangle at (x, y) in a blue canvas with
    // a red pen and a green brush; the picture of the rectangle as text
    // ('o' outline, '#' fill, '.' untouched) and whether anything outside
    // the rectangle changed.
    std::string DrawEllipse(int w, int h, int x, int y, bool* spilled = nullptr,
                            HGDIOBJ pen = nullptr, HGDIOBJ brush = nullptr) {
        // The canvas leaves x columns on the left, y rows on top and 3 on the other sides, so that
        // drawing outside the rectangle lands on pixels that can be checked.
        Canvas c(w + x + 3, h + y + 3);
        c.Fill(kBlue);
        HPEN red = CreatePen(PS_SOLID, 1, kRed);
        HBRUSH green = CreateSolidBrush(kGreen);
        // A null argument means the default red pen, so a test that wants no outline has to pass
        // the stock NULL_PEN.
        HGDIOBJ oldPen = SelectObject(c.dc, pen ? pen : red);
        HGDIOBJ oldBrush = SelectObject(c.dc, brush ? brush : green);
        EXPECT_TRUE(Ellipse(c.dc, x, y, x + w, y + h));
        SelectObject(c.dc, oldPen);
        SelectObject(c.dc, oldBrush);
        DeleteObject(red);
        DeleteObject(green);
        std::string out;
        bool outside = false;
        for (int py = 0; py < c.height; ++py)
            for (int px = 0; px < c.width; ++px) {
                COLORREF v = c.At(px, py);
                // Right and bottom are exclusive, as in GDI: x = 2 and w = 3 cover columns 2 to 4.
                bool in = px >= x && px < x + w && py >= y && py < y + h;
                if (!in) {
                    outside |= v != kBlue;
                    continue;
                }
                out += v == kRed ? 'o' : v == kGreen ? '#' : v == kBlue ? '.' : '?';
                // The line break makes each row w + 1 characters long, and the tests that index
                // into the text count on that.
                if (px == x + w - 1) out += '\n';
            }
        if (spilled) *spilled = outside;
        return out;
    }
};

// Sizes 1..20 x 1..20, the three ball sizes, every ring size, and a few
// very flat and very thin ones.
TEST_F(ShapesTest, EllipseRulesHoldForEverySize) {
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 20; ++w)
        for (int h = 1; h <= 20; ++h) sizes.push_back({w, h});
    for (int r = 1; r <= 75; ++r) sizes.push_back({2 * r, 2 * r});
    for (int s : {50, 100, 150}) sizes.push_back({s, s});
    for (auto [w, h] : {std::pair{150, 2}, {2, 150}, {149, 3}, {60, 1}, {1, 60}, {99, 37}})
        sizes.push_back({w, h});

    for (const auto& size : sizes) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        // Starts as true so that the check below passes only if DrawEllipse really stored its
        // result.
        bool spilled = true;
        std::string picture = DrawEllipse(w, h, 2, 3, &spilled);
        EXPECT_FALSE(spilled) << "wrote outside its rectangle";
        EXPECT_EQ(picture.find('?'), std::string::npos) << picture;
        auto at = [&](int x, int y) { return picture[size_t(y) * (w + 1) + x]; };
        // Positions outside the rectangle count as not inside, which makes shape pixels on its
        // border edge pixels without a special case.
        auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && at(x, y) != '.';
        };
        bool mirrored = true, outlineExact = true, spans = true;
        for (int y = 0; y < h; ++y) {
            int runs = 0;
            for (int x = 0; x < w; ++x) {
                mirrored &= inside(x, y) == inside(w - 1 - x, y);
                mirrored &= inside(x, y) == inside(x, h - 1 - y);
                // A run starts where a pixel is inside and its left neighbour is not, so a hole in
                // a row would give 2 runs and an empty row 0.
                if (inside(x, y) && !inside(x - 1, y)) ++runs;
                if (inside(x, y)) {
                    // Only the four direct neighbours count. In the 5 x 5 ellipse the pixel (1, 1)
                    // touches the empty corner diagonally only, so it is fill and not outline.
                    bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                !inside(x, y + 1);
                    outlineExact &= (at(x, y) == 'o') == edge;
                }
            }
            spans &= runs == 1;  // every row is one span, never empty
        }
        EXPECT_TRUE(mirrored) << picture;
        EXPECT_TRUE(outlineExact) << picture;
        EXPECT_TRUE(spans) << picture;
        // The outline reaches each side at its middle.
        for (int x : {(w - 1) / 2, w / 2}) {
            // An even width has two middle columns, 2 and 3 for w = 6; an odd one gives the same
            // column twice, 2 for w = 5.
            EXPECT_TRUE(inside(x, 0)) << picture;
            EXPECT_TRUE(inside(x, h - 1)) << picture;
        }
        for (int y : {(h - 1) / 2, h / 2}) {
            EXPECT_TRUE(inside(0, y)) << picture;
            EXPECT_TRUE(inside(w - 1, y)) << picture;
        }
        // The same wherever it is drawn.
        EXPECT_EQ(DrawEllipse(w, h, 7, 0), picture);
    }
}

TEST_F(ShapesTest, SmallEllipsesExactly) {
    EXPECT_EQ(DrawEllipse(1, 1, 1, 1), "o\n");
    EXPECT_EQ(DrawEllipse(2, 2, 1, 1), "oo\noo\n");
    // The corners' centres of a 3 x 3 lie inside its circle.
    EXPECT_EQ(DrawEllipse(3, 3, 1, 1), "ooo\no#o\nooo\n");
    // A pixel belongs to the shape when its centre lies in the ellipse. The corner is 2 off in
    // both directions, 4 + 4 = 8 against 2.5 squared = 6.25, so it is out; its neighbour has 1 + 4
    // = 5 and is in.
    EXPECT_EQ(DrawEllipse(5, 5, 1, 1), ".ooo.\no###o\no###o\no###o\n.ooo.\n");
    EXPECT_EQ(DrawEllipse(6, 3, 1, 1), ".oooo.\no####o\n.oooo.\n");
    EXPECT_EQ(DrawEllipse(8, 8, 1, 1),
              "..oooo..\n"
              ".o####o.\n"
              "o######o\n"
              "o######o\n"
              "o######o\n"
              "o######o\n"
              ".o####o.\n"
              "..oooo..\n");
    // The second pixel of the middle rows is outline too, because the pixel above or below it is
    // empty.
    EXPECT_EQ(DrawEllipse(10, 4, 1, 1),
              "..oooooo..\n"
              "oo######oo\n"
              "oo######oo\n"
              "..oooooo..\n");
    // Too flat for any centre of the middle rows to reach the sides: the
    // middle rows are drawn whole.
    EXPECT_EQ(DrawEllipse(12, 2, 1, 1), "oooooooooooo\noooooooooooo\n");
}

TEST_F(ShapesTest, EllipseAcrossTheEdgeIsTheSamePictureClipped) {
    std::string whole = DrawEllipse(9, 7, 2, 2);
    Canvas c(6, 5);
    c.Fill(kBlue);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH green = CreateSolidBrush(kGreen);
    HGDIOBJ oldPen = SelectObject(c.dc, red), oldBrush = SelectObject(c.dc, green);
    // Of the 9 x 7 rectangle only columns 0 to 4 and rows 0 to 3 fall on the canvas, so column 5
    // and row 4 have to stay blue.
    Ellipse(c.dc, -4, -3, 5, 4);
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(red);
    DeleteObject(green);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Rows of the text are 9 + 1 characters long. Canvas pixel (0, 0) is index 3 * 10 + 4
            // = 34, the centre of the ellipse.
            char want = whole[size_t(y + 3) * 10 + (x + 4)];
            COLORREF v = c.At(x, y);
            char got = v == kRed ? 'o' : v == kGreen ? '#' : v == kBlue ? '.' : '?';
            EXPECT_EQ(got, want) << x << "," << y;
        }
    for (int y = 0; y < 5; ++y) EXPECT_EQ(c.At(5, y), kBlue);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.At(x, 4), kBlue);
}

TEST_F(ShapesTest, NullPenAndNullBrushLeaveTheirPixels) {
    std::string both = DrawEllipse(7, 5, 1, 1);
    std::string noPen = DrawEllipse(7, 5, 1, 1, nullptr, GetStockObject(NULL_PEN));
    std::string noBrush = DrawEllipse(7, 5, 1, 1, nullptr, nullptr, GetStockObject(NULL_BRUSH));
    std::string neither = DrawEllipse(7, 5, 1, 1, nullptr, GetStockObject(NULL_PEN),
                                      GetStockObject(NULL_BRUSH));
    // The expected pictures come from the full one: leaving out the pen or the brush must not move
    // or widen the other part.
    std::string wantNoPen = both, wantNoBrush = both;
    std::replace(wantNoPen.begin(), wantNoPen.end(), 'o', '.');
    std::replace(wantNoBrush.begin(), wantNoBrush.end(), '#', '.');
    EXPECT_EQ(noPen, wantNoPen);
    EXPECT_EQ(noBrush, wantNoBrush);
    EXPECT_EQ(neither, ".......\n.......\n.......\n.......\n.......\n");
    // With no width no pixel is in the rectangle, so the text is empty; the helper still expects
    // Ellipse to return true.
    EXPECT_EQ(DrawEllipse(0, 5, 1, 1), "");
}

TEST_F(ShapesTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    Canvas c(7, 6);
    c.Fill(kBlue);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH green = CreateSolidBrush(kGreen);
    HGDIOBJ oldPen = SelectObject(c.dc, red), oldBrush = SelectObject(c.dc, green);
    // Right and bottom are exclusive, so this covers columns 1 to 5 and rows 1 to 4.
    EXPECT_TRUE(Rectangle(c.dc, 1, 1, 6, 5));
    EXPECT_TRUE(Rectangle(c.dc, 3, 3, 3, 9));  // no width: nothing
    const auto legend = {std::pair{kRed, 'o'}, {kGreen, '#'}, {kBlue, '.'}};
    EXPECT_EQ(c.Picture(legend), ".......\n.ooooo.\n.o###o.\n.o###o.\n.ooooo.\n.......\n");
    // The returned red pen and green brush are ignored on purpose: oldPen and oldBrush still hold
    // the canvas's first objects, which go back at the end.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    // Covers columns 0 to 3 and rows 0 to 2. Its border keeps what was there, so only (1, 1) and
    // (2, 1) turn white and the red at (3, 1) stays.
    Rectangle(c.dc, 0, 0, 4, 3);
    // With no pen only the inside is filled.
    EXPECT_EQ(c.Picture({{kRed, 'o'}, {kGreen, '#'}, {kBlue, '.'}, {kWhite, 'w'}}),
              ".......\n.wwooo.\n.o###o.\n.o###o.\n.ooooo.\n.......\n");
    SelectObject(c.dc, oldPen);
    SelectObject(c.dc, oldBrush);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(ShapesTest, FillRectUsesTheBrushOnlyAndIsClipped) {
    Canvas c(6, 5);
    c.Fill(kBlue);
    // The selected pen differs from both brush and background, so an outline drawn by FillRect
    // would show.
    HPEN pen = CreatePen(PS_SOLID, 1, kGreen);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    HBRUSH red = CreateSolidBrush(kRed);
    // Reaches over the left and bottom edges; only columns 0 and 1 of rows 3 and 4 are on the
    // canvas.
    RECT r = {-2, 3, 2, 9};
    EXPECT_TRUE(FillRect(c.dc, &r, red));
    RECT inside = {3, 0, 5, 2};
    EXPECT_TRUE(FillRect(c.dc, &inside, red));
    RECT empty = {4, 4, 4, 5};
    EXPECT_TRUE(FillRect(c.dc, &empty, red));
    // This rectangle is already red, and the null brush has to leave it so while the call still
    // succeeds.
    EXPECT_TRUE(FillRect(c.dc, &inside, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
    EXPECT_EQ(c.Picture({{kRed, '#'}, {kBlue, '.'}}), "...##.\n...##.\n......\n##....\n##....\n");
    SelectObject(c.dc, oldPen);
    DeleteObject(pen);
    DeleteObject(red);
}

TEST_F(ShapesTest, ColoursBecomeMonochromeByLuminance) {
    // The two greys fix the threshold between 127 and 128. Yellow adds the red and green shares,
    // 30% + 59% = 89%, and becomes white although red alone is black.
    const struct {
        COLORREF colour;
        COLORREF mono;
    } cases[] = {{kWhite, kWhite},
                 {kBlack, kBlack},
                 {RGB(128, 128, 128), kWhite},
                 {RGB(127, 127, 127), kBlack},
                 {kGreen, kWhite},  // 59% of 255
                 {kRed, kBlack},    // 30%
                 {kBlue, kBlack},   // 11%
                 {RGB(255, 255, 0), kWhite}};
    Canvas c(2, 1, true);
    for (const auto& t : cases) {
        HBRUSH b = CreateSolidBrush(t.colour);
        RECT r = {0, 0, 1, 1};
        FillRect(c.dc, &r, b);
        // The brush was handed to FillRect and never selected, so it can go before the pixel is
        // read.
        DeleteObject(b);
        EXPECT_EQ(c.At(0, 0), t.mono) << std::hex << t.colour;
        // SetPixel returns the colour the target really holds, not the one asked for. Pixel 1 is
        // used so that this result is separate from the brush's in pixel 0.
        EXPECT_EQ(SetPixel(c.dc, 1, 0, t.colour), t.mono) << std::hex << t.colour;
        EXPECT_EQ(c.At(1, 0), t.mono) << std::hex << t.colour;
    }
}

TEST_F(ShapesTest, PixelsOutsideAreInvalid) {
    Canvas c(3, 2);
    // (2, 1) is the last valid pixel of the 3 x 2 canvas; the loop below then steps just past each
    // of the four sides.
    EXPECT_EQ(SetPixel(c.dc, 2, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 2, 1), RGB(1, 2, 3));
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        EXPECT_EQ(GetPixel(c.dc, x, y), CLR_INVALID) << x << "," << y;
        EXPECT_EQ(SetPixel(c.dc, x, y, kRed), CLR_INVALID) << x << "," << y;
    }
}
