// Bitmap memory: a new bitmap is black whatever memory it reuses, whichever
// drawing call first touches it; a copy over the whole of it writes exactly
// its source; the list of freed buffers stays small; screen-sized bitmaps
// are whole and black.
#include "gdi_test_support.h"

#include "platform/gdi/pixel_memory.h"

namespace {

// Leaves a freed buffer of w x h pixels, every pixel set, for the next
// bitmap of that size to reuse.
void LeaveDirtyBuffer(int w, int h, bool mono) {
    Canvas used(w, h, mono);
    used.Fill(kWhite);
}

}  // namespace

class PixelMemoryTest : public GdiTest {};

TEST_F(PixelMemoryTest, ANewBitmapIsBlackWhateverTouchesItFirst) {
    // Each first use reads or writes part of the bitmap; the rest must be
    // black (0 in a monochrome one), never the white of the buffer before.
    struct Case {
        const char* name;
        bool mono;
        void (*firstUse)(Canvas&);
    };
    const Case cases[] = {
        {"GetPixel", false, [](Canvas& c) { c.At(0, 0); }},
        {"SetPixel", false, [](Canvas& c) { SetPixel(c.dc, 1, 1, kRed); }},
        {"FillRect of a part", false,
         [](Canvas& c) {
             HBRUSH b = CreateSolidBrush(kRed);
             RECT r = {1, 1, 3, 3};
             FillRect(c.dc, &r, b);
             DeleteObject(b);
         }},
        {"Ellipse with no fill", false,
         [](Canvas& c) {
             SelectObject(c.dc, GetStockObject(NULL_BRUSH));
             Ellipse(c.dc, 0, 0, 5, 5);
         }},
        {"copy of a part", false,
         [](Canvas& c) {
             Canvas red(2, 2);
             red.Fill(kRed);
             BitBlt(c.dc, 0, 0, 2, 2, red.dc, 0, 0, SRCCOPY);
         }},
        {"OR over the whole", false,
         [](Canvas& c) {
             Canvas red(c.width, c.height);
             red.Fill(kRed);
             BitBlt(c.dc, 0, 0, c.width, c.height, red.dc, 0, 0, SRCPAINT);
         }},
        {"empty copy", false,
         [](Canvas& c) {
             Canvas red(2, 2);
             BitBlt(c.dc, 0, 0, 0, 0, red.dc, 0, 0, SRCCOPY);
         }},
        {"copy from itself", false,
         [](Canvas& c) { BitBlt(c.dc, 0, 0, c.width, c.height, c.dc, 1, 0, SRCCOPY); }},
        {"monochrome GetPixel", true, [](Canvas& c) { c.At(0, 0); }},
        {"monochrome AND", true,
         [](Canvas& c) {
             Canvas white(c.width, c.height, true);
             white.Fill(kWhite);
             BitBlt(c.dc, 0, 0, c.width, c.height, white.dc, 0, 0, SRCAND);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LeaveDirtyBuffer(7, 5, k.mono);
        Canvas fresh(7, 5, k.mono);
        k.firstUse(fresh);
        std::string picture = fresh.Picture({{kBlack, '.'}, {kRed, 'r'}, {kWhite, 'w'}});
        EXPECT_EQ(picture.find('w'), std::string::npos) << picture;
    }
}

TEST_F(PixelMemoryTest, ACopyOverTheWholeBitmapWritesExactlyItsSource) {
    // The work bitmaps of a sprite's move: each is first written whole by a
    // copy, from a colour bitmap, through the mask conversion, and from a
    // screen partly outside the source (which reads black).
    Canvas f(6, 5);
    f.DrawF(kRed, kBlue);
    const std::string expectedF = f.Picture({{kRed, '#'}, {kBlue, '.'}});

    LeaveDirtyBuffer(6, 5, false);
    Canvas copy(6, 5);
    ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 6, 5, f.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.Picture({{kRed, '#'}, {kBlue, '.'}}), expectedF);

    LeaveDirtyBuffer(6, 5, true);
    Canvas mask(6, 5, true);
    SetBkColor(f.dc, kBlue);
    ASSERT_TRUE(BitBlt(mask.dc, 0, 0, 6, 5, f.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mask.Picture({{kBlack, '#'}, {kWhite, '.'}}), expectedF);

    LeaveDirtyBuffer(6, 5, false);
    Canvas shifted(6, 5);
    ASSERT_TRUE(BitBlt(shifted.dc, 0, 0, 6, 5, f.dc, 3, 2, SRCCOPY));
    EXPECT_EQ(shifted.Picture({{kRed, '#'}, {kBlue, 'b'}, {kBlack, '.'}}),
              "#bb...\n"  // rows 2 to 4 of the F from x = 3 on, black beyond
              "bbb...\n"
              "bbb...\n"
              "......\n"
              "......\n");
}

TEST_F(PixelMemoryTest, FreedBuffersKeptForReuseStayFew) {
    // A tick's work bitmaps come back to the same memory, and however many
    // bitmaps of however many sizes are freed, little is kept.
    for (int side = 1; side <= 200; ++side) LeaveDirtyBuffer(side, side, false);
    gdi::detail::PixelPoolFigures kept = gdi::detail::PixelPoolNow();
    EXPECT_LE(kept.bytes, size_t(1) << 20);
    EXPECT_LE(kept.buffers, 32u);
    LeaveDirtyBuffer(50, 50, false);
    kept = gdi::detail::PixelPoolNow();
    Canvas again(50, 50);
    EXPECT_EQ(gdi::detail::PixelPoolNow().buffers, kept.buffers - 1);
}

TEST_F(PixelMemoryTest, ScreenSizedBitmapsAreWholeAndBlack) {
    // Mapped from the system, at sizes that end on a page and that do not.
    const int sizes[][2] = {{640, 480}, {1920, 1080}, {3840, 2160}, {1031, 1033}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        HBITMAP bitmap = gdi::CreateColourBitmap(size[0], size[1]);
        ASSERT_NE(bitmap, nullptr);
        gdi::Pixels px;
        ASSERT_TRUE(gdi::BitmapPixels(bitmap, &px));
        size_t count = size_t(px.stride) * size_t(px.height);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(px.data) % 64, 0u);
        EXPECT_EQ(px.data[0], 0u);
        EXPECT_EQ(px.data[count / 2], 0u);
        EXPECT_EQ(px.data[count - 1], 0u);
        // Every row is writable to its end.
        for (int y = 0; y < px.height; ++y) px.data[size_t(y) * size_t(px.stride) + px.width - 1] = 0xFFFFFF;
        EXPECT_EQ(px.data[count - 1], 0xFFFFFFu);
        DeleteObject(bitmap);
    }
}
