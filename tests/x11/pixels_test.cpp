// The conversion between the server's TrueColor pixels and ours, which every
// reader of the desktop shares: exhaustive over 16-bit and sampled over
// 24- and 30-bit formats.
#include <gtest/gtest.h>

// Before Xlib: the backend table has names Xlib takes as macros.
#include "platform/backend/x11/x11_link.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

namespace {

struct Format {
    const char* name;
    unsigned long red, green, blue;
};

unsigned Expected(unsigned long pixel, unsigned long mask) {
    int shift = 0, bits = 0;
    while (!(mask >> shift & 1)) ++shift;
    while (mask >> (shift + bits) & 1) ++bits;
    double max = double((1ull << bits) - 1);
    double value = double((pixel & mask) >> shift);
    return unsigned(value * 255 / max + 0.5);
}

TEST(X11Pixels, EachChannelIsScaledWithRoundingAndComesBackWhole) {
    const Format formats[] = {
        {"565", 0xF800, 0x07E0, 0x001F},
        {"555", 0x7C00, 0x03E0, 0x001F},
        {"888", 0xFF0000, 0x00FF00, 0x0000FF},
        {"10-10-10", 0x3FF00000, 0x000FFC00, 0x000003FF},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const unsigned long all = f.red | f.green | f.blue;
        const unsigned long top = all + 1 == 0 ? all : (1ul << (64 - __builtin_clzl(all))) - 1;
        // Every value of the 16-bit formats; a stride through the wider ones
        // that still meets every channel's ends.
        const unsigned long step = top > 0xFFFF ? 4099 : 1;
        int checked = 0;
        for (unsigned long p = 0;; p += step) {
            if (p > top) p = top;
            const unsigned long pixel = p & all;
            const uint32_t rgb = x11link::PixelToRgb(pixel, f.red, f.green, f.blue);
            ASSERT_EQ(rgb >> 16, Expected(pixel, f.red)) << std::hex << pixel;
            ASSERT_EQ(rgb >> 8 & 0xFF, Expected(pixel, f.green)) << std::hex << pixel;
            ASSERT_EQ(rgb & 0xFF, Expected(pixel, f.blue)) << std::hex << pixel;
            // Channels of eight bits or fewer survive the way back exactly.
            if (top <= 0xFFFFFF) {
                ASSERT_EQ(x11link::RgbToPixel(rgb, f.red, f.green, f.blue), pixel) << std::hex << pixel;
            }
            ++checked;
            if (p == top) break;
        }
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(x11link::PixelToRgb(all, f.red, f.green, f.blue), 0xFFFFFFu);
        EXPECT_EQ(x11link::RgbToPixel(0xFFFFFF, f.red, f.green, f.blue), all);
        EXPECT_EQ(x11link::RgbToPixel(0, f.red, f.green, f.blue), 0ul);
    }
}

// An image as XGetImage hands it over, made here without a server: the
// 32-bit words of our own order are copied, a 16-bit one converted, and
// both land at the place and stride asked for.
TEST(X11Pixels, AnImageBecomesOurPixelsAtItsPlace) {
    struct Case {
        const char* name;
        int depth, bitsPerPixel;
        unsigned long red, green, blue;
    };
    const Case cases[] = {
        {"32-bit words", 24, 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {"16-bit 565", 16, 16, 0xF800, 0x07E0, 0x001F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = 5, h = 3;
        XImage frame{};
        XImage* image = &frame;
        image->width = w;
        image->height = h;
        image->format = ZPixmap;
        image->byte_order = LSBFirst;
        image->bitmap_unit = 32;
        image->bitmap_bit_order = LSBFirst;
        image->bitmap_pad = 32;
        image->depth = c.depth;
        image->bits_per_pixel = c.bitsPerPixel;
        image->bytes_per_line = (w * c.bitsPerPixel + 31) / 32 * 4;
        image->red_mask = c.red;
        image->green_mask = c.green;
        image->blue_mask = c.blue;
        ASSERT_NE(XInitImage(image), 0);
        image->data = static_cast<char*>(calloc(size_t(image->bytes_per_line) * h, 1));
        std::vector<uint32_t> want(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned long pixel = (unsigned long)(x * 977 + y * 131) & (c.red | c.green | c.blue);
                XPutPixel(image, x, y, pixel);
                want[size_t(y) * w + x] = x11link::PixelToRgb(pixel, c.red, c.green, c.blue);
            }
        const int stride = 8;
        std::vector<uint32_t> out(size_t(stride) * (h + 1), 0xABCDEF);
        x11link::ImageToRgb(image, c.red, c.green, c.blue, out.data() + stride + 1, stride);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(out[size_t(y + 1) * stride + x + 1], want[size_t(y) * w + x]) << x << "," << y;
        EXPECT_EQ(out[0], 0xABCDEFu);
        EXPECT_EQ(out[size_t(stride) + 1 + w], 0xABCDEFu) << "past the row";
        free(image->data);
    }
}

}  // namespace
