// The Demoraliser run: what playing the lines would cost before one wins.
#include "saver/demoraliser.h"

#include <cstdio>
#include <cstring>

#include "saver/paint.h"
#include "saver/saver_window.h"
#include "settings/settings.h"

// Plays simulated draws against the lines in BallTable until one wins, then flashes that line.
// TotaliseNextDraw adds the cost, draws into DrawTable and compares; on a win it stores
// WinningLine, changes SaverState and restarts the timer for FlashWinningLine. Both rely on
// squares stored by earlier painting. Settings.BallPixels is shared working state: the display
// functions overwrite it with the row size or with 50, so each sets it before painting.
int16_t WinningLine = -1;
int16_t FlashPhase;

static int16_t ScreenWidth() { return ClientRect.right - ClientRect.left; }
static int16_t ScreenHeight() { return ClientRect.bottom - ClientRect.top; }

// The 150 pixels kept free at the bottom hold the drawn balls and the total. On 640 x 480 with 6
// balls and 5 lines, across is 106 and down is 330 / 5 = 66, so the cell is 66 and the rows end at
// 330.
int16_t RowCellSize() {
    int16_t across = (int16_t)(ScreenWidth() / BallsInUse());
    int16_t down = (int16_t)((ScreenHeight() - 150) / LinesInUse());
    // A screen less than 150 pixels high leaves no room for the rows; the
    // balls then shrink to nothing rather than to a negative size.
    int16_t size = across < down ? across : down;
    return size < 0 ? (int16_t)0 : size;
}

// The numeral font for side, with black numerals.
static NumeralFont SelectBlackNumerals(HDC dc, int16_t side) {
    NumeralFont numerals = SelectNumeralFont(dc, side);
    SetTextColor(dc, RGB(0, 0, 0));
    return numerals;
}

// BallPixels has to be set first, because ShowLine reads it as the cell size. One font serves all
// the rows.
void ShowAllLines(HDC dc) {
    Settings.BallPixels = RowCellSize();
    NumeralFont numerals = SelectBlackNumerals(dc, Settings.BallPixels);
    int16_t lines = LinesInUse();
    for (int16_t l = 0; l < lines; l++)
        ShowLine(dc, l, (int16_t)(BallsInUse() * Settings.BallPixels));
    ReleaseNumeralFont(dc, numerals);
}

void ShowLine(HDC dc, int16_t line, int16_t rowWidth) {
    int16_t c = Settings.BallPixels;
    int16_t cy = (int16_t)(line * c + c / 2);
    int16_t balls = BallsInUse();
    for (int16_t j = 0; j < balls; j++) {
        Ball* ball = &BallTable[line][j];
        int16_t cx = (int16_t)(ScreenWidth() / 2 - rowWidth / 2 + c / 2 + j * c);
        SetRect(&ball->Square, cx - c / 2, cy - c / 2, cx + c / 2, cy + c / 2);
        ball->CentreX = cx;
        ball->CentreY = cy;
        PaintBall(dc, ball, FALSE);
    }
}

// Uses a fixed size of 50, whatever the rows use, and leaves BallPixels at 50. On a screen 480
// high the strip runs from y 355 to 405, below the rows.
void ShowDrawnBalls(HDC dc) {
    Settings.BallPixels = 50;
    NumeralFont numerals = SelectBlackNumerals(dc, 50);
    int16_t balls = BallsInUse(), h = ScreenHeight();
    for (int16_t i = 0; i < balls; i++) {
        Ball* ball = &DrawTable[i];
        int16_t cx = (int16_t)(ScreenWidth() / 2 - (balls * 50) / 2 + 25 + i * 50);
        SetRect(&ball->Square, cx - 25, h - 125, cx + 25, h - 75);
        ball->CentreX = cx;
        ball->CentreY = (int16_t)(h - 100);
        PaintBall(dc, ball, FALSE);
    }
    ReleaseNumeralFont(dc, numerals);
}

