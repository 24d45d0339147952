// Painting one ball: its colour band, the growing rings, the outline and the
// numeral; saving the screen under it and taking it off again.
#pragma once

#include "saver/ball_table.h"

// The fill colour of a number's band of ten.
COLORREF BandColour(int16_t number);
// Pixels of radius per ring for a BallSize.
int16_t RingStep(int16_t ballSize);
// "Arial Bold" at a character height of side / 2; the caller selects and
// deletes it.
HFONT CreateNumeralFont(int16_t side);
// The numeral font for side made and selected into dc, with the font it
// replaced; ReleaseNumeralFont selects that back and deletes the numerals.
struct NumeralFont {
    HFONT font;
    HGDIOBJ previous;
};
NumeralFont SelectNumeralFont(HDC dc, int16_t side);
void ReleaseNumeralFont(HDC dc, NumeralFont numerals);

void PaintBall(HDC dc, Ball* ball, BOOL rings);
void SaveBallBackground(HDC dc, Ball* ball);
void RestoreBall(HDC dc, Ball* ball);
void ReleaseBallBackgrounds();
