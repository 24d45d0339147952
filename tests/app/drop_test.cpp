// Dropping balls in virtual time: the columns and floors, the fall and its
// bounces, and the screen under the sprites.
#include <vector>

#include "fixture.h"

// Follows the balls of the dropper one 10 ms tick at a time, from above the screen to their floor.
// Each test starts the saver, lets Run(0) handle the waiting messages without moving the clock,
// and then steps while SaverState is Dropping. Positions come from the sprites in BallTable and
// the speed from DropVelocity, which belongs to the ball that CurrentBall names. Where the picture
// matters, UseDesktop must come before StartSaver, so that the screen can be compared with a known
// one.
class DropTest : public SaverTest {
protected:
    void UseDesktop() {
        desktop.resize(640 * 480);
        // The blue part depends on x ^ y, so pixels next to or above each other always differ and
        // a picture restored one pixel off is noticed.
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                desktop[y * 640 + x] = Rgb(x * 255 / 639, y * 255 / 479, 128 + (x ^ y) % 64);
        headless::SetDesktop(desktop.data(), 640, 480, 640);
    }
    // Ticks until the state leaves Dropping (or limit).
    int TicksUntilDropped(int limit) {
        int ticks = 0;
        // A result equal to limit can mean that the balls are still dropping, so callers compare
        // it with the limit or an exact count.
        while (SaverState == Dropping && ticks < limit) {
            Run(10);
            ticks++;
        }
        return ticks;
    }
    std::vector<uint32_t> desktop;
};

TEST_F(DropTest, ColumnsAndFloorsOn640By480) {
    StartSaver();
    Run(0);
    ASSERT_EQ(SaverState, Dropping);
    EXPECT_EQ(Settings.BallPixels, 100);
    for (int k = 0; k < 6; k++) {
        const Ball& b = BallTable[0][k];
        // Six sprites of 50 are centred: (640 - 300) / 2 = 170. They start at -60, wholly above
        // the screen, and their size does not follow BallPixels, which is 100.
        EXPECT_EQ(b.Sprite.X, 170 + 50 * k);
        EXPECT_EQ(b.Sprite.Y, -60);
        EXPECT_EQ(b.Sprite.Width, 50);
        EXPECT_EQ(b.Square.left, -60);
        EXPECT_EQ(b.Square.top, -60);
        EXPECT_EQ(b.Square.right, -10);
        EXPECT_EQ(b.Square.bottom, -10);
    }
}

TEST_F(DropTest, TheFirstBallFallsBouncesAndRestsIn79Ticks) {
    StartSaver();
    Run(0);
    std::vector<int> bounces;
    int ticks = 0;
    while (CurrentBall == 0 && ticks < 500) {
        Run(10);
        ticks++;
        // 430 is the floor, 480 - 50. A negative speed there means that the ball has just landed
        // and been turned round.
        if (BallTable[0][0].Sprite.DrawY == 430 && DropVelocity < 0) bounces.push_back(DropVelocity);
        if (ticks == 31) {
            // The speed grows by 1 a tick, so 31 ticks cover 496 of the 490 pixels to the floor;
            // 31 is then halved and turned to -15.
            EXPECT_EQ(DropVelocity, -15);
        }
    }
    // 31 ticks of falling, then flights of 29, 13 and 5 ticks after the speeds -15, -7 and -3, and
    // one last tick after -1.
    EXPECT_EQ(ticks, 79);
    EXPECT_EQ(BallTable[0][0].Sprite.DrawY, 430);
    EXPECT_EQ(bounces, (std::vector<int>{-15, -7, -3, -1}));
    EXPECT_EQ(DropVelocity, 0);  // the second ball starts with speed 0
    Run(10);
    EXPECT_EQ(DropVelocity, 1);
    EXPECT_EQ(BallTable[0][1].Sprite.DrawY, -59);
}

