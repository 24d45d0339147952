// Drawing objects and device contexts: handles, live counts, defaults,
// compatible formats and the selection rules.
#include "gdi_test_support.h"

#include "platform/common/handle_table.h"

namespace {

// Tells the formats apart by whether the engine gives out 32-bit pixels for the bitmap; the pixels
// themselves are not used.
bool IsColour(HBITMAP b) {
    gdi::Pixels p;
    return gdi::BitmapPixels(b, &p);
}

}  // namespace

class ObjectsTest : public GdiTest {};

TEST_F(ObjectsTest, StaleAndForeignHandlesAreRefused) {
    Canvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(kRed);
    ASSERT_TRUE(DeleteObject(brush));
    // The slot is reused by the next brush; the old handle must stay dead.
    HBRUSH next = CreateSolidBrush(kBlue);
    // Were the two handles equal, the checks below would act on the live blue brush and prove
    // nothing about the dead one.
    ASSERT_NE(next, brush);
    EXPECT_EQ(SelectObject(canvas.dc, brush), nullptr);
    EXPECT_FALSE(DeleteObject(brush));
    RECT r = {0, 0, 2, 2};
    EXPECT_EQ(FillRect(canvas.dc, &r, brush), 0);
    // The refused fill left the canvas black: it painted neither in the deleted brush's red nor in
    // the blue of the brush that took its slot.
    EXPECT_EQ(canvas.At(0, 0), kBlack);

    HDC dc = CreateCompatibleDC(0);
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    // A null DC stands for the screen and is accepted elsewhere, but a deleted DC is not treated
    // as null: both create calls fail.
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 2, 2), nullptr);

    // A handle of the wrong kind is no handle at all.
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(next), 0, 0), CLR_INVALID);
    EXPECT_EQ(FillRect(canvas.dc, &r, reinterpret_cast<HBRUSH>(canvas.bitmap)), 0);
    EXPECT_EQ(SelectObject(canvas.dc, canvas.dc), nullptr);
    EXPECT_FALSE(DeleteObject(canvas.dc));
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t(0x12345678))));
    EXPECT_FALSE(DeleteObject(nullptr));
    DeleteObject(next);
}

TEST_F(ObjectsTest, LiveCountsCountEveryObjectButStockOnes) {
    GdiLiveCounts zero = GetGdiLiveCounts();
    EXPECT_EQ(zero.deviceContexts + zero.bitmaps + zero.pens + zero.brushes + zero.fonts, 0);
    // Every stock object is fetched before anything is counted, so one that wrongly entered the
    // counts would show in the exact figures below.
    for (int i = 0; i <= SYSTEM_FONT; ++i) GetStockObject(i);

    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(0, 3, 3);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    HFONT font = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    RECT clip = {0, 0, 3, 3};
    HDC surface = gdi::CreateSurfaceDC(bitmap, 0, 0, clip);
    GdiLiveCounts c = GetGdiLiveCounts();
    // The memory DC and the surface DC both count as device contexts.
    EXPECT_EQ(c.deviceContexts, 2);
    EXPECT_EQ(c.bitmaps, 1);
    EXPECT_EQ(c.pens, 1);
    EXPECT_EQ(c.brushes, 1);
    EXPECT_EQ(c.fonts, 1);
    DeleteDC(surface);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    // The fixture checks that everything is back to zero.
}

// The DC and the brush are dropped on purpose without keeping their handles. Only the reset can
// remove them, and the fixture would fail if it did not.
TEST_F(ObjectsTest, ResetDropsEverythingAndKeepsStockHandles) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    CreateCompatibleDC(0);
    CreateSolidBrush(kRed);
    gdi::ResetForTests();
    GdiLiveCounts c = GetGdiLiveCounts();
    EXPECT_EQ(c.deviceContexts + c.brushes, 0);
    // Stock handles keep their value over a reset, so one fetched earlier still compares equal.
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
}

