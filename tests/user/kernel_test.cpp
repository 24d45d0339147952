// Kernel services: string resources, Windows-1252 case rules, icons, and
// start-up with the instance lock and the display check.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/kernel/startup.h"
#include "tests/user/user_test_support.h"

// The entry point that start-up calls; each test says what it does.
namespace {
// Start-up tests run the real start-up code, which calls the WinMain below. It notes its arguments
// in g_entry and hands over to g_entry.body, whose return value becomes the exit code. StartupTest
// clears that record and points XDG_RUNTIME_DIR at a fresh directory before each test, so no
// record or lock carries over. The remaining tests call the kernel services directly on the
// fixture's headless screen.
struct EntryRecord {
    int calls = 0;
    HINSTANCE instance = nullptr;
    HINSTANCE previous = nullptr;
    std::string commandLine;
    int showCommand = 0;
    int (*body)() = nullptr;
} g_entry;
}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
    ++g_entry.calls;
    g_entry.instance = instance;
    g_entry.previous = previous;
    // Copied into a std::string, so the record stays readable after start-up has returned. The
    // pointer must not be null.
    g_entry.commandLine = commandLine;
    g_entry.showCommand = showCommand;
    // Without a body the entry point counts as a success and returns 0.
    return g_entry.body ? g_entry.body() : 0;
}

namespace usertest {
namespace {

using KernelTest = UserTest;

TEST_F(KernelTest, LoadStringCutsToTheBuffer) {
    const StringResource strings[] = {{1000, "Hello"}, {1001, ""}};
    // Each table is a pointer followed by its count, so the 2 must match the length of strings.
    // The other tables are empty.
    const ModuleResources resources = {strings, 2, nullptr, 0, nullptr, 0, nullptr, 0};
    SetModuleResources(&resources);
    struct Case {
        UINT id;
        int size;
        const char* text;
        int count;
    };
    // The size includes the terminator: 6 just holds "Hello", 5 leaves room for "Hell" and returns
    // 4, and 1 holds the terminator alone. The empty string 1001 and the unlisted id 999 give the
    // same answer, so a caller cannot tell them apart by the count.
    const Case cases[] = {
        {1000, 64, "Hello", 5}, {1000, 6, "Hello", 5}, {1000, 5, "Hell", 4},
        {1000, 1, "", 0},       {1001, 8, "", 0},      {999, 8, "", 0},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // Filled with a visible character, so an empty result passes only if LoadString wrote the
        // terminator itself.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadString(nullptr, c.id, buffer, c.size), c.count) << c.id << "/" << c.size;
        EXPECT_STREQ(buffer, c.text);
    }
    // The table is a local of this test, so it is taken out of use before it goes out of scope.
    SetModuleResources(nullptr);
}

TEST_F(KernelTest, CaseFollowsWindows1252) {
    // No single offset does the conversion: E9 goes to C9 (0x20 less), FF to 9F (0x60 less) and 9A
    // to 8A (0x10 less). F7, DF and B5 must stay as they are; taking 0x20 from F7 would turn a
    // division sign into a multiplication sign.
    char text[] = "\xE9t\xE9 \xFF\x9A\x9C\x9E \xF7\xDF\xB5 z";
    // The text is converted in place and the same pointer comes back, so the argument has to be a
    // writable array, not a literal.
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "\xC9T\xC9 \x9F\x8A\x8C\x8E \xF7\xDF\xB5 Z");
    // One character may be passed in place of a string.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<char*>(uintptr_t(0xE7)))),
              0xC7u);
    // The literals are split because a hex escape swallows every hex digit after it, and the
    // letter c is one. The same goes for the digits after \xA3 below.
    EXPECT_EQ(lstrcmpi("\xC9""cole", "\xE9""COLE"), 0);
    EXPECT_EQ(lstrcmpi("\x8A", "\x9A"), 0);
    EXPECT_NE(lstrcmpi("\xF7", "\xD7"), 0);  // division and multiplication signs stay apart
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
    EXPECT_EQ(lstrlen("\xA3" "12"), 3);
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST_F(KernelTest, IconsAndProcedureStandIns) {
    HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t(0x31000001));
    HICON own = LoadIcon(module, MAKEINTRESOURCE(100));
    EXPECT_NE(own, nullptr);
    EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadIcon(nullptr, IDI_HAND), LoadIcon(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(101)), nullptr);
    FARPROC proc = reinterpret_cast<FARPROC>(&lstrlen);
    // The procedure comes back unchanged, so callers may use the result exactly like the original
    // pointer.
    EXPECT_EQ(MakeProcInstance(proc, module), proc);
    EXPECT_EQ(GetProcAddress(module, "RegisterPenApp"), nullptr);
}

