// kelvora-icon SIZE OUT.png: the program's icon, a lottery ball, as an RGBA
// PNG of SIZE x SIZE pixels for the desktop's icon theme.
//
// At 32 x 32 the module's own icon (resource 100) is used as it is, so
// that the desktop shows the picture the dialogs show.  Larger sizes redraw
// that picture at four times the size, its numeral drawn by the raster
// engine in Arial Bold, and average it down, which gives the soft edge an
// icon theme expects; the coverage of the ball becomes the alpha channel.
//
// Exit status: 0 on success, 2 on error (with a one-line message).
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_seam.h"
#include "platform/platform.h"
#include "resources/resources.h"

namespace {

constexpr int kScale = 4;

int Fail(const char* message, const char* detail = "") {
    fprintf(stderr, "kelvora-icon: %s%s\n", message, detail);
    return 2;
}

bool WriteRgbaPng(const char* path, const std::vector<uint32_t>& argb, int size) {
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t p = argb[size_t(y) * size + x];
            row[x * 4 + 0] = (p >> 16) & 0xFF;
            row[x * 4 + 1] = (p >> 8) & 0xFF;
            row[x * 4 + 2] = p & 0xFF;
            row[x * 4 + 3] = p >> 24;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(file) == 0;
}

// The module's icon 100 as 0xAARRGGBB, when it has one.
bool ModuleIcon(std::vector<uint32_t>* out) {
    const ModuleResources* resources = KelvoraResources();
    if (!resources || !resources->icons) return false;
    for (size_t i = 0; i < resources->iconCount; ++i) {
        if (resources->icons[i].id != IDI_KELVORA || !resources->icons[i].pixels) continue;
        out->assign(resources->icons[i].pixels, resources->icons[i].pixels + 32 * 32);
        return true;
    }
    return false;
}

// The module icon's picture at any size, in its own units (the ball's box
// is 32 across), as resources/icon.cpp lays it out: a black rim, a red ball
// shaded dark red round its lower right, a white highlight up on the left, a
// white disc ringed in silver; the numeral is laid over it.
uint32_t BallAt(float x, float y) {
    auto distance = [](float x, float y, float cx, float cy) {
        return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    };
    float d = distance(x, y, 16, 16);
    if (d > 15.5f) return 0;
    if (d > 14.5f) return 0xFF000000;
    if (d < 7.5f) return 0xFFFFFFFF;
    if (d < 8.5f) return 0xFFC0C0C0;
    if (distance(x, y, 8.5f, 8.5f) < 2.3f) return 0xFFFFFFFF;
    if (distance(x, y, 13, 13) > 15.0f) return 0xFF800000;
    return 0xFFFF0000;
}

// The numeral "7" drawn by the raster engine, black on white, side x side.
bool DrawNumeral(int side, std::vector<bool>* ink) {
    HBITMAP bitmap = gdi::CreateColourBitmap(side, side);
    HDC dc = CreateCompatibleDC(0);
    if (!bitmap || !dc) return false;
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all;
    SetRect(&all, 0, 0, side, side);
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HFONT font = CreateFont(-(side * 44 / 100), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    DWORD extent = GetTextExtent(dc, "7", 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, side / 2 - LOWORD(extent) / 2, side / 2 - HIWORD(extent) / 2, "7", 1);
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
    SelectObject(dc, old);
    DeleteDC(dc);
    gdi::Pixels px;
    if (!gdi::BitmapPixels(bitmap, &px)) return false;
    ink->assign(size_t(side) * side, false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            (*ink)[size_t(y) * side + x] = (px.data[size_t(y) * px.stride + x] & 0xFFFFFF) == 0;
    DeleteObject(bitmap);
    return true;
}

bool Render(int size, std::vector<uint32_t>* out) {
    const int side = size * kScale;
    std::vector<bool> ink;
    if (!DrawNumeral(side, &ink)) return false;
    out->assign(size_t(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kScale; ++sy)
                for (int sx = 0; sx < kScale; ++sx) {
                    int px = x * kScale + sx, py = y * kScale + sy;
                    uint32_t p = BallAt((px + 0.5f) * 32 / side, (py + 0.5f) * 32 / side);
                    if (!(p >> 24)) continue;
                    if (ink[size_t(py) * side + px]) p = 0xFF000000;
                    ++covered;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            if (!covered) continue;
            uint32_t alpha = covered * 255 / (kScale * kScale);
            (*out)[size_t(y) * size + x] = alpha << 24 | (r / covered) << 16 |
                                           (g / covered) << 8 | (b / covered);
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: kelvora-icon SIZE OUT.png");
    int size = atoi(argv[1]);
    if (size < 16 || size > 1024) return Fail("SIZE must be 16 to 1024, not ", argv[1]);
    std::vector<uint32_t> pixels;
    if (!(size == 32 && ModuleIcon(&pixels)) && !Render(size, &pixels))
        return Fail("cannot draw the icon");
    if (!WriteRgbaPng(argv[2], pixels, size)) return Fail("cannot write ", argv[2]);
    return 0;
}