TEST_F(ObjectsTest, MemoryDcStartsWithDefaultsAndAOneByOneMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetBkColor(dc), kWhite);
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, 1), CLR_INVALID);
    // Writing white makes the single pixel 1: it is a monochrome bitmap.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(200, 200, 200)), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    // Puts the shared pixel back to black; the read after the bitmap is selected again further
    // down expects that.
    SetPixel(dc, 0, 0, kBlack);

    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    HFONT font = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HBITMAP bitmap = CreateCompatibleBitmap(0, 2, 2);
    // Selecting returns the object it replaces, so the first selection of each kind reveals the
    // DC's default.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    HGDIOBJ first = SelectObject(dc, bitmap);
    ASSERT_NE(first, nullptr);
    // The first bitmap is shared by every fresh memory DC and is no one's
    // to delete.
    HDC other = CreateCompatibleDC(dc);
    HGDIOBJ second = SelectObject(other, bitmap);
    EXPECT_EQ(second, nullptr);  // bitmap is taken
    // Deletion reports success but does nothing: the next line selects the same handle again, and
    // its pixel still reads black. That selection also releases the 2 x 2 bitmap.
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_EQ(SelectObject(dc, first), bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    // Each setter returns the value it replaces, here the defaults read at the top. An unknown
    // background mode gives 0 instead.
    EXPECT_EQ(SetBkColor(dc, kRed), kWhite);
    EXPECT_EQ(SetTextColor(dc, kBlue), kBlack);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    DeleteDC(other);
    // The pen, brush and font are still selected here, so the DC must go first or their deletion
    // would be refused.
    DeleteDC(dc);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    DeleteObject(bitmap);
}

TEST_F(ObjectsTest, CompatibleBitmapTakesTheFormatOfTheSelectedBitmap) {
    HBITMAP target = gdi::CreateColourBitmap(8, 8);
    RECT clip = {0, 0, 8, 8};
    HDC surface = gdi::CreateSurfaceDC(target, 0, 0, clip);
    // Being made from a colour surface does not make a memory DC a colour one. It still holds the
    // one-pixel monochrome bitmap, and that decides the format of bitmaps made from it.
    HDC fresh = CreateCompatibleDC(surface);
    HDC holdingColour = CreateCompatibleDC(surface);
    HDC holdingMono = CreateCompatibleDC(surface);
    HBITMAP colour = CreateCompatibleBitmap(surface, 2, 2);
    HBITMAP mono = CreateCompatibleBitmap(fresh, 2, 2);
    HGDIOBJ old1 = SelectObject(holdingColour, colour);
    HGDIOBJ old2 = SelectObject(holdingMono, mono);
    const struct {
        HDC dc;
        bool colour;
        const char* what;
    } cases[] = {
        {nullptr, true, "the screen"},          {surface, true, "a surface DC"},
        {fresh, false, "a fresh memory DC"},    {holdingColour, true, "a DC holding colour"},
        {holdingMono, false, "a DC holding monochrome"},
    };
    for (const auto& c : cases) {
        // Each case makes a bitmap from one DC and reads it through another, so selecting it
        // leaves the DC under test as it was.
        HBITMAP b = CreateCompatibleBitmap(c.dc, 3, 2);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(IsColour(b), c.colour) << c.what;
        // New bitmaps are black (or all 0).
        HDC probe = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(probe, b);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(probe, x, y), kBlack) << c.what;
        // The width is 3, so x = 3 is the first column outside.
        EXPECT_EQ(GetPixel(probe, 3, 0), CLR_INVALID) << c.what;
        SelectObject(probe, old);
        DeleteDC(probe);
        DeleteObject(b);
    }
    // Zero and negative sizes are refused on either side, and so is one too large: 100000 x 100000
    // is 10,000,000,000 pixels, more than a 32-bit count can hold. All three ways of creating a
    // bitmap must agree.
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {4, -3}, {100000, 100000}}) {
        EXPECT_EQ(CreateCompatibleBitmap(surface, w, h), nullptr) << w << "x" << h;
        EXPECT_EQ(CreateBitmap(w, h, 1, 1, nullptr), nullptr) << w << "x" << h;
        EXPECT_EQ(gdi::CreateColourBitmap(w, h), nullptr) << w << "x" << h;
    }
    // Selecting the old bitmaps back releases these two, so they can be deleted while their DCs
    // still exist.
    SelectObject(holdingColour, old1);
    SelectObject(holdingMono, old2);
    DeleteObject(colour);
    DeleteObject(mono);
    DeleteDC(fresh);
    DeleteDC(holdingColour);
    DeleteDC(holdingMono);
    DeleteDC(surface);
    DeleteObject(target);
}

