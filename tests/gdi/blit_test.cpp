// BitBlt: each raster operation, both colour/monochrome conversions, the
// clipping, black outside the source, overlapping copies, surface DCs and
// the transparent-sprite sequence, pixel for pixel.
#include "gdi_test_support.h"

namespace {

uint32_t Px(COLORREF c) { return gdi::PixelFromColour(c); }
COLORREF Col(uint32_t p) { return gdi::ColourFromPixel(p); }

// A destination with a different, asymmetric pattern in every pixel.
void DrawPattern(Canvas& c) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            SetPixel(c.dc, x, y, RGB(40 * x + 15, 200 - 30 * y, (x * 7 + y * 13) * 5));
}

}  // namespace

class BlitTest : public GdiTest {};

TEST_F(BlitTest, ColourRopsArePixelwiseOperations) {
    const struct {
        DWORD rop;
        uint32_t (*op)(uint32_t d, uint32_t s);
    } cases[] = {
        {SRCCOPY, [](uint32_t, uint32_t s) { return s; }},
        {SRCAND, [](uint32_t d, uint32_t s) { return d & s; }},
        {SRCPAINT, [](uint32_t d, uint32_t s) { return d | s; }},
    };
    for (const auto& c : cases) {
        Canvas src(6, 5), dst(6, 5);
        src.DrawF(kRed, kBlue);
        SetPixel(src.dc, 5, 4, RGB(0x12, 0x34, 0x56));
        DrawPattern(dst);
        std::vector<COLORREF> before = dst.All();
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 6, 5, src.dc, 0, 0, c.rop));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(dst.At(x, y), Col(c.op(Px(before[y * 6 + x]), Px(src.At(x, y)))))
                    << std::hex << c.rop << std::dec << " at " << x << "," << y;
    }
}

TEST_F(BlitTest, MonochromeRopsAreBitwise) {
    Canvas src(6, 5, true), dst(6, 5, true);
    src.DrawF(kWhite, kBlack);
    // The destination: its left half 1.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) SetPixel(dst.dc, x, y, kWhite);
    Canvas copy(6, 5, true), both(6, 5, true), either(6, 5, true);
    for (Canvas* c : {&both, &either}) BitBlt(c->dc, 0, 0, 6, 5, dst.dc, 0, 0, SRCCOPY);
    BitBlt(copy.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCCOPY);
    BitBlt(both.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCAND);
    BitBlt(either.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(copy.Picture({{kWhite, '#'}, {kBlack, '.'}}),
              "#####.\n#.....\n####..\n#.....\n#.....\n");
    EXPECT_EQ(both.Picture({{kWhite, '#'}, {kBlack, '.'}}),
              "###...\n#.....\n###...\n#.....\n#.....\n");
    EXPECT_EQ(either.Picture({{kWhite, '#'}, {kBlack, '.'}}),
              "#####.\n###...\n####..\n###...\n###...\n");
}

TEST_F(BlitTest, ColourToMonochromeIsOneWhereTheSourceMatchesItsBackground) {
    Canvas src(6, 5), dst(6, 5, true);
    src.DrawF(kRed, kBlue);
    SetPixel(src.dc, 5, 4, RGB(255, 0, 1));  // near the key is not the key
    SetBkColor(src.dc, kRed);
    // The destination's own colours play no part.
    SetBkColor(dst.dc, kBlue);
    SetTextColor(dst.dc, kRed);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Picture({{kWhite, '#'}, {kBlack, '.'}}),
              "#####.\n#.....\n####..\n#.....\n#.....\n");
    SetBkColor(src.dc, kBlue);
    BitBlt(dst.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Picture({{kWhite, '#'}, {kBlack, '.'}}),
              ".....#\n.#####\n....##\n.#####\n.####.\n");
}

