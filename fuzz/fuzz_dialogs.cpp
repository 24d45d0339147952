/*
 * libFuzzer target for the configuration as a user drives it: random keys
 * (every key the headless driver knows, with Shift, Ctrl and Alt), typed
 * characters, clicks, drags, waits and the window manager's close, played
 * into the configuration dialog on the headless screen in virtual time,
 * then the program asked to end as SIGTERM asks it.  The input's first
 * byte chooses the screen and the starting "control.ini" (none, empty,
 * values out of range, a stored password with protection on, ...); the
 * rest is the sequence of inputs.  Properties, not only the absence of
 * crashes:
 *   - the program ends within 10 s of virtual time of the request, and
 *     then every window, timer and drawing object is gone;
 *   - "control.ini" still reads, every key the dialogs write is within its
 *     range (Balls 1-10, Lines 1-5, BallSize and Generation 0-2, switches
 *     0 or 1, TotaliserCost with two decimals and not negative unless the
 *     starting file's was, TotaliserPrefix at most 10 characters, the
 *     password at most 20), and no other key changes;
 *   - each OK writes the seven keys before the lists, and an OK that ends
 *     the dialog all fourteen;
 *   - nothing is written after Cancel, nor after the request to end.
 * The file lives in the fuzzers' private directory (fuzz_driver.h).
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include <unistd.h>

#include "fuzz/fuzz_driver.h"
#include "fuzz/fuzz_headless.h"
#include "platform/platform.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/ini_encoding.h"
#include "platform/testing/harness.h"
#include "platform/testing/key_names.h"
#include "platform/user/user_seam.h"
#include "resources/resources.h"
#include "saverbase/password.h"
#include "settings/dialogs.h"
#include "settings/settings.h"
#include "shell/shell.h"

using namespace profile;
using fuzz::Check;
using fuzz::Fail;

namespace {

constexpr uint64_t kCloseLimitMs = 10000;
constexpr size_t kMostInputs = 160;

std::string g_path;

std::string FileBytes() { return fuzz::FileBytes(g_path); }

// The files a configuration starts from ("" with missing: no file).
struct StartingFile {
    bool missing;
    const char* text;
};
const StartingFile kStartingFiles[] = {
    {true, ""},
    {false, ""},
    {false,
     "[ScreenSaver.QUIRN]\nBalls=12\nLines=0\nBallSize=7\nGeneration=3\nClear=2\n"
     "Totaliser=1\nDisplayRandom=5\nFootPrints=9\nTotaliserCost=-4.5\n"
     "TotaliserPrefix=ABCDEFGHIJKLMNOPQRSTUVWXYZ\nPWProtected=3\n"},
    {false, nullptr},  // a stored password, protection on: made at start-up
    {false,
     "; kept as it is\r\n[ScreenSaver.QUIRN]\r\nTotaliser=1\r\nTotaliserCost=nan\r\n"
     "Lines=5\r\nBalls=10\r\nLine0=1 2 3 4 5 6\r\nDrawDate=010126\r\n"
     "TotaliserCount=12.500000\r\n[Other]\r\nKey=Value\r\n"},
    {false,
     "[ScreenSaver.QUIRN]\nTotaliser=1\nTotaliserCost=340282346638528859811704183484516925440\n"
     "TotaliserPrefix=\nTotaliserReset=1\nDisplayDraw=0\nClear=1\nDisplayRandom=1\n"},
    {false, "[screensaver.quirn]\nBALLS=-1\nlines=6\nTotaliserCost= 2.555 \nGeneration=-1\n"},
    {false, "[ScreenSaver.QUIRN]\nBalls=1\nLines=1\nPWProtected=1\nBallSize=2\n"},
};
constexpr size_t kStartingFileCount = sizeof kStartingFiles / sizeof kStartingFiles[0];
std::string g_passwordFile;

// The keys OK writes, in its order.
const char* const kOkKeys[] = {"PWProtected", "Clear",      "Totaliser",       "FootPrints",
                               "DisplayRandom", "Dropper",  "Generation",      "Balls",
                               "Lines",       "BallSize",   "TotaliserPrefix", "TotaliserCost",
                               "TotaliserReset", "DisplayDraw"};
constexpr size_t kKeysBeforeTheLists = 7;

struct Run {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    size_t inputs = 0;
    std::deque<backend::Event> pending;
    uint64_t waitUntil = 0;
    bool waiting = false;
    bool closeSent = false;
    uint64_t closeAt = 0;
    std::string atClose;      // the file when the program was asked to end
    bool cancelled = false;   // the configuration's Cancel ran
    std::string atCancel;
    bool negativeStart = false;  // the starting cost is negative
    DecodedFile start;
};
Run g_run;

uint8_t Byte() { return g_run.at < g_run.size ? g_run.data[g_run.at++] : 0; }

std::optional<std::string> ValueIn(const DecodedFile& file, const char* section, const char* key) {
    std::string s = ToFileText(file.encoding, section), k = ToFileText(file.encoding, key);
    auto v = FindValue(file.text, s, k);
    if (!v) return std::nullopt;
    return FromFileText(file.encoding, std::string(*v));
}

bool IsOneOf(const std::string& v, int lo, int hi) {
    for (int i = lo; i <= hi; ++i)
        if (v == std::to_string(i)) return true;
    return false;
}

// A value a dialog wrote for one of its keys.
void CheckWrittenValue(const std::string& key, const std::string& v) {
    if (key == "Balls") return Check(IsOneOf(v, 1, 10), "Balls written out of range");
    if (key == "Lines") return Check(IsOneOf(v, 1, 5), "Lines written out of range");
    if (key == "BallSize") return Check(IsOneOf(v, 0, 2), "BallSize written out of range");
    if (key == "Generation") return Check(IsOneOf(v, 0, 2), "Generation written out of range");
    if (key == "TotaliserPrefix") return Check(v.size() <= 10, "TotaliserPrefix longer than 10");
    if (key == "TotaliserCost") {
        size_t dot = v.find('.');
        bool digits = dot != std::string::npos && dot + 3 == v.size() && dot > 0;
        for (size_t i = 0; digits && i < v.size(); ++i)
            if (i != dot && !(i == 0 && v[i] == '-') && (v[i] < '0' || v[i] > '9')) digits = false;
        Check(digits && v != "-.00", "TotaliserCost not written with two decimals");
        double cost = strtod(v.c_str(), nullptr);
        Check(std::isfinite(cost), "TotaliserCost written not finite");
        Check(cost >= 0 || g_run.negativeStart, "a negative TotaliserCost written");
        return;
    }
    Check(v == "0" || v == "1", "a switch written as neither 0 nor 1");
}

// What changed between two states of the file: only the dialogs' own keys,
// each within its range.
void CheckChanges(const std::string& beforeBytes, const std::string& afterBytes) {
    DecodedFile before = DecodeFile(beforeBytes), after = DecodeFile(afterBytes);
    if (!beforeBytes.empty())
        Check(before.encoding == after.encoding, "the file's encoding changed");
    for (std::string_view s : ListSections(after.text)) {
        std::string section = FromFileText(after.encoding, std::string(s));
        for (std::string_view k : ListKeys(after.text, s)) {
            std::string key = FromFileText(after.encoding, std::string(k));
            auto was = ValueIn(before, section.c_str(), key.c_str());
            auto now = ValueIn(after, section.c_str(), key.c_str());
            Check(now.has_value(), "a key listed does not read");
            if (was == now) continue;
            if (NamesEqual(section, "ScreenSaver") && NamesEqual(key, "Password")) {
                Check(now->size() < PASSWORD_BUFFER, "a password longer than 20 written");
                continue;
            }
            Check(NamesEqual(section, "ScreenSaver.QUIRN"), "a key of another section changed");
            bool own = false;
            for (const char* name : kOkKeys)
                if (NamesEqual(key, name)) {
                    own = true;
                    CheckWrittenValue(name, *now);
                }
            Check(own, "a key the dialogs do not write changed");
        }
    }
    // Nothing disappears.
    for (std::string_view s : ListSections(before.text))
        for (std::string_view k : ListKeys(before.text, s))
            Check(ValueIn(after, FromFileText(before.encoding, std::string(s)).c_str(),
                          FromFileText(before.encoding, std::string(k)).c_str())
                      .has_value(),
                  "a key went missing");
}

// The first count keys of OK's list are in the file, each within its range.
void CheckOkKeys(const std::string& bytes, size_t count) {
    DecodedFile file = DecodeFile(bytes);
    for (size_t i = 0; i < count; ++i) {
        auto v = ValueIn(file, "ScreenSaver.QUIRN", kOkKeys[i]);
        Check(v.has_value(), "a key OK writes is missing");
        CheckWrittenValue(kOkKeys[i], *v);
    }
}

// The configuration dialog's own procedure, watched at OK and Cancel.
BOOL WatchedConfigure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return SCREENSAVERCONFIGUREDIALOG(dialog, message, wParam, lParam);
    std::string before = FileBytes();
    BOOL answer = SCREENSAVERCONFIGUREDIALOG(dialog, message, wParam, lParam);
    std::string after = FileBytes();
    if (LOWORD(wParam) == IDOK) {
        CheckChanges(before, after);
        CheckOkKeys(after, kKeysBeforeTheLists);
    } else if (!g_run.cancelled) {
        Check(before == after, "Cancel wrote to the file");
        g_run.cancelled = true;
        g_run.atCancel = after;
    }
    return answer;
}

// Where a byte puts the pointer: across the active window and a little
// beyond its edges, or the screen when nothing is active.
void PointIn(uint8_t bx, uint8_t by, int* x, int* y) {
    RECT r = {0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)), int16_t(GetSystemMetrics(SM_CYSCREEN))};
    if (HWND active = GetActiveWindow()) GetWindowRect(active, &r);
    int w = r.right - r.left + 16, h = r.bottom - r.top + 16;
    *x = r.left - 8 + bx * w / 256;
    *y = r.top - 8 + by * h / 256;
}

void Queue(backend::EventKind kind, int vk = 0, char text = 0) {
    backend::Event e;
    e.kind = kind;
    e.vk = vk;
    e.text = text;
    g_run.pending.push_back(e);
}

void QueueMouse(backend::EventKind kind, int x, int y, int button) {
    backend::Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    g_run.pending.push_back(e);
}

void QueueClick(int x, int y, int button) {
    QueueMouse(backend::EventKind::MouseMove, x, y, 0);
    QueueMouse(backend::EventKind::ButtonDown, x, y, button);
    QueueMouse(backend::EventKind::ButtonUp, x, y, button);
}

// One input of the sequence: a pressed key (with modifiers), a typed
// character, a click, a drag, a wait or the window manager's close.
void NextInput() {
    uint8_t op = Byte();
    uint8_t high = op >> 3;
    switch (op & 7) {
    case 0:
    case 1:
    case 2: {
        const headless::NamedKey& key = headless::NamedKeyAt(Byte());
        int mods[3] = {(high & 1) ? VK_SHIFT : 0, (high & 2) ? VK_CONTROL : 0,
                       (high & 4) ? VK_MENU : 0};
        bool modified = false;
        for (int m : mods)
            if (m && m != key.vk) {
                Queue(backend::EventKind::KeyDown, m);
                modified = true;
            }
        Queue(backend::EventKind::KeyDown, key.vk, modified ? 0 : key.text);
        Queue(backend::EventKind::KeyUp, key.vk);
        for (int i = 2; i >= 0; --i)
            if (mods[i] && mods[i] != key.vk) Queue(backend::EventKind::KeyUp, mods[i]);
        break;
    }
    case 3: {
        char ch = char(Byte());
        if (!ch) break;
        bool shifted = ch >= 'A' && ch <= 'Z';
        int vk = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A'
                 : (shifted || (ch >= '0' && ch <= '9')) ? ch
                 : ch == ' '                             ? VK_SPACE
                                                         : 0xBA;
        if (shifted) Queue(backend::EventKind::KeyDown, VK_SHIFT);
        Queue(backend::EventKind::KeyDown, vk, ch);
        Queue(backend::EventKind::KeyUp, vk);
        if (shifted) Queue(backend::EventKind::KeyUp, VK_SHIFT);
        break;
    }
    case 4: {
        int x, y;
        uint8_t bx = Byte(), by = Byte();
        PointIn(bx, by, &x, &y);
        int button = high & 3;
        if (button == 3) {  // a double click
            QueueClick(x, y, 0);
            QueueClick(x, y, 0);
        } else {
            QueueClick(x, y, button);
        }
        break;
    }
    case 5:
        g_run.waiting = true;
        g_run.waitUntil = headless::Now() + uint64_t(Byte()) * 20;
        break;
    case 6: {
        int x0, y0, x1, y1;
        uint8_t a = Byte(), b = Byte(), c = Byte(), d = Byte();
        PointIn(a, b, &x0, &y0);
        PointIn(c, d, &x1, &y1);
        QueueMouse(backend::EventKind::MouseMove, x0, y0, 0);
        QueueMouse(backend::EventKind::ButtonDown, x0, y0, 0);
        QueueMouse(backend::EventKind::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, 0);
        QueueMouse(backend::EventKind::MouseMove, x1, y1, 0);
        QueueMouse(backend::EventKind::ButtonUp, x1, y1, 0);
        break;
    }
    case 7: {
        backend::Event e;
        e.kind = backend::EventKind::CloseRequest;
        e.surface = user::SurfaceOf(GetActiveWindow());
        if (e.surface) g_run.pending.push_back(e);
        break;
    }
    }
}

// Called whenever the dialogs wait for input: the next input, or, when the
// sequence is played, the request to end; past the limit, a fault.
bool OnWait(uint64_t deadline, backend::Event* event, void*) {
    Run& r = g_run;
    for (;;) {
        if (r.waiting) {
            if (headless::Now() < r.waitUntil) {
                headless::AdvanceClockTo(deadline < r.waitUntil ? deadline : r.waitUntil);
                return false;
            }
            r.waiting = false;
        }
        if (!r.pending.empty()) {
            *event = r.pending.front();
            r.pending.pop_front();
            return true;
        }
        if (r.at < r.size && r.inputs < kMostInputs && !r.closeSent) {
            r.inputs++;
            NextInput();
            continue;
        }
        if (!r.closeSent) {
            r.closeSent = true;
            r.closeAt = headless::Now();
            r.atClose = FileBytes();
            event->kind = backend::EventKind::Terminate;
            return true;
        }
        uint64_t limit = r.closeAt + kCloseLimitMs;
        if (deadline == backend::kNoDeadline || headless::Now() >= limit)
            Fail("the configuration did not end when it was asked to");
        headless::AdvanceClockTo(deadline < limit ? deadline : limit);
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_path = fuzz::MakeConfigHome("fuzz-dialogs");
    fuzz::StartHeadless();
    char stored[PASSWORD_BUFFER] = "Secret";
    ConvertPassword(stored);
    g_passwordFile = std::string("[ScreenSaver]\nPassword=") + stored +
                     "\n[ScreenSaver.QUIRN]\nPWProtected=1\nTotaliser=1\nLines=2\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const StartingFile& start = kStartingFiles[data[0] % kStartingFileCount];
    bool wide = (data[0] & 0x80) != 0;

    unlink(g_path.c_str());
    if (!start.missing && !fuzz::WriteFileBytes(g_path, start.text ? start.text : g_passwordFile))
        return 0;

    headless::Install(wide ? 800 : 640, wide ? 600 : 480);
    headless::SetCalendarBase(fuzz::kClock);
    ResetModuleForTests();
    fuzz::SetInstance();

    g_run = Run{};
    g_run.data = data + 1;
    g_run.size = size - 1;
    std::string startBytes = FileBytes();
    g_run.start = DecodeFile(startBytes);
    if (auto cost = ValueIn(g_run.start, "ScreenSaver.QUIRN", "TotaliserCost")) {
        float value = 0;
        g_run.negativeStart = sscanf(cost->c_str(), "%f", &value) == 1 && value < 0;
    }

    UserLiveCounts userBefore = GetUserLiveCounts();
    GdiLiveCounts gdiBefore = GetGdiLiveCounts();
    headless::SetWaitHook(OnWait, nullptr);
    // Configuration mode as start-up runs it, with the F1 hook in place.
    HelpMessage = RegisterWindowMessage(SectionName);
    SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    int result = -1;
    if (RegisterDialogClasses(InstanceHandle))
        result = DialogBox(InstanceHandle, MAKEINTRESOURCE(IDD_CONFIGURE), 0, WatchedConfigure);
    UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    headless::SetWaitHook(nullptr, nullptr);

    // What the run leaves.
    UserLiveCounts userAfter = GetUserLiveCounts();
    GdiLiveCounts gdiAfter = GetGdiLiveCounts();
    Check(userAfter.windows == userBefore.windows, "windows left after the configuration");
    Check(userAfter.timers == userBefore.timers, "timers left after the configuration");
    Check(gdiAfter.deviceContexts == gdiBefore.deviceContexts, "device contexts leaked");
    Check(gdiAfter.bitmaps == gdiBefore.bitmaps, "bitmaps leaked");
    Check(gdiAfter.pens == gdiBefore.pens, "pens leaked");
    Check(gdiAfter.brushes == gdiBefore.brushes, "brushes leaked");
    Check(gdiAfter.fonts == gdiBefore.fonts, "fonts leaked");
    Check(GetHelpWindow() == nullptr, "the help window outlived the configuration");

    std::string endBytes = FileBytes();
    CheckChanges(startBytes, endBytes);
    if (result == 1) CheckOkKeys(endBytes, sizeof kOkKeys / sizeof kOkKeys[0]);
    if (g_run.cancelled) Check(endBytes == g_run.atCancel, "a key written after Cancel");
    if (g_run.closeSent) Check(endBytes == g_run.atClose, "a key written after the request to end");
    Check(result == 1 || result == 0, "the configuration ended with neither OK nor Cancel");
    return 0;
}
