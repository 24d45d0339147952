// The settings record: every key of the saver's section of "control.ini",
// the module's string buffers, and the operations that read them.
//
// Each process reads the settings once, at its start (the saver window when
// it is created, the configuration dialog when it opens).  Writers of single
// keys call the profile functions themselves; integer keys go through
// WriteIntSetting.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct SaverSettings {
    int16_t PWProtected;
    int16_t Lines;
    int16_t Balls;
    int16_t Generation;  // 0 at every start, 1 daily, 2 weekly
    int16_t Clear;
    int16_t FootPrints;
    int16_t DisplayRandom;
    int16_t Dropper;
    int16_t BallSize;    // 0 small, 1 medium, 2 large
    int16_t BallPixels;  // derived from BallSize: 50, 100, 150
    int16_t Totaliser;
    double TotaliserCount;
    float TotaliserCost;
    int16_t TotaliserReset;
    int16_t DisplayDraw;
    char TotaliserPrefix[11];
    char DrawDate[7];   // DDMMYY
    char DrawTime[20];  // decimal seconds since 1970
};

extern SaverSettings Settings;

// Room for the total as "%f" writes any double (-DBL_MAX takes 317
// characters), so that it is stored and read back whole.
#define TOTAL_TEXT_SIZE 320

// String buffers, filled from the string table.
extern char PWProtectedKey[22];        // 1000
extern char IniFileName[13];           // 1001
extern char PasswordSection[22];       // 1002
extern char PasswordKey[16];           // 1003
extern char PasswordMismatchText[255]; // 1004
extern char ChangePasswordCaption[30]; // 1005
extern char OldPasswordWrongText[255]; // 1006
extern char NoHelpMemoryText[255];     // 1008
extern char HelpFileName[13];          // 1009
extern char SectionName[40];           // 1007, loaded by start-up

// The ball side in pixels for a BallSize.
int16_t BallPixelsFor(int16_t ballSize);

// Loads strings 1000 to 1006, 1008 and 1009 (not 1007) into their buffers.
void LoadStringResources();
// Fills every field of Settings from the section SectionName of IniFileName.
void LoadSettings();
// Writes a 16-bit value as "%u" under key in section of IniFileName.
void WriteIntSetting(const char* section, const char* key, int16_t value);

// Back to the state of a fresh process (tests).
void ResetSettingsForTests();