TEST_F(BlitTest, MonochromeToColourTakesTheDestinationsColours) {
    Canvas src(6, 5, true), dst(6, 5);
    src.DrawF(kWhite, kBlack);
    SetBkColor(src.dc, kGreen);  // the source's colours play no part
    SetTextColor(src.dc, kGreen);
    SetBkColor(dst.dc, kRed);    // 1
    SetTextColor(dst.dc, kBlue); // 0
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Picture({{kRed, '#'}, {kBlue, '.'}}),
              "#####.\n#.....\n####..\n#.....\n#.....\n");

    // SRCAND and SRCPAINT combine the converted pixel with the destination.
    Canvas anded(6, 5), ored(6, 5);
    for (Canvas* c : {&anded, &ored}) {
        c->Fill(RGB(0x30, 0xF0, 0x0F));
        SetBkColor(c->dc, RGB(0xFF, 0x0F, 0xF0));
        SetTextColor(c->dc, RGB(0x01, 0x02, 0x04));
    }
    BitBlt(anded.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCAND);
    BitBlt(ored.dc, 0, 0, 6, 5, src.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(anded.Picture({{RGB(0x30, 0x00, 0x00), '#'}, {RGB(0x00, 0x00, 0x04), '.'}}),
              "#####.\n#.....\n####..\n#.....\n#.....\n");
    EXPECT_EQ(ored.Picture({{RGB(0xFF, 0xFF, 0xFF), '#'}, {RGB(0x31, 0xF2, 0x0F), '.'}}),
              "#####.\n#.....\n####..\n#.....\n#.....\n");
}

// The F blitted to each place around and across a 6 x 5 destination: only
// the part inside is written; everything else keeps its pixel.
TEST_F(BlitTest, OnlyThePartInsideTheDestinationIsWritten) {
    const struct {
        int x, y;
    } places[] = {{0, 0}, {-2, 0}, {3, 0}, {0, -2}, {0, 3}, {-3, -2}, {4, 3},
                  {6, 0}, {-6, 0}, {0, 5}, {0, -5}, {100, 100}, {-100, 2}};
    for (const auto& p : places) {
        Canvas src(6, 5), dst(6, 5);
        src.DrawF(kRed, kBlue);
        DrawPattern(dst);
        std::vector<COLORREF> before = dst.All();
        ASSERT_TRUE(BitBlt(dst.dc, p.x, p.y, 6, 5, src.dc, 0, 0, SRCCOPY));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                int sx = x - p.x, sy = y - p.y;
                bool inside = sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                EXPECT_EQ(dst.At(x, y), inside ? src.At(sx, sy) : before[y * 6 + x])
                    << "place " << p.x << "," << p.y << " pixel " << x << "," << y;
            }
    }
}

TEST_F(BlitTest, SourceOutsideItsBitmapReadsBlack) {
    Canvas src(6, 5), dst(8, 7);
    src.DrawF(kRed, kBlue);
    dst.Fill(kGreen);
    // Reads a window one pixel up-left of the source, one pixel too large
    // on every side.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 7, src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.Picture({{kRed, '#'}, {kBlue, '.'}, {kBlack, 'k'}}),
              "kkkkkkkk\n"
              "k#####.k\n"
              "k#.....k\n"
              "k####..k\n"
              "k#.....k\n"
              "k#.....k\n"
              "kkkkkkkk\n");

    // Through the conversions the black outside converts like any pixel:
    // to 1 when black is the source's background, to the text colour from
    // a monochrome 0.
    Canvas mask(8, 7, true);
    SetBkColor(src.dc, kBlack);
    BitBlt(mask.dc, 0, 0, 8, 7, src.dc, -1, -1, SRCCOPY);
    EXPECT_EQ(mask.Picture({{kWhite, '1'}, {kBlack, '0'}}),
              "11111111\n10000001\n10000001\n10000001\n10000001\n10000001\n11111111\n");
    Canvas colour(3, 1);
    SetTextColor(colour.dc, kBlue);
    BitBlt(colour.dc, 0, 0, 3, 1, mask.dc, 6, 6, SRCCOPY);  // 1 1 outside
    EXPECT_EQ(colour.Picture({{kWhite, 'W'}, {kBlue, 'B'}}), "WWB\n");
}

TEST_F(BlitTest, TransparentSpriteSequence) {
    // The image: a red-on-blue F on the colour key, black; the screen a
    // pattern.  The result: the screen where the image is black, the image
    // elsewhere.
    Canvas image(8, 7), mask(8, 7, true), screen(8, 7);
    image.Fill(kBlack);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(image.dc, x + 1, y + 1, kF[y][x] == '#' ? kRed : kBlue);
    SetPixel(image.dc, 2, 3, kBlack);  // a hole in the sprite shows the screen
    DrawPattern(screen);
    std::vector<COLORREF> under = screen.All();

    SetBkColor(image.dc, kBlack);
    ASSERT_TRUE(BitBlt(mask.dc, 0, 0, 8, 7, image.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(screen.dc, 0, 0, 8, 7, mask.dc, 0, 0, SRCAND));
    ASSERT_TRUE(BitBlt(screen.dc, 0, 0, 8, 7, image.dc, 0, 0, SRCPAINT));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF want = image.At(x, y) == kBlack ? under[y * 8 + x] : image.At(x, y);
            EXPECT_EQ(screen.At(x, y), want) << x << "," << y;
        }
}

