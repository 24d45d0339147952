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
 * The file lives in a private directory (in memory when /dev/shm is there,
 * so that flushing costs nothing); fuzz input never chooses a path.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/ini_encoding.h"
#include "platform/profile/ini_file.h"
#include "platform/testing/harness.h"
#include "resources/resources.h"
#include "saver/ball_table.h"
#include "saver/demoraliser.h"
#include "saver/saver_window.h"
#include "saver/stored_lines.h"
#include "settings/settings.h"
#include "shell/shell.h"

using namespace profile;

namespace {

// Monday 15 June 2026, 12:00:00 UTC.
constexpr int64_t kClock = 1781524800;

std::string g_directory;
std::string g_path;

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_saver: %s\n", what);
        abort();
    }
}

void RemoveDirectory() {
    for (const char* name : {"control.ini", "control.ini.lock"})
        unlink((g_directory + "/kelvora/" + name).c_str());
    rmdir((g_directory + "/kelvora").c_str());
    rmdir(g_directory.c_str());
}

std::string FileBytes() {
    std::string text;
    if (ReadWholeFile(g_path, text) != ReadStatus::Ok) text.clear();
    return text;
}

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
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/fuzz-saver-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    g_directory = pattern;
    g_path = g_directory + "/kelvora/control.ini";
    setenv("XDG_CONFIG_HOME", g_directory.c_str(), 1);
    setenv("TZ", "UTC0", 1);
    headless::Install(640, 480);
    ResetModuleForTests();
    // Fonts start on a thread of their own, once a process.  They are made
    // ready here, before any input, so that what fontconfig keeps for good
    // (the starting thread's own share included) is not taken for a leak
    // of the first input that draws text.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ previous = SelectObject(dc, font);
    GetTextExtent(dc, "0", 1);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    InstanceHandle = (HINSTANCE)(uintptr_t)0x31000001;
    LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    WritePrivateProfileString("S", "k", "v", "control.ini");  // makes the directory once
    atexit(RemoveDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    uint8_t op = data[0];
    double total;
    memcpy(&total, data + 1, sizeof total);
    std::string_view file(reinterpret_cast<const char*>(data + 9), size - 9);

    FILE* out = fopen(g_path.c_str(), "wb");
    if (!out) return 0;
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);

    ResetModuleForTests();
    headless::SetCalendarBase(kClock + (op >> 2) * 40000);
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
