// What the program does when its display goes away: every window is
// destroyed the normal way in memory, so the saver still stores its total,
// and the process ends with status 3.
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/kernel/startup.h"

class DisplayLossTest : public SaverTest {};

TEST_F(DisplayLossTest, TheWindowsCloseInMemoryAndTheTotalIsStored) {
    const struct {
        const char* totaliser;
        double total;
        const char* stored;
    } cases[] = {{"0", 7.25, "7.250000"}, {"1", 1234.5, "1234.500000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SetKey("Totaliser", c.totaliser);
        SetKey("Dropper", "0");
        SetKey("TotaliserCount", "1");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StartSaver();
            Run(2500);
            Settings.TotaliserCount = c.total;
            kernel::EndAfterDisplayLoss();
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kernel::kExitDisplayLost);
        EXPECT_EQ(Key("TotaliserCount"), c.stored);
    }
}
