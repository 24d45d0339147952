// Shared fixture of the controls' tests: a headless screen with one plain
// parent window that records the notifications its controls send and may
// answer WM_CTLCOLOR, helpers that click and type as a user would, and a
// tear-down that proves no window or drawing object is left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/module.h"
#include "platform/platform.h"
#include "platform/testing/harness.h"

namespace ctltest {

struct Command {
    WORD id;
    WORD code;
    bool operator==(const Command&) const = default;
};
inline std::vector<Command> g_commands;
// The parent's answer to WM_CTLCOLOR (0: the defaults), and what it asked.
inline HBRUSH g_ctlBrush = nullptr;
inline COLORREF g_ctlText = CLR_INVALID;  // set on the control's DC when not CLR_INVALID
inline std::vector<WORD> g_ctlTypes;

inline LRESULT ParentProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        g_commands.push_back({WORD(wParam), HIWORD(lParam)});
        return 0;
    case WM_CTLCOLOR:
        g_ctlTypes.push_back(HIWORD(lParam));
        if (g_ctlText != CLR_INVALID) SetTextColor(reinterpret_cast<HDC>(wParam), g_ctlText);
        return reinterpret_cast<LRESULT>(g_ctlBrush);
    default: return DefWindowProc(w, message, wParam, lParam);
    }
}

class ControlsTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    HWND parent = nullptr;
    HFONT font = nullptr;
    GdiLiveCounts gdiBefore = {};

    void SetUp() override {
        headless::Install(kWidth, kHeight);
        g_commands.clear();
        g_ctlBrush = nullptr;
        g_ctlText = CLR_INVALID;
        g_ctlTypes.clear();
        WNDCLASS wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = "ctlparent";
        ASSERT_NE(RegisterClass(&wc), 0);
        gdiBefore = GetGdiLiveCounts();
        parent = CreateWindowEx(0, "ctlparent", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // The dialogs' font: a sans face at 8 points on a 96 dpi screen.
        font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        ASSERT_NE(font, nullptr);
        Pump();
    }

    void TearDown() override {
        DestroyWindow(parent);
        Pump();
        DeleteObject(font);
        EXPECT_EQ(GetUserLiveCounts().windows, 0);
        EXPECT_EQ(GetUserLiveCounts().timers, 0);
        GdiLiveCounts now = GetGdiLiveCounts();
        EXPECT_EQ(now.deviceContexts, gdiBefore.deviceContexts);
        EXPECT_EQ(now.bitmaps, gdiBefore.bitmaps);
        EXPECT_EQ(now.brushes, gdiBefore.brushes);
        EXPECT_EQ(now.pens, gdiBefore.pens);
        EXPECT_EQ(now.fonts, gdiBefore.fonts);
    }

    // A control, visible, with the dialogs' font.
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
              int id = 100) {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
        if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        return c;
    }

    static void Inject(backend::EventKind kind, int vk = 0, char text = 0, int x = 0, int y = 0) {
        backend::Event e;
        e.kind = kind;
        e.vk = vk;
        e.text = text;
        e.x = x;
        e.y = y;
        headless::InjectEvent(e);
    }
    // Delivers everything queued, painting included, without moving the clock.
    static void Pump() { headless::RunFor(0); }

    // A key pressed and released; text is the character it types.
    static void Press(int vk, char text = 0) {
        Inject(backend::EventKind::KeyDown, vk, text);
        Inject(backend::EventKind::KeyUp, vk);
        Pump();
    }
    static void Down(int vk) {
        Inject(backend::EventKind::KeyDown, vk);
        Pump();
    }
    static void Up(int vk) {
        Inject(backend::EventKind::KeyUp, vk);
        Pump();
    }
    // Types printable text, one key per character.
    static void Type(const std::string& text) {
        for (char c : text) {
            int vk = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : (unsigned char)c;
            Press(vk, c);
        }
    }
    static void WithKey(int modifier, int vk, char text = 0) {
        Inject(backend::EventKind::KeyDown, modifier);
        Inject(backend::EventKind::KeyDown, vk, text);
        Inject(backend::EventKind::KeyUp, vk);
        Inject(backend::EventKind::KeyUp, modifier);
        Pump();
    }

    // Mouse actions at (x, y) of a window's own area.
    static POINT ScreenOf(HWND w, int x, int y) {
        POINT p = {int16_t(x), int16_t(y)};
        ClientToScreen(w, &p);
        return p;
    }
    static void ButtonDown(HWND w, int x, int y) {
        POINT p = ScreenOf(w, x, y);
        Inject(backend::EventKind::ButtonDown, 0, 0, p.x, p.y);
        Pump();
    }
    static void ButtonUp(HWND w, int x, int y) {
        POINT p = ScreenOf(w, x, y);
        Inject(backend::EventKind::ButtonUp, 0, 0, p.x, p.y);
        Pump();
    }
    static void MoveTo(HWND w, int x, int y) {
        POINT p = ScreenOf(w, x, y);
        Inject(backend::EventKind::MouseMove, 0, 0, p.x, p.y);
        Pump();
    }
    static void Click(HWND w, int x, int y) {
        ButtonDown(w, x, y);
        ButtonUp(w, x, y);
    }
    static void ClickCentre(HWND w) {
        RECT r;
        GetClientRect(w, &r);
        Click(w, r.right / 2, r.bottom / 2);
    }

    // A pixel of a window as it painted itself.
    static COLORREF PixelOf(HWND w, int x, int y) {
        HDC dc = GetDC(w);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(w, dc);
        return c;
    }
    // How many pixels of the window's rectangle r have the colour.
    static int CountColour(HWND w, const RECT& r, COLORREF colour) {
        HDC dc = GetDC(w);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
        ReleaseDC(w, dc);
        return n;
    }
    static RECT ClientOf(HWND w) {
        RECT r;
        GetClientRect(w, &r);
        return r;
    }
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);

// A module icon that no symmetry can fake: red top-left quarter, one blue
// pixel at the top right, the rest transparent.
struct ModuleIcon {
    uint32_t pixels[32 * 32] = {};
    IconResource icon = {100, pixels};
    ModuleResources resources = {nullptr, 0, nullptr, 0, &icon, 1, nullptr, 0};
    ModuleIcon() {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 32 + x] = 0xFFFF0000u;
        pixels[31] = 0xFF0000FFu;
        SetModuleResources(&resources);
    }
    ~ModuleIcon() { SetModuleResources(nullptr); }
};

}  // namespace ctltest
