// The stored lines and their renewal: new lines at every start, once a day
// or once a week.  The calendar time is 64-bit throughout; the text stored
// in DrawTime is the same decimal seconds either way.
#include "saver/stored_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "saver/ball_table.h"
#include "settings/keys.h"
#include "settings/settings.h"

static const int64_t OneWeek = 604800;

// A stored line that holds the right count of numbers can still not be
// one the saver drew: a number outside 1 to 49, or one twice, would show as
// a ball no draw can match.  Such a line counts as incomplete, so that it is
// renewed.
static bool IsDrawnLine(const int* numbers, int count) {
    for (int j = 0; j < count; j++) {
        if (numbers[j] < 1 || numbers[j] > 49) return false;
        for (int k = 0; k < j; k++)
            if (numbers[k] == numbers[j]) return false;
    }
    return true;
}

int16_t ReadStoredLines() {
    int16_t incomplete = 0;
    int16_t lines = LinesInUse();
    for (int16_t i = 0; i < lines && incomplete == 0; i++) {
        char text[100];
        GetPrivateProfileString(SectionName, LineKeys[i], "", text, sizeof text, IniFileName);
        int n[MAX_BALLS];
        int count = sscanf(text, "%d %d %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3],
                           &n[4], &n[5], &n[6], &n[7], &n[8], &n[9]);
        for (int j = 0; j < count; j++) BallTable[i][j].Number = (int16_t)n[j];
        if (count != BallsInUse() || !IsDrawnLine(n, count)) incomplete = 1;
    }
    return incomplete;
}

void FormatDrawDate(int64_t when, char* text, int size) {
    time_t t = (time_t)when;
    struct tm local;
    if (!localtime_r(&t, &local)) memset(&local, 0, sizeof local);
    snprintf(text, size, "%02d%02d%02d", local.tm_mday % 100, (local.tm_mon + 1) % 100,
             local.tm_year % 100);
}

int16_t DailyRenewalDue() {
    char today[16];
    FormatDrawDate(GetCalendarTime(), today, sizeof today);
    return (int16_t)(strcmp(today, Settings.DrawDate) != 0);
}

int16_t WeeklyRenewalDue() {
    int64_t now = GetCalendarTime();
    long long stored = 0;
    // A DrawTime that is not a number counts as a draw long past.
    if (sscanf(Settings.DrawTime, "%lld", &stored) != 1) stored = 0;
    return (int16_t)(now - OneWeek > (int64_t)stored);
}

// The texts of Line0 to Line4 as a renewal writes them.
struct RenewalGroup {
    char lines[MAX_LINES][64];
};

static const char* const RenewalKeys[] = {DrawDateKey, DrawTimeKey, LineKeys[0], LineKeys[1],
                                          LineKeys[2], LineKeys[3], LineKeys[4]};

void StoreDrawStamp() {
    int64_t now = GetCalendarTime();
    FormatDrawDate(now, Settings.DrawDate, sizeof Settings.DrawDate);
    snprintf(Settings.DrawTime, sizeof Settings.DrawTime, "%" PRId64, now);
}

static void FormatLines(RenewalGroup* group) {
    int16_t lines = LinesInUse(), balls = BallsInUse();
    for (int16_t i = 0; i < MAX_LINES; i++) {
        char* text = group->lines[i];
        text[0] = '\0';
        if (i < lines)
            for (int16_t j = 0; j < balls; j++) {
                size_t used = strlen(text);
                snprintf(text + used, sizeof group->lines[i] - used, "%d ", BallTable[i][j].Number);
            }
    }
}

// The stamp and the lines go to the file in one rewrite: written key by key,
// a crash between them could leave a new date with the old lines, which
// that day's starts would then keep.
static void StoreRenewal() {
    StoreDrawStamp();
    RenewalGroup group;
    FormatLines(&group);
    const char* values[] = {Settings.DrawDate, Settings.DrawTime, group.lines[0], group.lines[1],
                            group.lines[2],    group.lines[3],    group.lines[4]};
    WritePrivateProfileKeys(SectionName, RenewalKeys, values, 7, IniFileName);
}

static void RenewAndStore() {
    PickAllLines();
    StoreRenewal();
    if (Settings.TotaliserReset) Settings.TotaliserCount = 0;
}

// A start whose seed is the one that drew the stored lines (two starts in
// the same second, or starts 65,536 s apart) would draw those very numbers
// again as its first simulated draw and win at once.  The generator is then
// moved on past them; every other start keeps its sequence exactly.
static void SkipStoredLinesDraw() {
    long long stored = 0;
    if (sscanf(Settings.DrawTime, "%lld", &stored) != 1) return;
    if ((uint16_t)stored == GeneratorSeed()) SkipAllLines();
}

void ChooseLines() {
    int16_t incomplete = ReadStoredLines();
    switch (Settings.Generation) {
    case 1:
        if (DailyRenewalDue() || incomplete)
            RenewAndStore();
        else
            SkipStoredLinesDraw();
        break;
    case 2:
        if (WeeklyRenewalDue() || incomplete)
            RenewAndStore();
        else
            SkipStoredLinesDraw();
        break;
    default:
        PickAllLines();
        if (Settings.TotaliserReset) Settings.TotaliserCount = 0;
        break;
    }
}
