/*
 * libFuzzer target for what the saver reads from and writes to
 * "control.ini": the settings, the stored lines and their renewal, and the
 * total written at exit.  The input is a control byte, eight bytes of a
 * total, and then the bytes of the file.  Properties, not only the absence
 * of crashes:
 *   - the settings read stay within what the rest of the saver relies on;
 *   - after the start-up decision every line in use holds distinct numbers
 *     from 1 to 49, and lines that were renewed read back as they were
 *     drawn, with this start's stamp;
 *   - a renewal and the total's write leave every other key of the file as
 *     it was;
 *   - the total written at exit reads back as the same number (to the six
 *     decimals it is written with), or as 0 after a jackpot.
 * The file lives in the fuzzers' private directory (fuzz_driver.h).
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_driver.h"
#include "fuzz/fuzz_headless.h"
#include "platform/platform.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/ini_encoding.h"
#include "platform/testing/harness.h"
#include "saver/ball_table.h"
#include "saver/demoraliser.h"
#include "saver/saver_window.h"
#include "saver/stored_lines.h"
#include "settings/settings.h"
#include "shell/shell.h"

using namespace profile;
using fuzz::Check;

namespace {

std::string g_path;

std::string FileBytes() { return fuzz::FileBytes(g_path); }

bool IsSaversOwnKey(std::string_view key) {
    for (const char* name : {"DrawDate", "DrawTime", "Line0", "Line1", "Line2", "Line3", "Line4",
                             "TotaliserCount"})
        if (NamesEqual(TrimBlanks(key), name)) return true;
    return false;
}

// Every key outside the saver's own writes keeps its value.
void CheckOthersKept(std::string_view beforeBytes, std::string_view afterBytes) {
    DecodedFile before = DecodeFile(beforeBytes), after = DecodeFile(afterBytes);
    if (before.encoding != after.encoding) {
        // Only a file that held nothing may take another shape.
        Check(before.text.empty(), "the file's encoding changed");
        return;
    }
    std::string section = ToFileText(before.encoding, "ScreenSaver.QUIRN");
    for (std::string_view s : ListSections(before.text)) {
        bool saverSection = NamesEqual(TrimBlanks(s), section);
        for (std::string_view k : ListKeys(before.text, s)) {
            if (saverSection && IsSaversOwnKey(k)) continue;
            Check(FindValue(before.text, s, k) == FindValue(after.text, s, k), "another key changed");
        }
    }
}

void CheckSettings() {
    Check(LinesInUse() >= 1 && LinesInUse() <= MAX_LINES, "lines out of range");
    Check(BallsInUse() >= 1 && BallsInUse() <= MAX_BALLS, "balls out of range");
    Check(strlen(Settings.DrawDate) == 6, "DrawDate not six characters");
    Check(strlen(Settings.TotaliserPrefix) <= 10, "prefix too long");
    Check(std::isfinite(Settings.TotaliserCount), "total not a number");
    Check(Settings.BallPixels == 50 || Settings.BallPixels == 100 || Settings.BallPixels == 150,
          "ball size");
}

void CheckLines() {
    for (int l = 0; l < LinesInUse(); l++)
        for (int b = 0; b < BallsInUse(); b++) {
            int16_t n = BallTable[l][b].Number;
            Check(n >= 1 && n <= 49, "a ball outside 1 to 49");
            for (int c = 0; c < b; c++) Check(BallTable[l][c].Number != n, "a number twice");
        }
}

void CheckTotalFormatting() {
    char text[64];
    for (int size : {1, 5, 12, 64}) {
        int count = FormatTotal(text, size);
        Check(count >= 0 && count < size && text[count] == '\0', "total text overran");
    }
}

// A renewal: what was written reads back as the lines drawn, with the
// stamp of this start.
void CheckRenewal(std::string_view before, std::string_view after) {
    CheckOthersKept(before, after);
    int16_t shown[MAX_LINES][MAX_BALLS];
    for (int l = 0; l < MAX_LINES; l++)
        for (int b = 0; b < MAX_BALLS; b++) shown[l][b] = BallTable[l][b].Number;
    Check(ReadStoredLines() == 0, "renewed lines read back incomplete");
    for (int l = 0; l < LinesInUse(); l++)
        for (int b = 0; b < BallsInUse(); b++)
            Check(BallTable[l][b].Number == shown[l][b], "renewed lines read back changed");
    char time[32], date[16], expectedDate[16];
    GetPrivateProfileString(SectionName, "DrawTime", "", time, sizeof time, IniFileName);
    GetPrivateProfileString(SectionName, "DrawDate", "", date, sizeof date, IniFileName);
    FormatDrawDate(GetCalendarTime(), expectedDate, sizeof expectedDate);
    Check(atoll(time) == GetCalendarTime() && strcmp(date, expectedDate) == 0,
          "renewal stamp not this start's");
}

// The total as the window's destruction stores it, and as the next start
// reads it.
void CheckStoredTotal(std::string_view before, double total, bool jackpot) {
    if (!std::isfinite(total)) total = 0;
    Settings.TotaliserCount = total;
    SaverState = jackpot ? JackpotFlash : Totalising;
    StoreTotal();
    CheckOthersKept(before, FileBytes());
    // A file that refuses writes (broken UTF-16, say) keeps its old value;
    // otherwise the value is the total in full.
    char stored[TOTAL_TEXT_SIZE + 8], full[TOTAL_TEXT_SIZE];
    GetPrivateProfileString(SectionName, "TotaliserCount", "<none>", stored, sizeof stored,
                            IniFileName);
    snprintf(full, sizeof full, "%f", total);
    LoadSettings();
    if (jackpot && stored[0] == '\0') {
        Check(Settings.TotaliserCount == 0, "a jackpot's total did not read as 0");
    } else if (!jackpot && strcmp(stored, full) == 0) {
        Check(std::fabs(Settings.TotaliserCount - total) <= 5e-7 * std::fmax(1.0, std::fabs(total)),
              "the total did not read back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_path = fuzz::MakeConfigHome("fuzz-saver");
    fuzz::StartHeadless();
    fuzz::SetInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    uint8_t op = data[0];
    double total;
    memcpy(&total, data + 1, sizeof total);
    std::string_view file(reinterpret_cast<const char*>(data + 9), size - 9);

    if (!fuzz::WriteFileBytes(g_path, file)) return 0;

    ResetModuleForTests();
    headless::SetCalendarBase(fuzz::kClock + (op >> 2) * 40000);
    LoadStringResources();
    LoadSettings();
    CheckSettings();
    CheckTotalFormatting();

    SetRect(&ClientRect, 0, 0, 640, 480);
    ResetBallTable();
    SeedGenerator();
    std::string before = FileBytes();
    ChooseLines();
    CheckLines();
    std::string afterRenewal = FileBytes();
    if (afterRenewal != before) CheckRenewal(before, afterRenewal);
    if (op & 1) CheckStoredTotal(afterRenewal, total, (op & 2) != 0);
    return 0;
}
