// A clean saver process on the headless screen for every test: a private
// settings directory, the clock at a fixed calendar time in UTC, every module
// of the saver back at its start state.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "saver/ball_table.h"
#include "saver/demoraliser.h"
#include "saver/drop.h"
#include "saver/paint.h"
#include "saver/saver_window.h"
#include "saver/stored_lines.h"
#include "settings/settings.h"
#include "shell/shell.h"

// Monday 15 June 2026, 12:00:00 UTC.
constexpr int64_t kTestClock = 1781524800;

inline std::string TestTempRoot() {
    const char* root = getenv("KELVORA_TEST_TMP");
    return root && *root ? root : "/tmp";
}

class SaverTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(640, 480); }

    // Starts over on a screen of the given size (callable again in a test).
    void Prepare(int width, int height) {
        if (configDir.empty()) {
            std::filesystem::create_directories(TestTempRoot());
            std::string pattern = TestTempRoot() + "/kelvora-app-XXXXXX";
            configDir = mkdtemp(pattern.data());
        }
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        setenv("TZ", "UTC0", 1);
        tzset();
        headless::Install(width, height);
        headless::SetCalendarBase(kTestClock);
        ResetModuleForTests();
        InstanceHandle = (HINSTANCE)(uintptr_t)0x31000001;
        LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, sizeof SectionName);
        LoadStringResources();
    }

    void TearDown() override {
        if (SaverWindow && IsWindow(SaverWindow)) DestroyWindow(SaverWindow);
        SaverWindow = 0;
        headless::RunFor(0);
        std::error_code ignored;
        std::filesystem::remove_all(configDir, ignored);
    }

    void SetKey(const char* key, const char* value) {
        WritePrivateProfileString("ScreenSaver.QUIRN", key, value, "control.ini");
    }
    std::string Key(const char* key, const char* missing = "<missing>") {
        char text[256];
        GetPrivateProfileString("ScreenSaver.QUIRN", key, missing, text, sizeof text,
                                "control.ini");
        return text;
    }

    // Creates the saver window, as saver mode does.
    HWND StartSaver() {
        EXPECT_TRUE(CreateSaverWindow(InstanceHandle, 0));
        return SaverWindow;
    }
    // What the saver window's creation does with the lines at calendar time
    // `when`: the settings read, the table cleared, the generator seeded
    // from the time, and the lines renewed or read back.
    void ChooseLinesAt(int64_t when) {
        headless::SetCalendarBase(when);
        LoadSettings();
        SetRect(&ClientRect, 0, 0, 640, 480);
        ResetBallTable();
        SeedRandom((uint16_t)when);
        ChooseLines();
    }
    // Runs the message loop in virtual time; false once the loop has ended.
    bool Run(uint32_t ms) { return headless::RunFor(ms); }

    uint32_t Pixel(int x, int y) { return headless::ScreenPixel(x, y); }
    // The whole screen, row after row.
    std::vector<uint32_t> Screen() {
        int w, h, stride;
        const uint32_t* p = headless::ScreenPixels(&w, &h, &stride);
        std::vector<uint32_t> all;
        for (int y = 0; y < h; y++) all.insert(all.end(), p + y * stride, p + y * stride + w);
        return all;
    }

    void Inject(backend::EventKind kind, int x = 0, int y = 0, int vk = 0) {
        backend::Event e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.vk = vk;
        headless::InjectEvent(e);
    }

    std::string configDir;
};

// 0x00RRGGBB of a colour.
inline uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
inline uint32_t PixelOf(COLORREF c) { return Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
// The screen pixel of a number's band colour.
inline uint32_t BandPixel(int16_t number) { return PixelOf(BandColour(number)); }
