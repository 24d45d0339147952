// The Demoraliser: the lines as rows at the top, a simulated draw ten times
// a second, the running cost in large yellow figures at the bottom, and the
// flash of a winning line.
#pragma once

#include "saver/ball_table.h"

extern int16_t WinningLine;
extern int16_t FlashPhase;

int16_t RowCellSize();
void ShowAllLines(HDC dc);
void ShowLine(HDC dc, int16_t line, int16_t rowWidth);
void ShowDrawnBalls(HDC dc);
void ShowTotal(HDC dc, COLORREF colour);
// The prefix followed by the total with two decimals; returns its length.
int FormatTotal(char* text, int size);
void TotaliseNextDraw(HWND window);
int16_t FindWinningLine();
void FlashWinningLine(HWND window);

void ResetDemoraliserForTests();
