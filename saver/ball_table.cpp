// The ball table, the random generator, number picking and the grid layout.
//
// All layout arithmetic is 16-bit signed with every division truncating
// toward zero, each taken separately, as the original saver computed it.
#include "saver/ball_table.h"

#include <cstring>

#include "settings/settings.h"

// Holds the balls in play and fills them in: numbers come from one process-wide generator, places
// from the client rectangle and the ball size in Settings. Seeding comes before picking, and
// ClientRect and Settings.BallPixels must be set before the layout. Picking and layout touch
// different fields, so either can be redone alone. Loops take their limits from LinesInUse and
// BallsInUse, which keeps them inside the tables whatever Settings holds.
Ball BallTable[MAX_LINES][MAX_BALLS];
Ball DrawTable[MAX_BALLS];
RECT ClientRect;

static uint32_t RandomState;
static uint16_t RandomSeed;

// The seed is kept apart because the state changes with each value drawn; seeding again with it
// replays the same sequence.
void SeedRandom(uint16_t seed) {
    RandomState = seed;
    RandomSeed = seed;
}

uint16_t GeneratorSeed() { return RandomSeed; }

// Bits 16 to 30 of the state form the value; the mask keeps it from turning negative in 16 bits.
int16_t NextRandom() {
    RandomState = RandomState * 214013u + 2531011u;
    return (int16_t)((RandomState >> 16) & 0x7FFF);
}

// Seeds one apart give first values just 3 or 4 apart (214013 / 65536), often the same ball
// number. Throwing values away lets such sequences drift apart.
void SeedGenerator() {
    SeedRandom((uint16_t)GetCalendarTime());
    for (int i = 0; i < 100; i++) NextRandom();
}

int16_t LinesInUse() {
    if (Settings.Lines < 1) return 1;
    if (Settings.Lines > MAX_LINES) return MAX_LINES;
    return Settings.Lines;
}

int16_t BallsInUse() {
    if (Settings.Balls < 1) return 1;
    if (Settings.Balls > MAX_BALLS) return MAX_BALLS;
    return Settings.Balls;
}

int16_t NumberFromRandom(int16_t value) { return (int16_t)(value / 682 + 1); }

// Draws again until the number is new to this line. This ends because a line has at most 10 balls
// and there are 49 numbers.
void PickLineNumbers(Ball* line) {
    int16_t balls = BallsInUse();
    for (int16_t i = 0; i < balls; i++) {
        int16_t candidate;
        bool repeated;
        do {
            candidate = NumberFromRandom(NextRandom());
            repeated = false;
            for (int16_t j = 0; j < i; j++)
                if (line[j].Number == candidate) repeated = true;
        } while (repeated);
        line[i].Number = candidate;
    }
}

void PickAllLines() {
    int16_t lines = LinesInUse();
    for (int16_t l = 0; l < lines; l++) PickLineNumbers(BallTable[l]);
}

// Repeats cost extra draws, so the count cannot be known beforehand; the picking is really done,
// on a scratch table.
void SkipAllLines() {
    Ball scratch[MAX_LINES][MAX_BALLS] = {};
    int16_t lines = LinesInUse();
    for (int16_t l = 0; l < lines; l++) PickLineNumbers(scratch[l]);
}

// For 640 x 480, one line of 6 balls and size 50, ball 0 is centred at 320 - 150 + 25 = 195, 240
// and its square runs from 170, 215 to 220, 265.
void LayOutBall(int16_t line, int16_t ball) {
    int16_t p = Settings.BallPixels;
    int16_t w = ClientRect.right - ClientRect.left;
    int16_t h = ClientRect.bottom - ClientRect.top;
    Ball* b = &BallTable[line][ball];
    b->CentreY = (int16_t)(h / 2 - (LinesInUse() * p) / 2 + p / 2 + line * p);
    b->CentreX = (int16_t)(w / 2 - (BallsInUse() * p) / 2 + p / 2 + ball * p);
    b->Square.left = (int16_t)(b->CentreX - p / 2);
    b->Square.top = (int16_t)(b->CentreY - p / 2);
    b->Square.right = (int16_t)(b->CentreX + p / 2);
    b->Square.bottom = (int16_t)(b->CentreY + p / 2);
}

// Keeps the numbers. Bitmap handles are cleared, not deleted, so any live ones must be released
// beforehand.
void ResetBallTable() {
    int16_t lines = LinesInUse(), balls = BallsInUse();
    for (int16_t l = 0; l < lines; l++)
        for (int16_t b = 0; b < balls; b++) {
            LayOutBall(l, b);
            BallTable[l][b].SavedBackground = 0;
            memset(&BallTable[l][b].Sprite, 0, sizeof(struct Sprite));
        }
}

void ResetBallTableForTests() {
    memset(BallTable, 0, sizeof BallTable);
    memset(DrawTable, 0, sizeof DrawTable);
    memset(&ClientRect, 0, sizeof ClientRect);
    RandomState = 0;
    RandomSeed = 0;
}
