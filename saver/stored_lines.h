// The stored lines and the renewal policy: Line0 to Line4, DrawDate and
// DrawTime in the saver's section, and the decision at the saver's start.
#pragma once

#include <cstdint>

int16_t ReadStoredLines();
int16_t DailyRenewalDue();
int16_t WeeklyRenewalDue();
// Sets DrawDate and DrawTime from the clock; a renewal writes them with
// Line0 to Line4 in one rewrite of the file.
void StoreDrawStamp();
// Reads the stored lines and renews them as Generation asks.
void ChooseLines();

// DDMMYY of a calendar time in the local time zone.
void FormatDrawDate(int64_t when, char* text, int size);
