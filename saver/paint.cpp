// Ball painting.  PaintBall makes and deletes one brush and nothing else;
// the saved backgrounds are made once per ball and reused.
#include "saver/paint.h"

#include <cstdio>
#include <cstring>

#include "saver/saver_window.h"
#include "settings/settings.h"

// Draws a ball as a filled disc with its number centred, and keeps a copy of the screen beneath so
// the ball can be taken off again. The order matters: SaveBallBackground has to run before
// PaintBall, or the copy would contain the ball itself. A ball that moves is restored while Square
// still holds its old place, then saved and painted at the new one. PaintBall writes in whatever
// font dc holds, so callers wrap it in SelectNumeralFont and ReleaseNumeralFont.
COLORREF BandColour(int16_t number) {
    if (number < 10) return RGB(255, 255, 255);
    if (number < 20) return RGB(0, 255, 255);
    if (number < 30) return RGB(255, 0, 255);
    if (number < 40) return RGB(0, 255, 0);
    return RGB(255, 255, 0);
}

int16_t RingStep(int16_t ballSize) {
    if (ballSize == 0) return 1;
    if (ballSize == 1) return 2;
    return 3;
}

HFONT CreateNumeralFont(int16_t side) {
    // The negative height asks for character height rather than cell height: side 100 gives -50.
    return CreateFont(-(side / 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
}

NumeralFont SelectNumeralFont(HDC dc, int16_t side) {
    NumeralFont numerals;
    numerals.font = CreateNumeralFont(side);
    numerals.previous = numerals.font ? SelectObject(dc, numerals.font) : nullptr;
    return numerals;
}

void ReleaseNumeralFont(HDC dc, NumeralFont numerals) {
    // The old font goes back first, because a font must not be deleted while a device context
    // holds it.
    if (numerals.previous) SelectObject(dc, numerals.previous);
    if (numerals.font) DeleteObject(numerals.font);
}

void PaintBall(HDC dc, Ball* ball, BOOL rings) {
    int16_t p = Settings.BallPixels;
    HGDIOBJ oldPen = SelectObject(dc, OutlinePen);
    HBRUSH brush = CreateSolidBrush(BandColour(ball->Number));
    HGDIOBJ oldBrush = SelectObject(dc, brush);

    if (rings) {
        int16_t step = RingStep(Settings.BallSize);
        // Each filled disc covers the smaller one before it, so the ball seems to grow. With p 100
        // and step 2, k runs from 0 to 24 and the radius from 1 to 49.
        for (int16_t k = 0; k * step < p / 2; k++) {
            int16_t r = (int16_t)(k * step + 1);
            Ellipse(dc, ball->CentreX - r, ball->CentreY - r, ball->CentreX + r,
                    ball->CentreY + r);
        }
    }
    Ellipse(dc, ball->Square.left, ball->Square.top, ball->Square.right, ball->Square.bottom);

    char text[8];
    int count = snprintf(text, sizeof text, "%d", ball->Number);
    DWORD extent = GetTextExtent(dc, text, count);
    int16_t w = (int16_t)LOWORD(extent), h = (int16_t)HIWORD(extent);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, ball->Square.left + p / 2 - w / 2, ball->Square.top + p / 2 - h / 2, text,
            count);

    if (oldPen) SelectObject(dc, oldPen);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (brush) DeleteObject(brush);
}

void SaveBallBackground(HDC dc, Ball* ball) {
    int16_t p = Settings.BallPixels;
    // Created from dc because a new memory context starts with a monochrome bitmap. The bitmap
    // keeps its first size, so BallPixels must not change while it exists.
    if (!ball->SavedBackground) ball->SavedBackground = CreateCompatibleBitmap(dc, p, p);
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, ball->SavedBackground);
    if (old) {
        BitBlt(memory, 0, 0, p, p, dc, ball->Square.left, ball->Square.top, SRCCOPY);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
}

// A ball taken off leaves a black disc, its footprint, instead of the
// picture under it.
static bool LeavesFootprint() {
    if (SaverState == JackpotFlash) return true;
    return Settings.FootPrints && Settings.DisplayRandom && !Settings.Totaliser;
}

void RestoreBall(HDC dc, Ball* ball) {
    if (LeavesFootprint()) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Ellipse(dc, ball->Square.left, ball->Square.top, ball->Square.right, ball->Square.bottom);
        if (old) SelectObject(dc, old);
        return;
    }
    int16_t p = Settings.BallPixels;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    // Without a saved copy the screen stays as it is.
    if (ball->SavedBackground) {
        HGDIOBJ old = SelectObject(memory, ball->SavedBackground);
        if (old) {
            BitBlt(dc, ball->Square.left, ball->Square.top, p, p, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
        }
    }
    DeleteDC(memory);
}

void ReleaseBallBackgrounds() {
    int16_t lines = LinesInUse(), balls = BallsInUse();
    for (int16_t l = 0; l < lines; l++)
        for (int16_t b = 0; b < balls; b++)
            if (BallTable[l][b].SavedBackground) {
                DeleteObject(BallTable[l][b].SavedBackground);
                // Cleared so that a later save makes a new bitmap and a second release skips this
                // one.
                BallTable[l][b].SavedBackground = 0;
            }
}