TEST_F(BlitTest, OverlappingCopiesWithinOneBitmapBehaveLikeMemmove) {
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, -1}, {2, 0}, {-2, 0}, {0, 1}, {0, -1}}) {
        for (bool mono : {false, true}) {
            Canvas c(6, 5, mono), expect(6, 5, mono);
            if (mono)
                c.DrawF(kWhite, kBlack);
            else
                DrawPattern(c);
            BitBlt(expect.dc, 0, 0, 6, 5, c.dc, 0, 0, SRCCOPY);
            BitBlt(expect.dc, dx, dy, 6, 5, c.dc, 0, 0, SRCCOPY);  // from an untouched copy
            ASSERT_TRUE(BitBlt(c.dc, dx, dy, 6, 5, c.dc, 0, 0, SRCCOPY));
            EXPECT_EQ(c.All(), expect.All()) << dx << "," << dy << (mono ? " mono" : "");
        }
    }
}

TEST_F(BlitTest, SurfaceDcDrawsThroughItsOriginInsideItsClip) {
    HBITMAP target = gdi::CreateColourBitmap(10, 8);
    RECT clip = {3, 2, 8, 6};  // target coordinates
    HDC surface = gdi::CreateSurfaceDC(target, 2, 1, clip);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(GetBkColor(surface), kWhite);
    EXPECT_EQ(GetTextColor(surface), kBlack);
    EXPECT_EQ(GetBkMode(surface), OPAQUE);

    gdi::Pixels px;
    ASSERT_TRUE(gdi::BitmapPixels(target, &px));
    for (int i = 0; i < px.height * px.stride; ++i) px.data[i] = Px(kGreen);
    // The window layer reads these words as 0x00RRGGBB.
    ASSERT_EQ(Px(kRed), 0x00FF0000u);
    ASSERT_EQ(Px(kGreen), 0x0000FF00u);

    Canvas src(6, 5);
    src.DrawF(kRed, kBlue);
    ASSERT_TRUE(BitBlt(surface, 0, 0, 6, 5, src.dc, 0, 0, SRCCOPY));
    std::string picture;
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            uint32_t p = px.data[y * px.stride + x];
            picture += p == Px(kRed) ? '#' : p == Px(kBlue) ? '.' : p == Px(kGreen) ? 'g' : '?';
        }
        picture += '\n';
    }
    // The F starts at target (2, 1); only clip's columns 3-7, rows 2-5 take it.
    EXPECT_EQ(picture,
              "gggggggggg\n"
              "gggggggggg\n"
              "ggg.....gg\n"
              "ggg###..gg\n"
              "ggg.....gg\n"
              "ggg.....gg\n"
              "gggggggggg\n"
              "gggggggggg\n");
    EXPECT_EQ(GetPixel(surface, 0, 0), CLR_INVALID);  // outside the clip
    EXPECT_EQ(GetPixel(surface, 1, 2), kRed);

    // As a source it reads through its origin (not limited by the clip),
    // black outside the target.
    Canvas back(4, 2);
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 2, surface, 1, 2, SRCCOPY));
    EXPECT_EQ(back.Picture({{kRed, '#'}, {kBlue, '.'}}), "###.\n....\n");
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 2, surface, 6, 6, SRCCOPY));
    EXPECT_EQ(back.Picture({{kBlack, 'k'}, {kGreen, 'g'}}), "ggkk\nkkkk\n");
    DeleteDC(surface);
    DeleteObject(target);
}

TEST_F(BlitTest, UnknownRopsAndEmptySizesChangeNothing) {
    Canvas src(6, 5), dst(6, 5);
    src.DrawF(kRed, kBlue);
    DrawPattern(dst);
    std::vector<COLORREF> before = dst.All();
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 6, 5, src.dc, 0, 0, 0x00660046u /* XOR */));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 0, 5, src.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 6, -1, src.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 6, 5, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.All(), before);
}
