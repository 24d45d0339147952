// The module icon (100): a red lottery ball with a white disc bearing a
// black 7, in the sixteen colours of the classic palette.  It is drawn by
// code rather than kept as a block of numbers, so that it can be read and
// changed.
#include <cmath>
#include <cstdint>

#include "resources/dialogs.h"

namespace {

constexpr int kSize = 32;

// The few colours of the sixteen that the picture uses, 0xAARRGGBB.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kDarkRed = 0xFF800000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kSilver = 0xFFC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The numeral, two pixels per stroke; its top-left corner sits at (12, 11).
const char* const kSeven[] = {
    "########",
    "########",
    "......##",
    ".....##.",
    "....##..",
    "....##..",
    "...##...",
    "...##...",
    "..##....",
    "..##....",
};
constexpr int kSevenLeft = 12, kSevenTop = 11;

uint32_t Pixels[kSize * kSize];

float Distance(float x, float y, float cx, float cy) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

uint32_t PixelAt(int x, int y) {
    // Pixel centres, measured from the ball's centre.
    float px = x + 0.5f, py = y + 0.5f;
    float d = Distance(px, py, 16, 16);
    if (d > 15.5f) return kClear;
    if (d > 14.5f) return kBlack;
    int sx = x - kSevenLeft, sy = y - kSevenTop;
    if (sx >= 0 && sx < 8 && sy >= 0 && sy < 10 && kSeven[sy][sx] == '#') return kBlack;
    if (d < 7.5f) return kWhite;
    if (d < 8.5f) return kSilver;
    // A highlight up on the left, a shadow round the lower right.
    if (Distance(px, py, 8.5f, 8.5f) < 2.3f) return kWhite;
    if (Distance(px, py, 13, 13) > 15.0f) return kDarkRed;
    return kRed;
}

}  // namespace

const uint32_t* KelvoraIconPixels() {
    static bool drawn = false;
    if (!drawn) {
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) Pixels[y * kSize + x] = PixelAt(x, y);
        drawn = true;
    }
    return Pixels;
}