TEST_F(ObjectsTest, SelectedObjectsCannotBeDeletedAndDeleteDcLetsThemGo) {
    HBITMAP target = gdi::CreateColourBitmap(4, 4);
    RECT clip = {0, 0, 4, 4};
    HDC surface = gdi::CreateSurfaceDC(target, 0, 0, clip);
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(0, 2, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    HFONT font = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");

    EXPECT_EQ(SelectObject(surface, bitmap), nullptr);  // a window's pixels stay its own
    ASSERT_NE(SelectObject(a, bitmap), nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);  // one DC at a time
    EXPECT_EQ(SelectObject(a, bitmap), bitmap);   // again into the same DC: fine
    // A pen, brush or font may be in several DCs at once.
    SelectObject(a, pen);
    SelectObject(b, pen);
    SelectObject(surface, brush);
    SelectObject(a, font);
    // One selection anywhere is enough to block deletion: the bitmap and font are held by a, the
    // brush by the surface, the pen by both a and b.
    for (HGDIOBJ o : {(HGDIOBJ)bitmap, (HGDIOBJ)pen, (HGDIOBJ)brush, (HGDIOBJ)font})
        EXPECT_FALSE(DeleteObject(o));

    // Ends every selection a held. The bitmap and the font become free, but the pen is held once
    // more by b and stays blocked.
    DeleteDC(a);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(pen));  // still in b
    // Replacing the pen releases it as well, without deleting the DC.
    SelectObject(b, GetStockObject(NULL_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    DeleteDC(surface);
    // Deleting a surface DC lets go of its brush just as a memory DC does.
    EXPECT_TRUE(DeleteObject(brush));
    DeleteDC(b);
    DeleteObject(target);
}

TEST_F(ObjectsTest, StockObjectsSurviveDeletion) {
    Canvas canvas(2, 1);
    for (int i = 0; i <= SYSTEM_FONT; ++i) {
        HGDIOBJ o = GetStockObject(i);
        // The indexes between the last pen and the system font have no object here and give null.
        if (i > NULL_PEN && i < SYSTEM_FONT) {
            EXPECT_EQ(o, nullptr) << i;
            continue;
        }
        ASSERT_NE(o, nullptr) << i;
        EXPECT_TRUE(DeleteObject(o)) << i;  // does nothing
        // Selection still works after the deletion, so the handle was not invalidated.
        EXPECT_NE(SelectObject(canvas.dc, o), nullptr) << i;
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(SYSTEM_FONT + 1), nullptr);
    const struct {
        int brush;
        COLORREF colour;
    } brushes[] = {{WHITE_BRUSH, kWhite},
                   {LTGRAY_BRUSH, RGB(192, 192, 192)},
                   {GRAY_BRUSH, RGB(128, 128, 128)},
                   {DKGRAY_BRUSH, RGB(64, 64, 64)},
                   {BLACK_BRUSH, kBlack}};
    RECT r = {0, 0, 1, 1};
    // These brushes were all passed to DeleteObject in the loop above, so the right colours also
    // show that their contents survived.
    for (const auto& b : brushes) {
        FillRect(canvas.dc, &r, static_cast<HBRUSH>(GetStockObject(b.brush)));
        EXPECT_EQ(canvas.At(0, 0), b.colour) << b.brush;
    }
}

TEST_F(ObjectsTest, CreateBitmapReadsPaddedRows) {
    // The F, 1 bit per pixel, MSB first, rows padded to 16 bits.
    const uint8_t monoBits[5][2] = {
        {0xF8, 0xFF}, {0x80, 0x00}, {0xF0, 0x00}, {0x80, 0x00}, {0x80, 0x00}};
    // Three pixels a row, B G R, padded to 16 bits: red, blue, green; then
    // a row of blue, green, red.
    const uint8_t colourBits[2][10] = {{0, 0, 255, 255, 0, 0, 0, 255, 0, 0xEE},
                                       {255, 0, 0, 0, 255, 0, 0, 0, 255, 0xEE}};
    // The top six bits of each first byte are the pixels: 0xF8 is 11111000, which gives "#####.".
    // A row needs one byte and is padded to two, so the 0xFF is padding; taken as the next row it
    // would read as solid white.
    HBITMAP mono = CreateBitmap(6, 5, 1, 1, monoBits);
    // Three pixels take 9 bytes and the row is padded to 10. Stepping by 9 would start the second
    // row on the 0xEE and shift each of its colours by one byte.
    HBITMAP colour = CreateBitmap(3, 2, 1, 24, colourBits);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(colour, nullptr);
    // An 8-bit depth is refused, and so are three planes, even with no bits to read.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 3, 1, nullptr), nullptr);

    HDC dc = CreateCompatibleDC(0);
    // A set bit reads back as white and a clear one as black, so the ink of the F is white here.
    HGDIOBJ old = SelectObject(dc, mono);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), kF[y][x] == '#' ? kWhite : kBlack) << x << "," << y;
    // Selecting the colour bitmap releases the monochrome one, and selecting the old one back
    // later releases this. Both are then free to be deleted.
    SelectObject(dc, colour);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlue);
    EXPECT_EQ(GetPixel(dc, 2, 0), kGreen);
    EXPECT_EQ(GetPixel(dc, 0, 1), kBlue);
    EXPECT_EQ(GetPixel(dc, 1, 1), kGreen);
    EXPECT_EQ(GetPixel(dc, 2, 1), kRed);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(mono);
    DeleteObject(colour);
}

