// The saver window procedure: prepares the ball table at creation, starts the
// one timer when the background is first erased, advances the animation one
// step per tick through its states, and frees its drawing objects and stores
// the Demoraliser's total when it is destroyed.  Each state's step for one
// ball is in place.cpp (placing, repainting, scattering), drop.cpp and
// demoraliser.cpp.
#include "saver/saver_window.h"

#include <cstdio>

#include "saver/ball_table.h"
#include "saver/demoraliser.h"
#include "saver/drop.h"
#include "saver/paint.h"
#include "saver/place.h"
#include "saver/stored_lines.h"
#include "settings/keys.h"
#include "settings/settings.h"
#include "saverbase/saver_base.h"

int16_t SaverState;
int16_t CurrentLine;
int16_t CurrentBall;
int16_t TimerRunning;
HPEN OutlinePen;
BOOL FitBallsToWindow;

static void StartTimer(HWND window, UINT interval) {
    TimerRunning = (int16_t)(SetTimer(window, SAVER_TIMER_ID, interval, nullptr) != 0);
}

static void CreateOutlinePen(COLORREF colour) {
    if (OutlinePen) DeleteObject(OutlinePen);
    OutlinePen = CreatePen(PS_SOLID, 1, colour);
}

// Clears the screen and shows the lines as rows, then hands over to the
// Demoraliser's draws.
static void BeginTotalising(HWND window) {
    HDC dc = GetDC(window);
    FillRect(dc, &ClientRect, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ShowAllLines(dc);
    ReleaseDC(window, dc);
    SaverState = Totalising;
}

static void RestoreLine(HDC dc, int16_t line) {
    int16_t balls = BallsInUse();
    for (int16_t b = 0; b < balls; b++) RestoreBall(dc, &BallTable[line][b]);
}

// The step taken when the current line is complete.
static void EndOfLine(HWND window) {
    int16_t lines = LinesInUse();
    bool tableTakenOff = false;

    CurrentLine++;
    if (CurrentLine == lines) {
        if (SaverState == Placing) {
            if (lines > 1) {
                HDC dc = GetDC(window);
                for (int16_t l = 0; l < lines; l++) RestoreLine(dc, l);
                ReleaseDC(window, dc);
                tableTakenOff = true;
            }
            if (Settings.Totaliser) {
                KillTimer(window, SAVER_TIMER_ID);
                BeginTotalising(window);
                StartTimer(window, 100);
            } else {
                SaverState = Settings.DisplayRandom ? Scattering : Repainting;
            }
        }
        CurrentLine = 0;
    }
    if (SaverState == Scattering && lines > 1 && !tableTakenOff) {
        int16_t previous = CurrentLine == 0 ? (int16_t)(lines - 1) : (int16_t)(CurrentLine - 1);
        HDC dc = GetDC(window);
        RestoreLine(dc, previous);
        ReleaseDC(window, dc);
    }
    CurrentBall = 0;
}

static void EndDropping(HWND window) {
    int16_t lines = LinesInUse(), balls = BallsInUse();
    KillTimer(window, SAVER_TIMER_ID);
    for (int16_t l = 0; l < lines; l++)
        for (int16_t b = 0; b < balls; b++) RemoveSprite(window, &BallTable[l][b]);
    CreateOutlinePen(RGB(0, 0, 0));
    if (Settings.Totaliser) {
        BeginTotalising(window);
        StartTimer(window, 100);
        return;
    }
    if (Settings.DisplayRandom) {
        SaverState = Scattering;
    } else {
        // The drop left every square at a placeholder off the screen; the
        // repainted balls go back to their grid squares.
        SaverState = Repainting;
        for (int16_t l = 0; l < lines; l++)
            for (int16_t b = 0; b < balls; b++) LayOutBall(l, b);
    }
    StartTimer(window, 1000);
}

static void OnTimer(HWND window) {
    if ((SaverState == Placing || SaverState == Repainting || SaverState == Scattering) &&
        CurrentBall == BallsInUse())
        EndOfLine(window);

    switch (SaverState) {
    case Placing:
        PlaceNextBall(window);
        CurrentBall++;
        break;
    case Repainting:
        RepaintNextBall(window);
        CurrentBall++;
        break;
    case Scattering:
        ScatterNextBall(window);
        CurrentBall++;
        break;
    case Totalising:
        TotaliseNextDraw(window);
        break;
    case JackpotFlash:
        FlashWinningLine(window);
        break;
    case Dropping:
        if (DropNextBall(window) == 1) EndDropping(window);
        break;
    }
}

// A cost below 0 can only come from a hand edit (the Demoraliser dialog
// refuses one); the total would fall at every draw.  The saver counts 0
// instead and says so once, the first time it meets one.
static bool NegativeCostTold;

static void TakeNegativeCostAsZero() {
    if (!(Settings.TotaliserCost < 0)) return;
    if (!NegativeCostTold)
        fprintf(stderr, "kelvora: TotaliserCost %.2f is below 0; the Demoraliser counts 0\n",
                (double)Settings.TotaliserCost);
    NegativeCostTold = true;
    Settings.TotaliserCost = 0;
}

// The largest ball size, down to the smallest, at which the grid of lines
// and balls fits the window.
static void FitBallSize() {
    int16_t w = ClientRect.right - ClientRect.left;
    int16_t h = ClientRect.bottom - ClientRect.top;
    while (Settings.BallPixels > 50 &&
           (BallsInUse() * Settings.BallPixels > w || LinesInUse() * Settings.BallPixels > h)) {
        Settings.BallSize = Settings.BallPixels == 150 ? 1 : 0;
        Settings.BallPixels = BallPixelsFor(Settings.BallSize);
    }
}

static void OnCreate(HWND window) {
    GetClientRect(window, &ClientRect);
    SeedGenerator();
    LoadStringResources();
    LoadSettings();
    TakeNegativeCostAsZero();
    if (ClientRect.right - ClientRect.left <= 640 && Settings.BallPixels == 150) {
        Settings.BallPixels = 100;
        Settings.BallSize = 1;
    }
    if (FitBallsToWindow) FitBallSize();
    ResetBallTable();
    ChooseLines();
    if (Settings.Dropper) {
        SaverState = Dropping;
        CreateOutlinePen(RGB(0, 0, 255));
    } else {
        SaverState = Placing;
        CreateOutlinePen(RGB(0, 0, 0));
    }
}

static void OnEraseBackground(HWND window, HDC dc) {
    if (Settings.Clear) FillRect(dc, &ClientRect, (HBRUSH)GetStockObject(BLACK_BRUSH));
    UINT interval = 1000;
    if (SaverState == Dropping) {
        int16_t lines = LinesInUse(), balls = BallsInUse();
        for (int16_t l = 0; l < lines; l++)
            for (int16_t b = 0; b < balls; b++) BuildDropSprite(window, &BallTable[l][b], l, b);
        interval = 10;
    }
    StartTimer(window, interval);
}

void StoreTotal() {
    char text[TOTAL_TEXT_SIZE] = "";
    if (SaverState != JackpotFlash) snprintf(text, sizeof text, "%f", Settings.TotaliserCount);
    WritePrivateProfileString(SectionName, TotaliserCountKey, text, IniFileName);
}

static void OnDestroy(HWND window) {
    if (TimerRunning) KillTimer(window, SAVER_TIMER_ID);
    ReleaseBallBackgrounds();
    int16_t lines = LinesInUse(), balls = BallsInUse();
    for (int16_t l = 0; l < lines; l++)
        for (int16_t b = 0; b < balls; b++) RemoveSprite(nullptr, &BallTable[l][b]);

    StoreTotal();

    if (OutlinePen) {
        DeleteObject(OutlinePen);
        OutlinePen = 0;
    }
}

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        break;
    case WM_ERASEBKGND:
        OnEraseBackground(window, (HDC)wParam);
        return 0;
    case WM_TIMER:
        OnTimer(window);
        break;
    case WM_DESTROY:
        OnDestroy(window);
        break;
    }
    return DefaultSaverProc(window, message, wParam, lParam);
}

void ResetSaverWindowForTests() {
    SaverState = Placing;
    CurrentLine = 0;
    CurrentBall = 0;
    TimerRunning = 0;
    FitBallsToWindow = FALSE;
    if (OutlinePen) DeleteObject(OutlinePen);
    OutlinePen = 0;
    NegativeCostTold = false;
}
