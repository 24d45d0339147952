// The saver's writes killed at random moments: a child process renews the
// stored lines and stores the total over and over, through the saver's own
// code, and is killed with SIGKILL after a random delay.  After every kill
// the file must parse, every key must hold an old or a new value, the
// renewal group must come from one renewal, and no temporary file may stay
// once it is over a minute old.  KELVORA_KILLS sets the number of kills
// (bench/crash_safety.sh runs 1,000).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"

namespace {

const char kOther[] =
    "; kept by hand\n"
    "[ScreenSaver]\n"
    "Password=SECRET\n"
    "\n";

class CrashSafety : public SaverTest {
protected:
    std::string WindowsDir() { return configDir + "/kelvora"; }

    // One start of a daily saver on day `day`: the lines are renewed (the
    // date changed) and, as at the window's destruction, the total stored.
    void StartOnDay(int64_t day) {
        ChooseLinesAt(kTestClock + day * 86400);
        Settings.TotaliserCount = double(day);
        SaverState = Placing;
        StoreTotal();
    }

    // The lines a renewal at calendar time `when` draws, as stored.
    std::string ExpectedLine(int64_t when, int line) {
        ResetBallTableForTests();
        SeedRandom((uint16_t)when);
        PickAllLines();
        std::string text;
        for (int b = 0; b < BallsInUse(); b++) text += std::to_string(BallTable[line][b].Number) + " ";
        return text.substr(0, text.size() - 1);  // the store trims the trailing blank
    }

    std::vector<std::string> Temporaries() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(WindowsDir())) {
            std::string name = entry.path().filename().string();
            if (name.rfind(".control.ini.", 0) == 0) names.push_back(entry.path().string());
        }
        return names;
    }
};

TEST_F(CrashSafety, KilledWritesLeaveAWholeFileWithOneRenewalAndNoOldTemporaryFiles) {
    // A relative directory would send the writes to the real home.
    ASSERT_EQ(configDir[0], '/');
    const char* env = getenv("KELVORA_KILLS");
    int kills = env && atoi(env) > 0 ? atoi(env) : 200;

    std::filesystem::create_directories(WindowsDir());
    {
        std::ofstream out(WindowsDir() + "/control.ini", std::ios::binary);
        out << kOther;
    }
    chmod((WindowsDir() + "/control.ini").c_str(), 0600);
    SetKey("Generation", "1");
    SetKey("Lines", "2");
    StartOnDay(0);

    int corrupt = 0, inconsistent = 0, temporariesSeen = 0, badModes = 0;
    int64_t lastDay = 0, lastTotal = 0;
    uint32_t random = 2024;
    for (int kill = 0; kill < kills; kill++) {
        int64_t firstDay = std::max(lastDay, lastTotal) + 1;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int64_t day = firstDay;; day++) StartOnDay(day);
        }
        random = random * 1103515245u + 12345u;
        usleep(useconds_t((random >> 8) % 20000));
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        // The file parses: the hand-kept part is there, byte for byte, and
        // every key of the group reads.
        std::ifstream in(WindowsDir() + "/control.ini", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool whole = text.rfind(kOther, 0) == 0 && Key("DrawTime") != "<missing>" &&
                     Key("TotaliserCount") != "<missing>";
        for (const char* key : {"DrawDate", "Line0", "Line1", "Line2", "Line3", "Line4"})
            whole = whole && Key(key) != "<missing>";
        if (!whole) {
            corrupt++;
            ADD_FAILURE() << "kill " << kill << " left:\n" << text;
            continue;
        }

        // Every key old or new: a day the parent or one of the children
        // wrote, never going back.
        int64_t when = atoll(Key("DrawTime").c_str());
        int64_t day = (when - kTestClock) / 86400;
        double total = atof(Key("TotaliserCount").c_str());
        bool known = (when - kTestClock) % 86400 == 0 && day >= lastDay &&
                     total >= double(lastTotal) && total == double(int64_t(total));
        // The group from one renewal: its date and its lines belong to its
        // time.
        char date[16];
        FormatDrawDate(when, date, sizeof date);
        bool oneRenewal = known && Key("DrawDate") == date && Key("Line0") == ExpectedLine(when, 0) &&
                          Key("Line1") == ExpectedLine(when, 1) && Key("Line2").empty();
        if (!oneRenewal) {
            inconsistent++;
            ADD_FAILURE() << "kill " << kill << ": DrawTime " << Key("DrawTime") << ", DrawDate "
                          << Key("DrawDate") << ", Line0 " << Key("Line0") << ", total "
                          << Key("TotaliserCount");
        }
        lastDay = std::max(lastDay, day);
        lastTotal = std::max(lastTotal, int64_t(total));

        // A temporary file a kill left behind has the file's mode (0600: it
        // may hold the password); aged by two minutes, it must go at the
        // next write.
        for (const std::string& path : Temporaries()) {
            temporariesSeen++;
            struct stat info;
            if (stat(path.c_str(), &info) == 0 && (info.st_mode & 0777) != 0600) badModes++;
            timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
            utimes(path.c_str(), old);
        }
    }

    StartOnDay(std::max(lastDay, lastTotal) + 1);
    int leftover = 0;
    for (const std::string& path : Temporaries()) {
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && info.st_mtime < time(nullptr) - 60) leftover++;
    }
    printf("crash safety: %d kills, %d corrupt files, %d inconsistent groups, %d leftover "
           "temporary files (%d left by kills and removed later, %d with another mode)\n",
           kills, corrupt, inconsistent, leftover, temporariesSeen, badModes);
    EXPECT_EQ(leftover, 0);
    EXPECT_EQ(badModes, 0);
    char password[32];
    GetPrivateProfileString("ScreenSaver", "Password", "", password, sizeof password, "control.ini");
    EXPECT_STREQ(password, "SECRET");
}

}  // namespace
