// Shared fixture of the window layer's tests: a headless screen installed
// afresh for each test, a window class whose procedure records every
// message it gets, and a few helpers to inject input and read the record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/platform.h"
#include "platform/user/user_seam.h"

namespace usertest {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the recording procedure saw, in order.
inline std::vector<Logged> g_log;
// Optional per-test handling: a value is returned instead of DefWindowProc's.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> g_handler;

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_log.push_back({hwnd, message, wParam, lParam});
    if (g_handler)
        if (std::optional<LRESULT> r = g_handler(hwnd, message, wParam, lParam)) return *r;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class UserTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        headless::Install(kWidth, kHeight);
        g_log.clear();
        g_handler = nullptr;
        Register("rec", 0, nullptr, nullptr);
    }
    void TearDown() override { g_handler = nullptr; }

    static void Register(const char* name, UINT style, HCURSOR cursor, HBRUSH background) {
        WNDCLASS wc = {};
        wc.style = style;
        wc.lpfnWndProc = RecordingProc;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    static HWND Popup(int x, int y, int w, int h, DWORD style = WS_VISIBLE,
                      const char* cls = "rec", HWND owner = nullptr, DWORD ex = 0) {
        return CreateWindowEx(ex, cls, "", WS_POPUP | style, x, y, w, h, owner, nullptr,
                              nullptr, nullptr);
    }
    static HWND Child(HWND parent, int x, int y, int w, int h, int id = 1,
                      const char* cls = "rec") {
        return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    }

    // The messages one window got (all windows when window is 0), in
    // order, keeping only those in `only` when it is given.
    static std::vector<UINT> MessagesOf(HWND window, std::vector<UINT> only = {}) {
        std::vector<UINT> out;
        for (const Logged& l : g_log) {
            if (window && l.hwnd != window) continue;
            if (!only.empty() && std::find(only.begin(), only.end(), l.message) == only.end())
                continue;
            out.push_back(l.message);
        }
        return out;
    }
    static std::vector<Logged> Take(UINT message) {
        std::vector<Logged> out;
        for (const Logged& l : g_log)
            if (l.message == message) out.push_back(l);
        return out;
    }

    static void Key(backend::EventKind kind, int vk, char text = 0, bool repeat = false) {
        headless::InjectKey(kind, vk, text, repeat);
    }
    static void Mouse(backend::EventKind kind, int x, int y, int button = 0) {
        backend::Event e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = button;
        headless::InjectEvent(e);
    }
    static void Simple(backend::EventKind kind) {
        backend::Event e;
        e.kind = kind;
        headless::InjectEvent(e);
    }
    // Delivers everything queued without moving the clock.
    static void Pump() { headless::RunFor(0); }
};

}  // namespace usertest
