// Ball painting: colour bands, the numeral's place, rings, saving and
// restoring what is under a ball.
#include <algorithm>
#include <vector>

#include "fixture.h"
#include "platform/user/user_seam.h"

// Draws single balls into a 200 x 200 memory bitmap filled with dark blue and judges them by
// reading pixels back. SetUp builds that canvas and sets the shared Settings and OutlinePen,
// BallAt makes a ball from the current Settings.BallPixels, and Paint draws it with a font of the
// same size. A test that changes the size must therefore do so before calling either. The last
// test draws on the screen DC instead, to get a picture of a whole grid.
class PaintTest : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        // A full-screen window that paints nothing itself, drawn on as the
        // saver draws on its own.
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "PaintCanvas";
        RegisterClass(&wc);
        canvas = CreateWindowEx(WS_EX_TOPMOST, "PaintCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0,
                                0, 0, nullptr);
        headless::RunFor(0);
        screen = GetDC(canvas);
        memory = CreateCompatibleDC(screen);
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
        // compatible with that would have no colours.
        bitmap = CreateCompatibleBitmap(screen, 200, 200);
        previous = SelectObject(memory, bitmap);
        RECT all = {0, 0, 200, 200};
        // Dark blue is neither a band colour, nor the numeral's black, nor the outline's red, so
        // untouched background can be told from paint.
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
        FillRect(memory, &all, blue);
        DeleteObject(blue);
        OutlinePen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        Settings.BallSize = 1;
        Settings.BallPixels = 100;
    }
    void TearDown() override {
        // The bitmap must be out of the DC before it can be deleted, so the one that was there
        // first goes back in.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(canvas, screen);
        DestroyWindow(canvas);
        UnregisterClass("PaintCanvas", 0);
        DeleteObject(OutlinePen);
        OutlinePen = 0;
        SaverTest::TearDown();
    }

    HWND canvas = 0;

    // With 100-pixel balls, left 40 and top 30 give the square (40, 30)-(140, 130) and the centre
    // (90, 80). SavedBackground starts as null, so a new ball has nothing to restore.
    Ball BallAt(int left, int top, int16_t number) {
        Ball b = {};
        int p = Settings.BallPixels;
        SetRect(&b.Square, left, top, left + p, top + p);
        b.CentreX = (int16_t)(left + p / 2);
        b.CentreY = (int16_t)(top + p / 2);
        b.Number = number;
        return b;
    }
    void Paint(Ball* b, BOOL rings) {
        HFONT font = CreateNumeralFont(Settings.BallPixels);
        HGDIOBJ old = SelectObject(memory, font);
        PaintBall(memory, b, rings);
        SelectObject(memory, old);
        DeleteObject(font);
    }
    // Row by row, so the pixel at (x, y) is entry y * 200 + x and two pictures compare with ==.
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> all;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 200; x++) all.push_back(GetPixel(memory, x, y));
        return all;
    }

    HDC screen, memory;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// The cases are the first and last number of each band, where an off-by-one would show.
TEST_F(PaintTest, ColourBands) {
    const struct {
        int16_t number;
        COLORREF colour;
    } cases[] = {{1, RGB(255, 255, 255)}, {9, RGB(255, 255, 255)}, {10, RGB(0, 255, 255)},
                 {19, RGB(0, 255, 255)},  {20, RGB(255, 0, 255)},  {29, RGB(255, 0, 255)},
                 {30, RGB(0, 255, 0)},    {39, RGB(0, 255, 0)},    {40, RGB(255, 255, 0)},
                 {49, RGB(255, 255, 0)}};
    for (const auto& c : cases) EXPECT_EQ(BandColour(c.number), c.colour) << c.number;
}