TEST(RectTest, Helpers) {
    RECT a, b, out;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 6, 15, 16);
    // The overlap takes the larger left and top and the smaller right and bottom: max(0, 5),
    // max(0, 6), min(10, 15), min(10, 16).
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}),
              (std::vector<int>{5, 6, 10, 10}));
    SetRect(&b, 10, 0, 20, 10);  // touching is not overlapping
    // Filled with other values first, so that the zeros checked below must come from the failed
    // call clearing its result.
    out = {1, 2, 3, 4};
    EXPECT_FALSE(IntersectRect(&out, &a, &b));
    EXPECT_TRUE(IsRectEmpty(&out));
    EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);

    // The union is the smallest rectangle around both, so touching is enough for a full 20 x 10
    // result.
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}),
              (std::vector<int>{0, 0, 20, 10}));
    RECT empty;
    SetRectEmpty(&empty);
    SetRect(&b, 30, 30, 30, 40);  // no width: empty, does not count
    // Were the rectangle without width counted, the result would reach to (30, 40) instead of
    // staying at a.
    EXPECT_TRUE(UnionRect(&out, &b, &a));
    EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}),
              (std::vector<int>{0, 0, 10, 10}));
    EXPECT_FALSE(UnionRect(&out, &b, &empty));

    OffsetRect(&a, -3, 4);
    EXPECT_EQ((std::vector<int>{a.left, a.top, a.right, a.bottom}),
              (std::vector<int>{-3, 4, 7, 14}));
    // Left and top belong to the rectangle, right and bottom do not: (-3, 4) is inside, while x =
    // 7 and y = 14 are just outside.
    EXPECT_TRUE(PtInRect(&a, POINT{-3, 4}));
    EXPECT_FALSE(PtInRect(&a, POINT{7, 5}));
    EXPECT_FALSE(PtInRect(&a, POINT{0, 14}));
    EXPECT_TRUE(IsRectEmpty(&empty));
    EXPECT_FALSE(IsRectEmpty(&a));
}