TEST_F(DropTest, AFullTableDropsIn3471TicksAndEndsOnce) {
    SetKey("Lines", "5");
    SetKey("Balls", "10");
    SetKey("DisplayRandom", "0");
    StartSaver();
    Run(0);
    EXPECT_EQ(TicksUntilDropped(5000), 3471);
    EXPECT_EQ(SaverState, Repainting);
    // Both are back at 0 so that repainting begins with the first ball.
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(CurrentBall, 0);
    // The lines rest as rows from the bottom edge up: line l on floor
    // 480 - 50 (l + 1).  The sprites are gone, so look at the grid squares
    // that repainting uses next.
    EXPECT_EQ(BallTable[0][0].Square.left, BallTable[0][0].CentreX - 50);
    Run(6005);  // balls 0 to 5 of line 0 repainted; ball 5 is on the screen
    const Ball& b = BallTable[0][5];
    EXPECT_EQ(Pixel(b.CentreX, b.Square.top + 14), BandPixel(b.Number));
}

TEST_F(DropTest, RemovingTheSpritesBringsThePictureBackExactly) {
    for (int clear = 0; clear < 2; clear++) {
        Prepare(640, 480);
        UseDesktop();
        SetKey("Clear", clear ? "1" : "0");
        SetKey("Lines", "2");
        SetKey("Balls", "4");
        StartSaver();
        Run(0);
        // The sprites are still above the screen, so this is the bare picture, cleared or not.
        std::vector<uint32_t> before = Screen();
        if (!clear) {
            EXPECT_EQ(before, desktop);
        }
        // Staying under the limit shows that the drop ended by itself.
        ASSERT_LT(TicksUntilDropped(5000), 5000);
        EXPECT_EQ(SaverState, Scattering);
        EXPECT_EQ(Screen(), before) << "clear " << clear;
        DestroyWindow(SaverWindow);
        Run(0);
    }
}

TEST_F(DropTest, SpritesShowTheScreenThroughAndNeverLoseAPixel) {
    UseDesktop();
    SetKey("Balls", "1");
    StartSaver();
    Run(0);
    const Sprite& s = BallTable[0][0].Sprite;

    // The sprite's picture, read once.
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, s.Image);
    std::vector<COLORREF> image(50 * 50);
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 50; x++) image[y * 50 + x] = GetPixel(memory, x, y);
    // A bitmap can be selected into only one device context at a time, so it is released before
    // the saver draws with it.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    EXPECT_EQ(image[0], TransparentColour);
    EXPECT_EQ(image[49 * 50 + 49], TransparentColour);
    EXPECT_EQ(image[25], RGB(0, 0, 255));  // the outline is blue
    int blueInside = 0;
    for (int y = 15; y < 35; y++)
        for (int x = 15; x < 35; x++) blueInside += image[y * 50 + x] == RGB(0, 0, 255);
    EXPECT_GT(blueInside, 10);  // so is the numeral

    int ticks = 0;
    while (SaverState == Dropping && ticks < 200) {
        Run(10);
        ticks++;
        // On the last tick the sprite has been taken off the screen, so there is nothing left to
        // overlay.
        if (SaverState != Dropping) break;
        // Built afresh from the desktop each tick, so anything left at the sprite's previous
        // position makes the comparison fail.
        std::vector<uint32_t> expected = desktop;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 50; x++) {
                int sx = s.DrawX + x, sy = s.DrawY + y;
                COLORREF c = image[y * 50 + x];
                if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480 || c == TransparentColour) continue;
                expected[sy * 640 + sx] = PixelOf(c);
            }
        ASSERT_EQ(Screen(), expected) << "tick " << ticks << " at y " << s.DrawY;
    }
    EXPECT_EQ(ticks, 79);
    EXPECT_EQ(Screen(), desktop);
}

TEST_F(DropTest, DestructionMidDropReleasesEverySprite) {
    GdiLiveCounts before = GetGdiLiveCounts();
    SetKey("Lines", "3");
    SetKey("Balls", "10");
    StartSaver();
    // 50 ticks, fewer than the 79 of the first ball, so all 3 * 10 sprites still exist.
    Run(500);
    // Two bitmaps a sprite, and the window's own pixels.
    EXPECT_EQ(GetGdiLiveCounts().bitmaps, before.bitmaps + 60 + 1);
    DestroyWindow(SaverWindow);
    Run(0);
    EXPECT_EQ(GetGdiLiveCounts().bitmaps, before.bitmaps);
    EXPECT_EQ(GetGdiLiveCounts().deviceContexts, before.deviceContexts);
}
