// Dropping balls: every ball becomes a 50 x 50 sprite above the top edge;
// one at a time they fall, bounce and come to rest in rows stacked from the
// bottom edge, painted through a mask so the screen shows round them.
#pragma once

#include "saver/ball_table.h"

#define SPRITE_SIZE 50

extern const COLORREF TransparentColour;
extern int16_t DropVelocity;

void BuildDropSprite(HWND window, Ball* ball, int16_t line, int16_t index);
void MakeSpriteImage(HDC dc, HBITMAP source, int16_t x, int16_t y, int16_t width,
                     int16_t height, struct Sprite* sprite);
void SaveSpriteUnderneath(HDC dc, struct Sprite* sprite);
void ShowSprite(HDC dc, struct Sprite* sprite);
void MoveSprite(HWND window, int16_t x, int16_t y, struct Sprite* sprite);
int16_t DropNextBall(HWND window);
void RemoveSprite(HWND window, Ball* ball);
void ReleaseSprite(struct Sprite* sprite);

void ResetDropForTests();
