// kelvora-icon SIZE OUT.png: the program's icon, a lottery ball, as an RGBA
// PNG of SIZE x SIZE pixels for the desktop's icon theme.
//
// The ball is drawn with the raster engine at four times the size and
// averaged down, which gives the soft edge an icon theme expects from the
// engine's exact one-bit shapes; the coverage of the ball becomes the
// alpha channel.  At 32 x 32 the module's own icon (resource 100) is used
// as it is, when the module has one, so that the desktop shows the same
// picture as the dialogs.
//
// Exit status: 0 on success, 2 on error (with a one-line message).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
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

void Disc(HDC dc, int side, double left, double top, double right, double bottom,
          COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, int(left * side), int(top * side), int(right * side), int(bottom * side));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// The ball at side x side pixels, on black: a red ball with a dark rim, a
// shine at its upper left, a white disc and a black 7.
void DrawBall(HDC dc, int side) {
    Disc(dc, side, 0.02, 0.02, 0.98, 0.98, RGB(128, 0, 0));
    Disc(dc, side, 0.06, 0.06, 0.94, 0.94, RGB(208, 16, 16));
    Disc(dc, side, 0.16, 0.12, 0.40, 0.30, RGB(240, 112, 112));
    Disc(dc, side, 0.25, 0.25, 0.75, 0.75, RGB(255, 255, 255));
    HFONT font = CreateFont(-(side * 38 / 100), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Bold");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    DWORD extent = GetTextExtent(dc, "7", 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, side / 2 - LOWORD(extent) / 2, side / 2 - HIWORD(extent) / 2, "7", 1);
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
}

bool Render(int size, std::vector<uint32_t>* out) {
    const int side = size * kScale;
    HBITMAP colour = gdi::CreateColourBitmap(side, side);
    HBITMAP mask = gdi::CreateColourBitmap(side, side);
    HDC dc = CreateCompatibleDC(0);
    if (!colour || !mask || !dc) return false;
    HGDIOBJ old = SelectObject(dc, colour);
    DrawBall(dc, side);
    SelectObject(dc, mask);
    Disc(dc, side, 0.02, 0.02, 0.98, 0.98, RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);

    gdi::Pixels c, m;
    if (!gdi::BitmapPixels(colour, &c) || !gdi::BitmapPixels(mask, &m)) return false;
    out->assign(size_t(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kScale; ++sy)
                for (int sx = 0; sx < kScale; ++sx) {
                    size_t at = size_t(y * kScale + sy) * m.stride + x * kScale + sx;
                    if (!(m.data[at] & 0xFFFFFF)) continue;
                    uint32_t p = c.data[size_t(y * kScale + sy) * c.stride + x * kScale + sx];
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
    DeleteObject(colour);
    DeleteObject(mask);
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