// If the font cannot be made, the text appears in the font already selected. Passing black as the
// colour hides the figures against the black background, which the flash uses.
void ShowTotal(HDC dc, COLORREF colour) {
    HFONT font = CreateFont(-50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    char text[400];
    int count = FormatTotal(text, sizeof text);
    DWORD extent = GetTextExtent(dc, text, count);
    int16_t w = (int16_t)LOWORD(extent), h = (int16_t)HIWORD(extent);
    SetTextColor(dc, colour);
    SetBkColor(dc, RGB(0, 0, 0));
    TextOut(dc, ScreenWidth() / 2 - w / 2, ScreenHeight() - (h + 10), text, count);
    // The font must be out of the device context before it is deleted.
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
}

// snprintf returns the length the full text would have had. A text of 450 characters in a buffer
// of 400 is cut, and 399 is returned, so callers never read past the buffer. A failure gives 0.
int FormatTotal(char* text, int size) {
    int count = snprintf(text, size, "%s%.2f", Settings.TotaliserPrefix, Settings.TotaliserCount);
    if (count < 0) return 0;
    return count >= size ? size - 1 : count;
}

void TotaliseNextDraw(HWND window) {
    HDC dc = GetDC(window);
    // A draw costs one entry per line: 5 lines at 1.50 add 7.50.
    Settings.TotaliserCount = Settings.TotaliserCount + LinesInUse() * (double)Settings.TotaliserCost;
    ShowTotal(dc, RGB(255, 255, 0));
    PickLineNumbers(DrawTable);
    if (Settings.DisplayDraw) ShowDrawnBalls(dc);
    WinningLine = FindWinningLine();
    if (WinningLine != -1) {
        // The draw timer is replaced by one of 500 ms under the same id, so draws stop and the
        // flash gets the ticks. TimerRunning records whether the new timer started.
        KillTimer(window, SAVER_TIMER_ID);
        SaverState = JackpotFlash;
        TimerRunning = (int16_t)(SetTimer(window, SAVER_TIMER_ID, 500, nullptr) != 0);
    }
    ReleaseDC(window, dc);
}

// Order does not matter: 3 7 12 wins against a draw of 12 3 7. Numbers do not repeat within a line
// or a draw and both have the same count, so finding every number means the sets are equal. If
// several lines win, the first is returned.
int16_t FindWinningLine() {
    int16_t lines = LinesInUse(), balls = BallsInUse();
    for (int16_t i = 0; i < lines; i++) {
        bool matches = true;
        for (int16_t j = 0; j < balls && matches; j++) {
            bool drawn = false;
            for (int16_t k = 0; k < balls; k++)
                if (BallTable[i][j].Number == DrawTable[k].Number) drawn = true;
            matches = drawn;
        }
        if (matches) return i;
    }
    return -1;
}

// Needs a winning line; -1 is not a valid row. The two phases alternate the winning row with the
// drawn balls, starting from phase 0, which shows the draw and blanks the total.
void FlashWinningLine(HWND window) {
    Settings.BallPixels = RowCellSize();
    HDC dc = GetDC(window);
    int16_t balls = BallsInUse();
    int16_t rowWidth = (int16_t)(balls * Settings.BallPixels);
    NumeralFont numerals;

    if (FlashPhase == 1) {
        if (Settings.DisplayDraw)
            for (int16_t i = 0; i < balls; i++) RestoreBall(dc, &DrawTable[i]);
        numerals = SelectBlackNumerals(dc, Settings.BallPixels);
        ShowLine(dc, WinningLine, rowWidth);
        ReleaseNumeralFont(dc, numerals);
        ShowTotal(dc, RGB(255, 255, 0));
    } else {
        // The drawn balls keep the 50-pixel squares from ShowDrawnBalls, so size and numerals have
        // to match them, not the rows.
        Settings.BallPixels = 50;
        numerals = SelectBlackNumerals(dc, 50);
        if (Settings.DisplayDraw)
            for (int16_t i = 0; i < balls; i++) PaintBall(dc, &DrawTable[i], FALSE);
        ReleaseNumeralFont(dc, numerals);
        for (int16_t j = 0; j < balls; j++) RestoreBall(dc, &BallTable[WinningLine][j]);
        ShowTotal(dc, RGB(0, 0, 0));
    }
    FlashPhase = (int16_t)!FlashPhase;
    ReleaseDC(window, dc);
}

void ResetDemoraliserForTests() {
    WinningLine = -1;
    FlashPhase = 0;
}
