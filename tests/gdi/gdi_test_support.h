// Shared by the raster engine's tests: a clean engine for every test, and
// small colour and monochrome bitmaps in memory DCs to draw into and read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi_seam.h"
#include "platform/platform.h"

// Colours of the small fixtures: red on blue, so that a swapped channel or a
// mirrored picture cannot pass.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// An "F" in 6 x 5: '#' is ink.
inline const char* const kF[5] = {
    "#####.",
    "#.....",
    "####..",
    "#.....",
    "#.....",
};

// A memory DC holding a bitmap of its own; both go when it does.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int width = 0, height = 0;

    Canvas(int w, int h, bool mono = false) : width(w), height(h) {
        dc = CreateCompatibleDC(0);
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(0, w, h);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT all = {0, 0, int16_t(width), int16_t(height)};
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    // Draws the F: ink where '#', paper elsewhere.
    void DrawF(COLORREF ink, COLORREF paper) {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) SetPixel(dc, x, y, kF[y][x] == '#' ? ink : paper);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    std::vector<COLORREF> All() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(At(x, y));
        return out;
    }
    // The picture as text, one character per pixel by the legend given
    // (colour, character pairs); '?' for anything else.
    std::string Picture(std::initializer_list<std::pair<COLORREF, char>> legend) const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                char c = '?';
                for (const auto& [colour, ch] : legend)
                    if (At(x, y) == colour) c = ch;
                out += c;
            }
            out += '\n';
        }
        return out;
    }
};

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { gdi::ResetForTests(); }
    void TearDown() override {
        // Every test cleans up what it made: nothing may be left behind.
        GdiLiveCounts c = GetGdiLiveCounts();
        EXPECT_EQ(c.deviceContexts, 0);
        EXPECT_EQ(c.bitmaps, 0);
        EXPECT_EQ(c.pens, 0);
        EXPECT_EQ(c.brushes, 0);
        EXPECT_EQ(c.fonts, 0);
        gdi::ResetForTests();
    }
};
