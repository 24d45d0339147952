// Reading the settings record from "control.ini" and writing integer keys.
#include "settings/settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "resources/resources.h"
#include "saverbase/password.h"
#include "saverbase/saver_base.h"
#include "settings/keys.h"
#include "settings/overrides.h"

// Fills the one shared settings record from the ini file and supplies the names used to find it.
// LoadStringResources must come first, since LoadSettings takes the file name and a key from its
// buffers; SectionName has to be filled separately by then. LoadSettings reads key by key with a
// default for each, then lays the one-run overrides on top, so the record can differ from the
// file.
SaverSettings Settings;

char PWProtectedKey[22];
char IniFileName[13];
char PasswordSection[22];
char PasswordKey[16];
char PasswordMismatchText[255];
char ChangePasswordCaption[30];
char OldPasswordWrongText[255];
char NoHelpMemoryText[255];
char HelpFileName[13];
char SectionName[40];

// Sizes other than 0 and 2 count as medium, so 1 and a stray 7 both give 100.
int16_t BallPixelsFor(int16_t ballSize) {
    if (ballSize == 0) return 50;
    if (ballSize == 2) return 150;
    return 100;
}

void LoadStringResources() {
    LoadString(InstanceHandle, IDS_PWPROTECTED_KEY, PWProtectedKey, sizeof PWProtectedKey);
    LoadString(InstanceHandle, IDS_INI_FILE, IniFileName, sizeof IniFileName);
    LoadString(InstanceHandle, IDS_PASSWORD_SECTION, PasswordSection, sizeof PasswordSection);
    LoadString(InstanceHandle, IDS_PASSWORD_KEY, PasswordKey, sizeof PasswordKey);
    LoadString(InstanceHandle, IDS_PASSWORD_MISMATCH, PasswordMismatchText,
               sizeof PasswordMismatchText);
    LoadString(InstanceHandle, IDS_CHANGE_PASSWORD, ChangePasswordCaption,
               sizeof ChangePasswordCaption);
    LoadString(InstanceHandle, IDS_OLD_PASSWORD_WRONG, OldPasswordWrongText,
               sizeof OldPasswordWrongText);
    LoadString(InstanceHandle, IDS_HELP_FILE, HelpFileName, sizeof HelpFileName);
    LoadString(InstanceHandle, IDS_NO_HELP_MEMORY, NoHelpMemoryText, sizeof NoHelpMemoryText);
}

// The cast keeps the low 16 bits: 65535, which WriteIntSetting writes for -1, comes back as -1.
static int16_t ReadInt(const char* key, int defaultValue) {
    return (int16_t)GetPrivateProfileInt(SectionName, key, defaultValue, IniFileName);
}

void LoadSettings() {
    char text[100];

    Settings.PWProtected = ReadInt(PWProtectedKey, 0);
    Settings.Lines = ReadInt(LinesKey, 1);
    Settings.Balls = ReadInt(BallsKey, 6);
    Settings.Generation = ReadInt(GenerationKey, 0);
    Settings.Clear = ReadInt(ClearKey, 0);
    Settings.FootPrints = ReadInt(FootPrintsKey, 0);
    Settings.DisplayRandom = ReadInt(DisplayRandomKey, 1);
    Settings.Dropper = ReadInt(DropperKey, 1);
    Settings.BallSize = ReadInt(BallSizeKey, 1);
    Settings.BallPixels = BallPixelsFor(Settings.BallSize);

    // The call returns the number of characters copied, without the terminator, so a shorter date
    // such as "20372" is replaced by the default. Only the length is checked, not that the
    // characters are digits.
    if (GetPrivateProfileString(SectionName, DrawDateKey, "020372", Settings.DrawDate,
                                sizeof Settings.DrawDate, IniFileName) != 6)
        strcpy(Settings.DrawDate, "020372");
    GetPrivateProfileString(SectionName, DrawTimeKey, "0", Settings.DrawTime,
                            sizeof Settings.DrawTime, IniFileName);

    Settings.Totaliser = ReadInt(TotaliserKey, 0);

    // The total is read back in double precision: it is written with six
    // decimals, and a single-precision read would round a large total away
    // a little more at every start.
    // It is read whole: cut to 99 characters, a total of 1e92 or more would
    // come back ten times smaller or worse.
    char total[TOTAL_TEXT_SIZE];
    GetPrivateProfileString(SectionName, TotaliserCountKey, "0.00", total, sizeof total,
                            IniFileName);
    // Set first, so that text that does not parse, or reads as "inf" or "nan", leaves a total of
    // 0.
    Settings.TotaliserCount = 0;
    double count;
    if (sscanf(total, "%lf", &count) == 1 && std::isfinite(count)) Settings.TotaliserCount = count;

    GetPrivateProfileString(SectionName, TotaliserCostKey, "1.00", text, sizeof text,
                            IniFileName);
    // The default "1.00" covers a missing key only; a key whose text is no finite number gives a
    // cost of 0.
    Settings.TotaliserCost = 0;
    float cost;
    if (sscanf(text, "%f", &cost) == 1 && std::isfinite(cost)) Settings.TotaliserCost = cost;

    Settings.TotaliserReset = ReadInt(TotaliserResetKey, 0);
    Settings.DisplayDraw = ReadInt(DisplayDrawKey, 1);

    GetPrivateProfileString(SectionName, TotaliserPrefixKey, "\xA3", text, sizeof text,
                            IniFileName);
    // Ten characters and the terminator are what the 11-byte TotaliserPrefix holds, so the cut
    // must come before the strcpy.
    text[10] = '\0';
    strcpy(Settings.TotaliserPrefix, text);

    // Applied after the last read, since a later read would put the file's value back over an
    // override.
    ApplySettingOverrides(&Settings);
    // An override can change BallSize but not BallPixels: with 1 in the file and "2" given for the
    // run, the pixels must go from 100 to 150.
    Settings.BallPixels = BallPixelsFor(Settings.BallSize);
    // Every write of this process after this leaves a file that holds the
    // password readable by its owner only.
    KeepPasswordFilePrivate();
}

void WriteIntSetting(const char* section, const char* key, int16_t value) {
    char text[42];
    // The step through uint16_t stops sign extension: -1 is written as 65535, not 4294967295.
    snprintf(text, sizeof text, "%u", (unsigned)(uint16_t)value);
    WritePrivateProfileString(section, key, text, IniFileName);
}

void ResetSettingsForTests() {
    memset(&Settings, 0, sizeof Settings);
    // Overrides left in place would be laid over the record again at the next LoadSettings.
    ClearSettingOverrides();
}