namespace {

TEST_F(ObjectsTest, ABitmapOverBorrowedMemoryDrawsThereStartsBlackAndLeavesItWhenDeleted) {
    // Memory of another owner, dirty: the bitmap still starts black.
    std::vector<uint32_t> memory(6 * 4, 0xABCDEFu);
    // Without the last argument nothing is promised about the memory, so the old contents must be
    // cleared. A null pointer is refused.
    HBITMAP over = gdi::CreateColourBitmapOver(memory.data(), 6, 4);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(gdi::CreateColourBitmapOver(nullptr, 6, 4), nullptr);
    RECT clip = {0, 0, 6, 4};
    HDC surface = gdi::CreateSurfaceDC(over, 0, 0, clip);
    RECT part = {1, 1, 3, 2};
    HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(surface, &part, brush);
    gdi::Pixels px;
    ASSERT_TRUE(gdi::BitmapPixels(over, &px));
    // The bitmap draws straight into the caller's memory, not into a copy, so the results can be
    // read from the vector.
    EXPECT_EQ(px.data, memory.data());
    EXPECT_EQ(memory[0], 0u);
    // The part covers x = 1 and 2 of row 1, which are elements 7 and 8. Red is stored as 0xFF0000,
    // red in the high byte, whereas the COLORREF for it has red in the low byte.
    EXPECT_EQ(memory[1 * 6 + 2], 0xFF0000u);
    DeleteDC(surface);
    DeleteObject(brush);
    DeleteObject(over);
    // Deleting the bitmap gives nothing back: the memory is still the owner's.
    EXPECT_EQ(memory[1 * 6 + 1], 0xFF0000u);
}

TEST_F(ObjectsTest, BlackOverMemoryKnownToHoldZerosWritesNothingUntilSomethingElseIsDrawnThere) {
    // The memory is said to hold zeros; a marker in it shows what is written.
    constexpr uint32_t kUntouched = 0x123456u;
    std::vector<uint32_t> memory(6 * 4, kUntouched);
    // Compares every element, so even a single stray write over the marker is noticed.
    auto all = [&](uint32_t value) {
        return std::all_of(memory.begin(), memory.end(), [&](uint32_t p) { return p == value; });
    };
    // The last argument promises zeros. The marker breaks that promise on purpose: a skipped write
    // leaves it standing, a real one replaces it.
    HBITMAP over = gdi::CreateColourBitmapOver(memory.data(), 6, 4, true);
    ASSERT_NE(over, nullptr);
    RECT clip = {0, 0, 6, 4};
    HDC surface = gdi::CreateSurfaceDC(over, 0, 0, clip);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HBRUSH red = CreateSolidBrush(kRed);
    RECT whole = {0, 0, 6, 4}, part = {1, 1, 3, 2};

    // A window's start from below, made unneeded by a black fill over it all.
    static int fills = 0;
    // Registers work to run before the bitmap's contents are needed. The counter is static so that
    // the lambda can reach it without a capture.
    gdi::DeferFill(
        over,
        [](void*, const gdi::Pixels&, bool) {
            ++fills;
            return false;
        },
        nullptr);
    // Covers the whole bitmap, so the pending start has nothing left to show and is dropped
    // without being called.
    FillRect(surface, &whole, black);
    FillRect(surface, &part, black);
    EXPECT_EQ(fills, 0);
    EXPECT_TRUE(all(kUntouched)) << "black over zeros was written";
    RECT dirty[4];
    // Skipping the memory write must not skip the record, or the window layer would not present
    // the black. The smaller fill lies within the first, so one rectangle remains.
    ASSERT_EQ(gdi::TakeDirtyRects(over, dirty, 4), 1) << "still shown as drawn";
    EXPECT_EQ((std::vector<int>{dirty[0].left, dirty[0].top, dirty[0].right, dirty[0].bottom}),
              (std::vector<int>{0, 0, 6, 4}));

    // Drawn on in another colour, the memory no longer holds zeros alone.
    FillRect(surface, &part, red);
    EXPECT_EQ(memory[1 * 6 + 1], 0xFF0000u);
    // After the red, the promise of zeros no longer holds, so this black is really written over
    // all 24 elements, including those still holding the marker.
    FillRect(surface, &whole, black);
    EXPECT_TRUE(all(0u));

    // Handed out, it is written from then on as well.
    HBITMAP handed = gdi::CreateColourBitmapOver(memory.data(), 6, 4, true);
    // The marker goes back in after the bitmap is created, since the fill above left real zeros.
    std::fill(memory.begin(), memory.end(), kUntouched);
    gdi::Pixels px;
    // Whoever receives the pointer may write through it unseen by the engine, so zeros can no
    // longer be assumed. The black fill that follows therefore writes element 7, and leaves
    // element 0 outside the part alone.
    ASSERT_TRUE(gdi::BitmapPixels(handed, &px));
    HDC other = gdi::CreateSurfaceDC(handed, 0, 0, clip);
    FillRect(other, &part, black);
    EXPECT_EQ(memory[1 * 6 + 1], 0u);
    EXPECT_EQ(memory[0], kUntouched);
    DeleteDC(other);
    DeleteDC(surface);
    DeleteObject(red);
    DeleteObject(handed);
    DeleteObject(over);
}

TEST_F(ObjectsTest, APendingStartThatFindsNothingToWriteOverZerosLeavesTheMemoryUntouched) {
    // A window's start from below: black where there is no picture (written
    // nothing over zeros), or a picture, which ends the zeros.
    struct Case {
        // Whether the start draws a picture; the field after it is the answer then expected from
        // BlackOverZeroedMemory.
        bool picture;
        bool black;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.picture ? "a picture" : "no picture");
        constexpr uint32_t kUntouched = 0x123456u;
        std::vector<uint32_t> memory(6 * 4, kUntouched);
        HBITMAP over = gdi::CreateColourBitmapOver(memory.data(), 6, 4, true);
        ASSERT_NE(over, nullptr);
        static bool picture, toldZeroed;
        // Both flags are static, so they outlive one round of the loop and must be set anew for
        // each case.
        picture = c.picture;
        toldZeroed = false;
        gdi::DeferFill(
            over,
            [](void*, const gdi::Pixels& px, bool zeroed) {
                toldZeroed = zeroed;
                // The result says whether the memory still holds only zeros. With nothing written,
                // that is whatever was true before, so the argument is passed back.
                if (!picture) return zeroed;
                // Fills the full stride of each row, then returns false because the memory is no
                // longer zero.
                std::fill_n(px.data, size_t(px.stride) * size_t(px.height), 0xFF0000u);
                return false;
            },
            nullptr);
        // The answer depends on what the pending start does, so asking runs it first: true when it
        // wrote nothing, false once it drew the picture.
        EXPECT_EQ(gdi::BlackOverZeroedMemory(over), c.black);
        EXPECT_TRUE(toldZeroed) << "the start is got when the bitmap is asked about";
        EXPECT_EQ(memory[0], c.black ? kUntouched : 0xFF0000u);
        // A black fill over what is still zeros writes nothing either.
        RECT clip = {0, 0, 6, 4}, part = {1, 1, 3, 2};
        HDC surface = gdi::CreateSurfaceDC(over, 0, 0, clip);
        FillRect(surface, &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Element 7 lies inside the filled part. Without a picture the write is skipped and the
        // marker stays; over the picture the red has to become a real 0.
        EXPECT_EQ(memory[1 * 6 + 1], c.black ? kUntouched : 0u);
        DeleteDC(surface);
        DeleteObject(over);
    }
}

}  // namespace
