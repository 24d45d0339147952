// Placing, repainting and scattering: the step of one tick paints the
// current ball, in its grid square (saving what is under it first) or
// again over what it left, or at a random free place on the screen after
// taking it off its old one.
#include "saver/place.h"

#include "saver/paint.h"
#include "saver/saver_window.h"
#include "settings/settings.h"

// A scattered ball that finds no free place within this many tries keeps
// the last place tried, so a crowded screen cannot stall the saver.
static const int ScatterTries = 1000;

// Paints the current ball in its square, after saving or restoring what is
// under it.
static void PaintCurrentBall(HWND window, bool save) {
    Ball* ball = &BallTable[CurrentLine][CurrentBall];
    HDC dc = GetDC(window);
    NumeralFont numerals = SelectNumeralFont(dc, Settings.BallPixels);
    if (save) {
        if (!(Settings.FootPrints && Settings.DisplayRandom && !Settings.Totaliser))
            SaveBallBackground(dc, ball);
    } else {
        RestoreBall(dc, ball);
    }
    PaintBall(dc, ball, TRUE);
    ReleaseNumeralFont(dc, numerals);
    ReleaseDC(window, dc);
}

void PlaceNextBall(HWND window) { PaintCurrentBall(window, true); }

void RepaintNextBall(HWND window) { PaintCurrentBall(window, false); }

static bool OverlapsLine(const Ball* ball) {
    int16_t balls = BallsInUse();
    for (int16_t b = 0; b < balls; b++) {
        if (b == CurrentBall) continue;
        RECT overlap;
        if (IntersectRect(&overlap, &ball->Square, &BallTable[CurrentLine][b].Square))
            return true;
    }
    return false;
}

void ScatterNextBall(HWND window) {
    Ball* ball = &BallTable[CurrentLine][CurrentBall];
    int16_t p = Settings.BallPixels, h = (int16_t)(p / 2);
    int16_t w = ClientRect.right - ClientRect.left, ht = ClientRect.bottom - ClientRect.top;

    HDC dc = GetDC(window);
    NumeralFont numerals = SelectNumeralFont(dc, p);

    RestoreBall(dc, ball);

    // A screen narrower than half a ball would divide by zero; such a screen
    // gets the smallest step instead.
    int16_t stepX = (int16_t)(w - h > 0 ? 32767 / (w - h) : 32767);
    int16_t stepY = (int16_t)(ht - h > 0 ? 32767 / (ht - h) : 32767);
    if (stepX == 0) stepX = 1;
    if (stepY == 0) stepY = 1;
    for (int tries = 0; tries < ScatterTries; tries++) {
        int16_t x = (int16_t)(NextRandom() / stepX + h / 2);
        int16_t y = (int16_t)(NextRandom() / stepY + h / 2);
        ball->Square.left = (int16_t)(x - h);
        ball->Square.top = (int16_t)(y - h);
        ball->Square.right = (int16_t)(x + h);
        ball->Square.bottom = (int16_t)(y + h);
        ball->CentreX = x;
        ball->CentreY = y;
        if (!OverlapsLine(ball)) break;
    }

    SaveBallBackground(dc, ball);
    PaintBall(dc, ball, TRUE);

    ReleaseNumeralFont(dc, numerals);
    ReleaseDC(window, dc);
}
