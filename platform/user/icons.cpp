// Icons: DrawIcon, and the pictures behind the icon handles.  The module's
// icons come from its resource tables; the system's (the application,
// stop, question, exclamation and information icons) are drawn here once,
// from discs, an octagon, triangles and small glyph masks, in a flat
// 16-colour style.
// Icon handles themselves are made by the module look-ups of
// platform/common, which LoadIcon hands out.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/module.h"
#include "platform/user/controls/controls.h"

namespace {

constexpr int kSize = 32;
constexpr uint32_t kClear = 0;

constexpr uint32_t Opaque(int r, int g, int b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
constexpr uint32_t kBlackPx = Opaque(0, 0, 0);
constexpr uint32_t kWhitePx = Opaque(255, 255, 255);
constexpr uint32_t kRedPx = Opaque(255, 0, 0);
constexpr uint32_t kYellowPx = Opaque(255, 255, 0);
constexpr uint32_t kBluePx = Opaque(0, 0, 255);
constexpr uint32_t kNavyPx = Opaque(0, 0, 128);
constexpr uint32_t kGreyPx = Opaque(128, 128, 128);

struct Picture {
    uint32_t px[kSize * kSize] = {};
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) px[y * kSize + x] = c;
    }
    void Rect(int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(x, y, c);
    }
    // A disc with a one-pixel outline; pixel centres within radius count.
    void Disc(double cx, double cy, double radius, uint32_t fill, uint32_t outline) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= radius) Set(x, y, d > radius - 1.2 ? outline : fill);
            }
    }
    // A glyph mask scaled by `scale`: '#' pixels get the colour.
    void Mask(const char* const* rows, int count, int x0, int y0, int scale, uint32_t c) {
        for (int y = 0; y < count; ++y)
            for (int x = 0; rows[y][x]; ++x)
                if (rows[y][x] == '#') Rect(x0 + x * scale, y0 + y * scale,
                                            x0 + (x + 1) * scale, y0 + (y + 1) * scale, c);
    }
};

// The application's: a window with its caption bar.
Picture Application() {
    Picture p;
    p.Rect(2, 4, 30, 28, kBlackPx);
    p.Rect(3, 5, 29, 27, kWhitePx);
    p.Rect(3, 5, 29, 9, kNavyPx);
    p.Rect(3, 9, 29, 10, kBlackPx);
    p.Rect(4, 6, 7, 8, kGreyPx);  // the system-menu box
    return p;
}

// Stop: a red octagon, outlined in black, with a white "STOP" across it.
Picture Hand() {
    // The letters, 5 x 7 each, a column apart.
    static const char* const kStop[] = {
        ".###..#####..###..####.",
        "#...#...#...#...#.#...#",
        "#.......#...#...#.#...#",
        ".###....#...#...#.####.",
        "....#...#...#...#.#....",
        "#...#...#...#...#.#....",
        ".###....#....###..#....",
    };
    Picture p;
    // The octagon's eight sides as distances from its centre; a pixel near
    // a side is the outline.
    const double apothem = 15.5;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double u = std::fabs(x + 0.5 - 16), v = std::fabs(y + 0.5 - 16);
            double side = apothem - std::max({u, v, (u + v) / std::sqrt(2.0)});
            if (side < 0) continue;
            p.Set(x, y, side < 1 ? kBlackPx : kRedPx);
        }
    p.Mask(kStop, 7, 5, 13, 1, kWhitePx);
    return p;
}

// Question: a white disc with a black question mark.
Picture Question() {
    static const char* const kMark[] = {
        ".#####.", "##...##", "##...##", "....##.", "...##..",
        "..##...", "..##...", ".......", "..##...", "..##...",
    };
    Picture p;
    p.Disc(16, 16, 15, kWhitePx, kBlackPx);
    p.Mask(kMark, 10, 9, 6, 2, kBluePx);
    return p;
}

// Exclamation: a yellow warning sign with a black exclamation mark.
Picture Exclamation() {
    Picture p;
    // The triangle's three edges as half-planes; a pixel near an edge is
    // its outline.
    const double ax = 16, ay = 1.5, bx = 1.5, by = 29.5, cx = 30.5, cy = 29.5;
    auto side = [](double x0, double y0, double x1, double y1, double x, double y) {
        double len = std::hypot(x1 - x0, y1 - y0);
        return ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / len;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double d1 = -side(ax, ay, bx, by, px, py);
            double d2 = -side(bx, by, cx, cy, px, py);
            double d3 = -side(cx, cy, ax, ay, px, py);
            if (d1 < 0 || d2 < 0 || d3 < 0) continue;
            p.Set(x, y, (d1 < 1.3 || d2 < 1.3 || d3 < 1.3) ? kBlackPx : kYellowPx);
        }
    p.Rect(14, 10, 18, 21, kBlackPx);
    p.Rect(15, 21, 17, 22, kBlackPx);
    p.Rect(14, 24, 18, 27, kBlackPx);
    return p;
}

// Information: a white disc with a blue "i".
Picture Asterisk() {
    Picture p;
    p.Disc(16, 16, 15, kWhitePx, kBlackPx);
    p.Disc(16, 8.5, 2.6, kBluePx, kBluePx);
    p.Rect(13, 13, 18, 15, kBluePx);
    p.Rect(15, 13, 18, 24, kBluePx);
    p.Rect(12, 24, 21, 26, kBluePx);
    return p;
}

const Picture* SystemPicture(UINT id) {
    static const Picture pictures[] = {Application(), Hand(), Question(), Exclamation(),
                                       Asterisk()};
    if (id >= 32512 && id <= 32516) return &pictures[id - 32512];
    return nullptr;
}

}  // namespace

namespace user::detail {

bool IconPixels(HICON icon, uint32_t pixels[kSize * kSize]) {
    UINT id = platform::IconIdOf(icon);
    if (!id) return false;
    if (const Picture* p = SystemPicture(id)) {
        std::memcpy(pixels, p->px, sizeof p->px);
        return true;
    }
    const IconResource* r = platform::FindIconResource(id);
    if (!r) return false;
    // Only fully transparent pixels are left out; any other alpha shows.
    for (int i = 0; i < kSize * kSize; ++i)
        pixels[i] = (r->pixels[i] >> 24) ? (r->pixels[i] | 0xFF000000u) : kClear;
    return true;
}

}  // namespace user::detail

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    uint32_t px[kSize * kSize];
    if (!dc || !user::detail::IconPixels(icon, px)) return FALSE;
    // Each pixel of the picture is k x k pixels of the screen.
    const int k = user::detail::PictureScale();
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col) {
            uint32_t p = px[row * kSize + col];
            if (!(p >> 24)) continue;
            COLORREF colour = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx)
                    SetPixel(dc, x + col * k + dx, y + row * k + dy, colour);
        }
    return TRUE;
}