TEST_F(PaintTest, NumeralIsCentredOnTheSquareWhateverTheCentre) {
    // One digit and two, painted on the same spot without a refill: the second measurement relies
    // on the ball covering the first numeral.
    for (int16_t number : {7, 47}) {
        Ball b = BallAt(40, 30, number);
        b.CentreX = 5;  // the rings' centre plays no part in the numeral's place
        b.CentreY = 190;
        Paint(&b, FALSE);
        // Starting values outside the bitmap, so that maxX is still -1 if no black pixel is found.
        int minX = 999, maxX = -1, minY = 999, maxY = -1;
        for (int y = 30; y < 130; y++)
            for (int x = 40; x < 140; x++)
                if (GetPixel(memory, x, y) == RGB(0, 0, 0)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "no numeral drawn for " << number;
        EXPECT_NEAR((minX + maxX) / 2.0, 90, 2.5) << number;
        EXPECT_NEAR((minY + maxY) / 2.0, 80, 2.5) << number;
        // The numeral is drawn 1-bit: every pixel of the ball is band colour,
        // outline or numeral.
        for (int y = 30; y < 130; y++)
            for (int x = 40; x < 140; x++) {
                COLORREF c = GetPixel(memory, x, y);
                EXPECT_TRUE(c == RGB(0, 0, 0) || c == BandColour(number) ||
                            c == RGB(255, 0, 0) || c == RGB(0, 0, 128))
                    << std::hex << c << " at " << std::dec << x << "," << y;
            }
    }
}

TEST_F(PaintTest, RingsLeaveTheSamePictureAsTheBallAlone) {
    for (int16_t size : {0, 1, 2}) {
        Settings.BallSize = size;
        Settings.BallPixels = BallPixelsFor(size);
        Ball plain = BallAt(20, 20, 33), ringed = BallAt(20, 20, 33);
        Paint(&plain, FALSE);
        // Taken before the ringed ball goes over the plain one, so any ring pixel left showing
        // makes the pictures differ.
        std::vector<COLORREF> without = Pixels();
        Paint(&ringed, TRUE);
        EXPECT_EQ(Pixels(), without) << "ball size " << size;
    }
}

TEST_F(PaintTest, SavingTwiceReusesOneBitmapAndRestoreBringsThePictureBack) {
    Ball b = BallAt(50, 50, 12);
    std::vector<COLORREF> before = Pixels();
    // Counted before the first save, so two saves may add just one bitmap.
    int bitmaps = GetGdiLiveCounts().bitmaps;
    SaveBallBackground(memory, &b);
    HBITMAP saved = b.SavedBackground;
    ASSERT_NE(saved, (HBITMAP)0);
    SaveBallBackground(memory, &b);
    EXPECT_EQ(b.SavedBackground, saved);
    EXPECT_EQ(GetGdiLiveCounts().bitmaps, bitmaps + 1);
    Paint(&b, TRUE);
    // Painting must alter the picture, or the check after the restore would prove nothing.
    EXPECT_NE(Pixels(), before);
    RestoreBall(memory, &b);
    EXPECT_EQ(Pixels(), before);
    DeleteObject(b.SavedBackground);
}

TEST_F(PaintTest, RestoreWithoutBackgroundChangesNothing) {
    Ball b = BallAt(50, 50, 12);
    Paint(&b, FALSE);
    std::vector<COLORREF> painted = Pixels();
    RestoreBall(memory, &b);
    EXPECT_EQ(Pixels(), painted);
}

TEST_F(PaintTest, FootprintIsABlackDiscEvenWithASavedBackground) {
    Settings.FootPrints = 1;
    Settings.DisplayRandom = 1;
    Settings.Totaliser = 0;
    Ball b = BallAt(50, 50, 12);
    SaveBallBackground(memory, &b);
    Paint(&b, FALSE);
    // OutlinePen is red in this fixture, so a black pen is selected for the restore, whose outline
    // is expected to be black.
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(memory, black);
    RestoreBall(memory, &b);
    SelectObject(memory, oldPen);
    DeleteObject(black);
    EXPECT_EQ(GetPixel(memory, 100, 100), RGB(0, 0, 0));  // centre
    EXPECT_EQ(GetPixel(memory, 100, 50), RGB(0, 0, 0));   // outline, top middle
    // The square is (50, 50)-(150, 150), so this pixel lies about 69 from the centre, beyond the
    // radius of 50.
    EXPECT_EQ(GetPixel(memory, 51, 51), RGB(0, 0, 128));  // corner: outside the disc
    DeleteObject(b.SavedBackground);

    // With the Demoraliser on, the same settings restore the picture.
    Settings.Totaliser = 1;
    Ball c = BallAt(50, 50, 12);
    RECT all = {0, 0, 200, 200};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
    // Wipes out the footprint before the save below, which would otherwise keep the black disc as
    // the background.
    FillRect(memory, &all, blue);
    DeleteObject(blue);
    SaveBallBackground(memory, &c);
    Paint(&c, FALSE);
    RestoreBall(memory, &c);
    EXPECT_EQ(GetPixel(memory, 100, 100), RGB(0, 0, 128));
    DeleteObject(c.SavedBackground);
}

// A picture to look at: five lines of ten balls in their grid squares on a
// 640 x 480 screen, numbers 1 to 49 and one more.
TEST_F(PaintTest, FullGridPicture) {
    SetRect(&ClientRect, 0, 0, 640, 480);
    Settings.Lines = 5;
    Settings.Balls = 10;
    Settings.BallSize = 0;
    Settings.BallPixels = 50;
    // The red pen is deleted before its handle is overwritten; TearDown deletes the black one.
    DeleteObject(OutlinePen);
    OutlinePen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    ResetBallTable();
    HFONT font = CreateNumeralFont(50);
    HGDIOBJ old = SelectObject(screen, font);
    for (int l = 0; l < 5; l++)
        for (int b = 0; b < 10; b++) {
            BallTable[l][b].Number = (int16_t)(l * 10 + b + 1 > 49 ? 7 : l * 10 + b + 1);
            PaintBall(screen, &BallTable[l][b], TRUE);
        }
    SelectObject(screen, old);
    DeleteObject(font);
    std::filesystem::create_directories(KELVORA_BINARY_DIR "/test-output");
    ASSERT_TRUE(headless::WriteScreenPng(KELVORA_BINARY_DIR "/test-output/ball-grid.png"));
    // Left of the numeral, the first ball of line 0 (number 1) shows white,
    // the first of line 2 (number 21) magenta.
    EXPECT_EQ(Pixel(BallTable[0][0].Square.left + 5, BallTable[0][0].CentreY), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(BallTable[2][0].Square.left + 5, BallTable[2][0].CentreY), Rgb(255, 0, 255));
}
