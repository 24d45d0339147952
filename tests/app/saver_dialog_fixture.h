// Driving the module's modal dialogs as a user would.  A test writes a
// script of keys, clicks and checks; the dialog's own message loop plays it
// one step each time it would sleep, so every step sees the dialogs as the
// previous one left them.  A script that ends with a dialog still open is a
// failure (the dialogs are then ended, so the test goes on).
#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/image/png.h"
#include "settings/dialogs.h"

class DialogTest : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        gdiBefore = GetGdiLiveCounts();
        windowsBefore = GetUserLiveCounts().windows;
    }
    void TearDown() override {
        headless::SetWaitHook(nullptr, nullptr);
        GdiLiveCounts gdi = GetGdiLiveCounts();
        EXPECT_EQ(gdi.deviceContexts, gdiBefore.deviceContexts);
        EXPECT_EQ(gdi.bitmaps, gdiBefore.bitmaps);
        EXPECT_EQ(gdi.pens, gdiBefore.pens);
        EXPECT_EQ(gdi.brushes, gdiBefore.brushes);
        EXPECT_EQ(gdi.fonts, gdiBefore.fonts);
        EXPECT_EQ(GetUserLiveCounts().windows, windowsBefore);
        SaverTest::TearDown();
    }

public:
    // Starts over with no "control.ini", on a desktop of the given size.
    void Fresh(int width = 640, int height = 480) {
        Prepare(width, height);
        std::error_code ignored;
        std::filesystem::remove(configDir + "/kelvora/control.ini", ignored);
    }

    // --- the script -------------------------------------------------------

    // A key pressed and released, with Shift, Ctrl or Alt held around it.
    // It types what a keyboard types: letters and digits, and Enter, Escape,
    // Tab and Backspace as control characters, but nothing under Ctrl or Alt.
    enum Modifier { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };
    void Press(int vk, int modifiers = kNone) {
        std::vector<backend::Event> events;
        auto key = [&](backend::EventKind kind, int code) {
            backend::Event e;
            e.kind = kind;
            e.vk = code;
            events.push_back(e);
        };
        if (modifiers & kShift) key(backend::EventKind::KeyDown, VK_SHIFT);
        if (modifiers & kCtrl) key(backend::EventKind::KeyDown, VK_CONTROL);
        if (modifiers & kAlt) key(backend::EventKind::KeyDown, VK_MENU);
        char typed = 0;
        if (!(modifiers & (kCtrl | kAlt))) {
            if (vk >= 'A' && vk <= 'Z') typed = (modifiers & kShift) ? char(vk) : char(vk - 'A' + 'a');
            else if (vk >= '0' && vk <= '9') typed = char(vk);
            else if (vk == VK_SPACE) typed = ' ';
            else if (vk == VK_RETURN) typed = '\r';
            else if (vk == VK_ESCAPE) typed = 0x1B;
            else if (vk == VK_TAB) typed = '\t';
            else if (vk == VK_BACK) typed = 0x08;
        }
        key(backend::EventKind::KeyDown, vk);
        events.back().text = typed;
        key(backend::EventKind::KeyUp, vk);
        if (modifiers & kAlt) key(backend::EventKind::KeyUp, VK_MENU);
        if (modifiers & kCtrl) key(backend::EventKind::KeyUp, VK_CONTROL);
        if (modifiers & kShift) key(backend::EventKind::KeyUp, VK_SHIFT);
        steps.push_back({std::move(events), nullptr});
    }
    void Alt(char letter) { Press(letter, kAlt); }
    // Characters typed one by one, as from the keyboard.
    void Type(const std::string& text) {
        for (char ch : text) {
            std::vector<backend::Event> events;
            int vk = 0xBA;  // a punctuation key: the character is what counts
            if (ch >= 'a' && ch <= 'z') vk = ch - 'a' + 'A';
            else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) vk = ch;
            else if (ch == ' ') vk = VK_SPACE;
            else if (ch == '.') vk = 0xBE;
            else if (ch == '-') vk = 0xBD;
            backend::Event down, up;
            down.kind = backend::EventKind::KeyDown;
            down.vk = vk;
            down.text = ch;
            up.kind = backend::EventKind::KeyUp;
            up.vk = vk;
            steps.push_back({{down, up}, nullptr});
        }
    }
    // A left click in the middle of a control of the active dialog.
    void Click(int id) {
        steps.push_back({{}, [this, id] {
                             RECT r{};
                             HWND control = Item(id);
                             EXPECT_TRUE(control) << "no control " << id << " to click";
                             GetWindowRect(control, &r);
                             ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                         }});
    }
    // A movement of the mouse to a point of the screen.
    void Move(int x, int y) {
        backend::Event e;
        e.kind = backend::EventKind::MouseMove;
        e.x = x;
        e.y = y;
        steps.push_back({{e}, nullptr});
    }
    // The program asked to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT, a
    // driver's close), whatever is open.
    void Terminate() {
        backend::Event e;
        e.kind = backend::EventKind::Terminate;
        steps.push_back({{e}, nullptr});
    }
    // Code run when the dialogs next wait for input: checks, snapshots.
    void Then(std::function<void()> check) { steps.push_back({{}, std::move(check)}); }
    // Time going by with no input: the loops run every timer that falls due.
    void Elapse(uint64_t ms) { steps.push_back({{}, nullptr, ms}); }

    // Runs the configuration dialog as configuration mode does, playing the
    // script; returns RunConfigureDialog's result.
    int RunConfigure(BOOL owned = FALSE) {
        return Play([&] { return RunConfigureDialog(InstanceHandle, owned); });
    }
    // Runs one of the module's dialogs with its procedure, owned by owner,
    // playing the script; returns the dialog's result.
    int RunDialog(UINT id, DLGPROC proc, HWND owner = nullptr) {
        return Play([&] { return DialogBox(InstanceHandle, MAKEINTRESOURCE(id), owner, proc); });
    }
    // Runs the whole module with a command line, playing the script.
    int RunModule(const char* commandLine) {
        return Play([&] { return WinMain(InstanceHandle, 0, commandLine, SW_SHOWNORMAL); });
    }

    // --- what a step can look at ------------------------------------------

    HWND Active() { return GetActiveWindow(); }
    HWND Item(int id) { return GetDlgItem(Active(), id); }
    std::string Caption(HWND window) {
        char text[256] = "";
        GetWindowText(window, text, sizeof text);
        return text;
    }
    std::string ItemText(int id) {
        char text[256] = "";
        GetDlgItemText(Active(), id, text, sizeof text);
        return text;
    }
    bool Checked(int id) { return IsDlgButtonChecked(Active(), id) == BST_CHECKED; }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
    int Selection(int id) { return (int)SendDlgItemMessage(Active(), id, CB_GETCURSEL, 0, 0); }
    // The texts of the active window's controls, in order (a message box's
    // message is among them).
    std::vector<std::string> ChildTexts() {
        std::vector<std::string> texts;
        for (HWND c = GetWindow(Active(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            texts.push_back(Caption(c));
        return texts;
    }
    bool ShowsText(const std::string& text) {
        for (const std::string& t : ChildTexts())
            if (t == text) return true;
        return false;
    }

    void ClickAt(int x, int y) {
        backend::Event e;
        e.kind = backend::EventKind::MouseMove;
        e.x = x;
        e.y = y;
        InjectStep(e);
        e.kind = backend::EventKind::ButtonDown;
        InjectStep(e);
        e.kind = backend::EventKind::ButtonUp;
        InjectStep(e);
    }
    // The active window and the windows that own it, as the screen shows
    // them, in build/test-output/NAME.
    void Snapshot(const char* name) {
        RECT all{};
        GetWindowRect(Active(), &all);
        for (HWND w = GetWindow(Active(), GW_OWNER); w; w = GetWindow(w, GW_OWNER)) {
            RECT r;
            GetWindowRect(w, &r);
            UnionRect(&all, &all, &r);
        }
        int width, height, stride;
        const uint32_t* pixels = headless::ScreenPixels(&width, &height, &stride);
        int left = std::max(0, all.left - 8), top = std::max(0, all.top - 8);
        int right = std::min(width, all.right + 8), bottom = std::min(height, all.bottom + 8);
        std::filesystem::create_directories(KELVORA_BINARY_DIR "/test-output");
        std::string path = std::string(KELVORA_BINARY_DIR "/test-output/") + name;
        std::string error;
        EXPECT_TRUE(right > left && bottom > top) << name << ": no window to show";
        if (right <= left || bottom <= top) return;
        EXPECT_TRUE(image::WritePng(path.c_str(), pixels + top * stride + left, right - left,
                                    bottom - top, stride, &error))
            << error;
    }

    // The keys of the saver's section in the order the file holds them.
    std::vector<std::pair<std::string, std::string>> SectionInFileOrder() {
        std::vector<std::pair<std::string, std::string>> keys;
        std::ifstream in(configDir + "/kelvora/control.ini");
        std::string line;
        bool inSection = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') {
                inSection = line == "[ScreenSaver.QUIRN]";
                continue;
            }
            size_t eq = line.find('=');
            if (inSection && eq != std::string::npos)
                keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        return keys;
    }
    bool FileExists() { return std::filesystem::exists(configDir + "/kelvora/control.ini"); }

    bool endedOpen = false;  // the script ran out with a dialog open

private:
    struct Step {
        std::vector<backend::Event> events;
        std::function<void()> code;
        uint64_t elapseMs = 0;
        uint64_t until = 0;  // for elapseMs: the clock at which the step ends
    };

    template <typename Run>
    int Play(Run run) {
        next = 0;
        endedOpen = false;
        endings = 0;
        headless::SetWaitHook(OnWait, this);
        int result = run();
        headless::SetWaitHook(nullptr, nullptr);
        EXPECT_EQ(next, steps.size()) << "the dialogs closed before the script's end";
        steps.clear();
        return result;
    }

    static bool OnWait(uint64_t deadline, backend::Event* event, void* context) {
        DialogTest& t = *static_cast<DialogTest*>(context);
        while (t.next < t.steps.size()) {
            Step& step = t.steps[t.next];
            if (step.elapseMs) {
                // One wait's worth at a time, so that what falls due runs.
                if (!step.until) step.until = headless::Now() + step.elapseMs;
                uint64_t to = std::min(deadline, step.until);
                if (to > headless::Now()) headless::AdvanceClockTo(to);
                if (headless::Now() >= step.until) t.next++;
                return false;
            }
            t.next++;
            t.injected = false;
            if (step.code) step.code();
            for (const backend::Event& e : step.events) t.InjectStep(e);
            if (t.injected) return false;  // the backend hands them over in turn
        }
        // Out of script with a dialog still waiting: end every dialog, the
        // innermost first, so that the test can report it and go on.
        if (!t.endedOpen)
            ADD_FAILURE() << "the script ended with \"" << t.Caption(t.Active())
                          << "\" still open";
        t.endedOpen = true;
        if (++t.endings > 20 || !t.Active()) {
            event->kind = backend::EventKind::Terminate;
            return true;
        }
        EndDialog(t.Active(), -2);
        PostMessage(t.Active(), WM_NULL, 0, 0);
        event->kind = backend::EventKind::None;  // wakes the loop to see it
        return true;
    }

    void InjectStep(const backend::Event& e) {
        headless::InjectEvent(e);
        injected = true;
    }

    std::vector<Step> steps;
    size_t next = 0;
    int endings = 0;
    bool injected = false;
    GdiLiveCounts gdiBefore{};
    int windowsBefore = 0;
};
