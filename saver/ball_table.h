// The ball table: up to five lines of up to ten balls, each with its number,
// its square on the screen and the bitmaps the animations keep for it; the
// table of one simulated draw; the process's random generator; number
// picking and the centred grid layout.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#define MAX_LINES 5
#define MAX_BALLS 10

struct Sprite {
    int16_t X, Y;          // top-left corner as last requested
    int16_t DrawX, DrawY;  // top-left corner where the image stands
    int16_t Width, Height;
    HBITMAP Image;       // the ball on a background of the colour key
    HBITMAP Underneath;  // the screen under the sprite, without it
};

struct Ball {
    RECT Square;  // first member: a ball can be used as a rectangle
    int16_t Number;
    int16_t CentreX;
    int16_t CentreY;
    HBITMAP SavedBackground;
    struct Sprite Sprite;
};

extern Ball BallTable[MAX_LINES][MAX_BALLS];
extern Ball DrawTable[MAX_BALLS];
extern RECT ClientRect;

// The generator: a 32-bit state, values 0 to 32767.
void SeedRandom(uint16_t seed);
// The seed of the last SeedRandom.
uint16_t GeneratorSeed();
int16_t NextRandom();
// Seeds with the low 16 bits of the calendar time and throws 100 values away.
void SeedGenerator();
// The number a generator value gives: 0 to 681 give 1, ..., 32736 and up 49.
int16_t NumberFromRandom(int16_t value);

// The number of lines and balls in use, kept inside the tables.
int16_t LinesInUse();
int16_t BallsInUse();

void PickLineNumbers(Ball* line);
void PickAllLines();
// Draws from the generator exactly what PickAllLines would, into nothing.
void SkipAllLines();
void LayOutBall(int16_t line, int16_t ball);
void ResetBallTable();

void ResetBallTableForTests();
