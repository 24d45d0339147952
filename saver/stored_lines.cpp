// The stored lines and their renewal: new lines at every start, once a day
// or once a week.  The calendar time is 64-bit throughout; the text stored
// in DrawTime is the same decimal seconds either way.
#include "saver/stored_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "saver/ball_table.h"
#include "settings/settings.h"

static const int64_t OneWeek = 604800;

int16_t ReadStoredLines() {
    int16_t incomplete = 0;
    int16_t lines = LinesInUse();
    for (int16_t i = 0; i < lines && incomplete == 0; i++) {
        char key[16], text[100];
        snprintf(key, sizeof key, "Line%d", i);
        GetPrivateProfileString(SectionName, key, "", text, sizeof text, IniFileName);
        int n[MAX_BALLS];
        int count = sscanf(text, "%d %d %d %d %d %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3],
                           &n[4], &n[5], &n[6], &n[7], &n[8], &n[9]);
        for (int j = 0; j < count; j++) BallTable[i][j].Number = (int16_t)n[j];
        if (count != BallsInUse()) incomplete = 1;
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

void StoreDrawStamp() {
    int64_t now = GetCalendarTime();
    FormatDrawDate(now, Settings.DrawDate, sizeof Settings.DrawDate);
    WritePrivateProfileString(SectionName, "DrawDate", Settings.DrawDate, IniFileName);
    snprintf(Settings.DrawTime, sizeof Settings.DrawTime, "%" PRId64, now);
    WritePrivateProfileString(SectionName, "DrawTime", Settings.DrawTime, IniFileName);
}

void StoreLines() {
    int16_t lines = LinesInUse(), balls = BallsInUse();
    for (int16_t i = 0; i < MAX_LINES; i++) {
        char key[16], text[64] = "";
        snprintf(key, sizeof key, "Line%d", i);
        if (i < lines)
            for (int16_t j = 0; j < balls; j++) {
                size_t used = strlen(text);
                snprintf(text + used, sizeof text - used, "%d ", BallTable[i][j].Number);
            }
        WritePrivateProfileString(SectionName, key, text, IniFileName);
    }
}

static void RenewAndStore() {
    PickAllLines();
    StoreDrawStamp();
    StoreLines();
    if (Settings.TotaliserReset) Settings.TotaliserCount = 0;
}

void ChooseLines() {
    int16_t incomplete = ReadStoredLines();
    switch (Settings.Generation) {
    case 1:
        if (DailyRenewalDue() || incomplete) RenewAndStore();
        break;
    case 2:
        if (WeeklyRenewalDue() || incomplete) RenewAndStore();
        break;
    default:
        PickAllLines();
        if (Settings.TotaliserReset) Settings.TotaliserCount = 0;
        break;
    }
}
