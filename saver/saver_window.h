// The saver window procedure and its animation states, driven by one timer.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum : int16_t {
    Placing = 0,
    Repainting = 1,
    Scattering = 2,
    Totalising = 3,
    JackpotFlash = 4,
    Dropping = 5,
};

#define SAVER_TIMER_ID 200

extern int16_t SaverState;
extern int16_t CurrentLine;
extern int16_t CurrentBall;
extern int16_t TimerRunning;
extern HPEN OutlinePen;
// Set in hack mode, whose windows come in every size down to a settings
// program's preview pane: a grid of lines and balls too large for the
// window is laid out with the largest ball size at which it fits (the
// smallest when none does).  The saver's own full screen keeps the chosen
// size.
extern BOOL FitBallsToWindow;

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Writes TotaliserCount as "%f" in full, or empty after a jackpot.
void StoreTotal();

// Back to the state of a fresh process (tests).
void ResetSaverWindowForTests();
