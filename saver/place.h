// The steps of the placing, repainting and scattering states: each paints
// the current ball (CurrentLine, CurrentBall) once.
#pragma once

#include "platform/platform.h"

// Paints the ball in its grid square, saving what is under it first (not
// when its footprints are to stay on the screen).
void PlaceNextBall(HWND window);
// Takes the ball off and paints it again in the same square.
void RepaintNextBall(HWND window);
// Takes the ball off and paints it at a random place that overlaps no
// other ball of its line, saving what is under it first.
void ScatterNextBall(HWND window);
