// Dirty rectangles: every drawing call records what it wrote on a colour
// bitmap, clipped, so the window layer presents exactly what changed.
#include "gdi_test_support.h"

#include <functional>

namespace {

struct Snapshot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

// Rows are copied one by one because the stride may be wider than the picture. The result is
// packed, so pixel (x, y) sits at y * width + x. A bitmap that gives out no pixels yields an empty
// snapshot of size 0 x 0.
Snapshot Take(HBITMAP b) {
    gdi::Pixels p;
    Snapshot s;
    if (!gdi::BitmapPixels(b, &p)) return s;
    s.width = p.width;
    s.height = p.height;
    for (int y = 0; y < p.height; ++y)
        s.pixels.insert(s.pixels.end(), p.data + y * p.stride, p.data + y * p.stride + p.width);
    return s;
}

// Right and bottom are exclusive, as in every RECT here: {10, 10, 30, 30} covers x = 29 but not x
// = 30.
bool Covered(const std::vector<RECT>& rects, int x, int y) {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Taking also empties the bitmap's list, so each call reports only what was written since the call
// before. The buffer has at least one element, and is then cut down to the number of rectangles
// returned.
std::vector<RECT> Dirty(HBITMAP b, int max = 16) {
    std::vector<RECT> rects(size_t(std::max(max, 1)));
    rects.resize(size_t(gdi::TakeDirtyRects(b, rects.data(), max)));
    return rects;
}

}  // namespace

class DirtyTest : public GdiTest {};

TEST_F(DirtyTest, EveryWriteIsCoveredAndClipped) {
    HFONT font = CreateFont(-25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
    Canvas src(6, 5);
    src.DrawF(kRed, kBlue);
    const struct {
        const char* what;
        std::function<void(HDC)> draw;
    } ops[] = {
        {"BitBlt", [&](HDC dc) { BitBlt(dc, 20, -2, 6, 5, src.dc, 0, 0, SRCCOPY); }},
        {"BitBlt at the edge", [&](HDC dc) { BitBlt(dc, 37, 28, 6, 5, src.dc, 0, 0, SRCPAINT); }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, -3, 4, 12, 19); }},
        {"Rectangle", [](HDC dc) { Rectangle(dc, 30, 10, 45, 14); }},
        {"FillRect",
         [](HDC dc) {
             // Runs ten rows past the bottom of the 30-row bitmap, so the recorded rectangle has
             // to be cut at 30.
             RECT r = {5, 25, 9, 40};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
         }},
        {"SetPixel", [](HDC dc) { SetPixel(dc, 17, 3, kGreen); }},
        {"TextOut opaque", [](HDC dc) { TextOut(dc, 10, 10, "47", 2); }},
        {"TextOut transparent",
         [](HDC dc) {
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, kGreen);
             TextOut(dc, 25, 20, "\xA3", 1);
         }},
    };
    for (bool surface : {false, true}) {
        for (const auto& op : ops) {
            SCOPED_TRACE(testing::Message() << op.what << (surface ? " (surface)" : ""));
            HBITMAP target = gdi::CreateColourBitmap(40, 30);
            HDC dc;
            RECT clip = {4, 3, 40, 30};  // clipped on the left and top
            if (surface) {
                dc = gdi::CreateSurfaceDC(target, 2, 1, clip);
            } else {
                dc = CreateCompatibleDC(0);
                SelectObject(dc, target);
            }
            HGDIOBJ oldFont = SelectObject(dc, font);
            // Throws away whatever creating and selecting may have recorded, so the list read
            // after the drawing belongs to that call alone.
            Dirty(target);
            Snapshot before = Take(target);
            op.draw(dc);
            Snapshot after = Take(target);
            std::vector<RECT> rects = Dirty(target);
            // The check runs one way: a changed pixel must be covered, while a covered pixel may
            // be unchanged, as when a call writes the colour already there. The count keeps a call
            // that drew nothing from passing with no pixel compared.
            int changed = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    if (before.pixels[y * 40 + x] != after.pixels[y * 40 + x]) {
                        ++changed;
                        EXPECT_TRUE(Covered(rects, x, y)) << x << "," << y;
                    }
            EXPECT_GT(changed, 0);
            // A surface DC may record nothing outside its clip, here x from 4 and y from 3; a
            // memory DC is bounded by the bitmap alone.
            RECT bounds = surface ? clip : RECT{0, 0, 40, 30};
            for (const RECT& r : rects) {
                EXPECT_GE(r.left, bounds.left);
                EXPECT_GE(r.top, bounds.top);
                EXPECT_LE(r.right, bounds.right);
                EXPECT_LE(r.bottom, bounds.bottom);
                EXPECT_FALSE(IsRectEmpty(&r));
            }
            EXPECT_TRUE(Dirty(target).empty()) << "taking clears them";
            SelectObject(dc, oldFont);
            // The DC goes before the bitmap, since a bitmap still selected cannot be deleted and
            // the fixture would then count it as left over.
            DeleteDC(dc);
            DeleteObject(target);
        }
    }
    DeleteObject(font);
}

TEST_F(DirtyTest, ManyScatteredWritesFoldIntoFewRectangles) {
    HBITMAP target = gdi::CreateColourBitmap(200, 100);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, target);
    std::vector<std::pair<int, int>> points;
    // Spreads 100 writes over 100 different columns: (0, 0), (37, 53), (74, 6) and so on. That is
    // far more than 16 separate rectangles can describe, so some must be joined and cover pixels
    // never written.
    for (int i = 0; i < 100; ++i) points.push_back({(i * 37) % 200, (i * 53) % 100});
    for (auto [x, y] : points) SetPixel(dc, x, y, kRed);
    std::vector<RECT> rects = Dirty(target);
    EXPECT_LE(rects.size(), 16u);
    for (auto [x, y] : points) EXPECT_TRUE(Covered(rects, x, y)) << x << "," << y;

    // Blue over the red makes each write a real change again. With room for a single rectangle,
    // everything must fold into that one rather than be cut off.
    for (auto [x, y] : points) SetPixel(dc, x, y, kBlue);
    std::vector<RECT> one = Dirty(target, 1);
    ASSERT_EQ(one.size(), 1u);
    for (auto [x, y] : points) EXPECT_TRUE(Covered(one, x, y)) << x << "," << y;

    // Overlapping writes merge: two overlapping fills are one rectangle.
    RECT a = {10, 10, 30, 30}, b = {20, 20, 40, 40};
    FillRect(dc, &a, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &b, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The list was emptied by the call before, so only the two fills count. Their joint bounds
    // also take in corners neither fill touched, such as (35, 15).
    std::vector<RECT> merged = Dirty(target);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ((std::vector<int>{merged[0].left, merged[0].top, merged[0].right, merged[0].bottom}),
              (std::vector<int>{10, 10, 40, 40}));

    // Monochrome bitmaps are never shown and keep no list.
    Canvas mono(4, 4, true);
    SetPixel(mono.dc, 1, 1, kWhite);
    EXPECT_TRUE(Dirty(mono.bitmap).empty());
    DeleteDC(dc);
    DeleteObject(target);
}