TEST_F(KernelTest, CalendarTimeMovesWithTheVirtualClock) {
    headless::SetCalendarBase(1'000'000);
    EXPECT_EQ(GetCalendarTime(), 1'000'000);
    // The clock counts milliseconds and the calendar whole seconds, cut and not rounded: 2,999 ms
    // adds 2 seconds, not 3.
    headless::AdvanceClockTo(2'999);
    EXPECT_EQ(GetCalendarTime(), 1'000'002);
}

class StartupTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        const char* base = std::getenv("KELVORA_TEST_TMP");
        std::string dir = std::string(base ? base : "/tmp") + "/user-lock-XXXXXX";
        // mkdtemp creates just the last part of the path, so the parent directory has to exist
        // first.
        std::string mk = "mkdir -p '" + std::string(base ? base : "/tmp") + "'";
        ASSERT_EQ(std::system(mk.c_str()), 0);
        // mkdtemp writes the chosen name over the X characters, so it needs a writable copy with
        // its own terminator.
        std::vector<char> templ(dir.begin(), dir.end());
        templ.push_back(0);
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        runtimeDir_ = templ.data();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = old ? old : "";
        // Kept apart from the text, because an empty oldRuntime_ could mean either unset or set to
        // nothing, and TearDown restores the two differently.
        hadRuntime_ = old != nullptr;
        // Set before any fork, so a child process inherits the same directory and both compete for
        // the same lock.
        setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        g_entry = EntryRecord{};
    }
    void TearDown() override {
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // The overload with an error code does not throw, so a failed clean-up cannot break the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
        UserTest::TearDown();
    }
    std::string runtimeDir_;
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};

// The child's entry point: tells the parent it holds the lock, then waits
// to be let go.
int g_toParent[2], g_toChild[2];
// Runs inside the child's WinMain, so the lock is held for as long as the read blocks. A pipe
// error returns 1, which the child turns into exit status 3.
int HoldTheLock() {
    char c = 'L';
    if (write(g_toParent[1], &c, 1) != 1) return 1;
    if (read(g_toChild[0], &c, 1) != 1) return 1;
    return 0;
}

TEST_F(StartupTest, ASecondProcessSeesAPreviousInstance) {
    // Both pipes must exist before the fork, or the two processes would not share them. They are
    // globals because the body is a plain function pointer and cannot capture anything.
    ASSERT_EQ(pipe(g_toParent), 0);
    ASSERT_EQ(pipe(g_toChild), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        g_entry.body = HoldTheLock;
        int result = kernel::RunModuleWithCommandLine("", "locktest");
        // The child checks its own g_entry, since after the fork the parent has a separate copy.
        // _exit skips the test framework and exit handlers, so the child does not go on to run the
        // parent's remaining tests or clean-up.
        _exit(result == 0 && g_entry.previous == nullptr ? 0 : 3);
    }
    char c = 0;
    // Blocks until the child is inside its entry point. This fixes the order of the two start-ups
    // without relying on a delay.
    ASSERT_EQ(read(g_toParent[0], &c, 1), 1);

    // The program name is dropped and the rest joined by one space, while the double space inside
    // an argument survives: "/s two  words". The closing null is not counted in the 3.
    char* argv[] = {const_cast<char*>("kelvora"), const_cast<char*>("/s"),
                    const_cast<char*>("two  words"), nullptr};
    g_entry.body = [] { return 7; };
    EXPECT_EQ(kernel::RunModule(3, argv, "locktest"), 7);
    EXPECT_EQ(g_entry.calls, 1);
    EXPECT_NE(g_entry.previous, nullptr);
    EXPECT_NE(g_entry.instance, nullptr);
    EXPECT_NE(g_entry.instance, g_entry.previous);
    EXPECT_EQ(g_entry.commandLine, "/s two  words");
    EXPECT_EQ(g_entry.showCommand, SW_SHOWNORMAL);

    c = 'G';
    // Sent only after the parent's start-up has been checked, since the child would otherwise give
    // up the lock too early.
    ASSERT_EQ(write(g_toChild[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {g_toParent[0], g_toParent[1], g_toChild[0], g_toChild[1]}) close(fd);

    // Once the other process is gone, another module name is free too.
    g_entry = EntryRecord{};
    headless::Install(kWidth, kHeight);
    EXPECT_EQ(kernel::RunModuleWithCommandLine("", "other"), 0);
    EXPECT_EQ(g_entry.previous, nullptr);
}

// The backend is a function-local static, so the returned pointer stays valid after the call. Only
// the name and open are filled in; open reports failure by returning false and leaves its reason
// in the caller's buffer, cut to size.
const backend::Backend* FailingBackend() {
    static const backend::Backend b = [] {
        backend::Backend t = {};
        t.name = "failing";
        t.open = [](int*, int*, char* error, size_t size) {
            std::snprintf(error, size, "no screen here");
            return false;
        };
        return t;
    }();
    return &b;
}

TEST_F(StartupTest, ADisplayThatDoesNotOpenGivesExitCodeTwo) {
    // The fixture has already started the window layer on the headless screen, so that is shut
    // down before the backend is swapped.
    user::Shutdown();
    backend::Install(FailingBackend());
    testing::internal::CaptureStderr();
    EXPECT_EQ(kernel::RunModuleWithCommandLine("", "failing"), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "kelvora: cannot open the display: no screen here\n");
    // The display is checked before the entry point, so a failed open means WinMain is not called
    // at all.
    EXPECT_EQ(g_entry.calls, 0);
    // Puts a working backend back, so the failing one does not outlive this test.
    headless::Install(kWidth, kHeight);
}

}  // namespace
}  // namespace usertest
