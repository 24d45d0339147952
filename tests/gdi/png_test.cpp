// PNG files: a round trip of exact pixels, the expansions on reading, and
// clear failures that leave nothing behind.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/png.h"

namespace {

// Tests the PNG reader and writer through real files on disk. The writer is checked by reading its
// output back, and the reader also by files that two helpers produce with libpng itself, in forms
// the reader has to convert. Pixels are compared as 0xRRGGBB values in row order. The fixture
// gives each test a new directory from TempDir and removes it afterwards with all it holds, so a
// test can count files or look for leftovers without seeing those of another test.
std::string TempDir() {
    const char* root = std::getenv("KELVORA_TEST_TMP");
    std::string base = root && *root ? root : "/tmp";
    std::filesystem::create_directories(base);
    // mkdtemp overwrites the six X's in place, so the template has to be a writable string and not
    // a literal.
    std::string pattern = base + "/kelvora-png-XXXXXX";
    return mkdtemp(pattern.data());
}

// Writes a 2 x 2 palette picture with one transparent entry, by libpng
// directly, to see that reading expands it and drops the transparency.
void WritePalettePng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_ macros leave the function with a plain return, so this helper has to return void.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[3] = {{255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
    png_set_PLTE(png, info, palette, 3);
    png_byte alpha[1] = {0};
    png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    // At 8 bits a pixel is one byte, the palette index: red, blue, then (10, 20, 30), red. Both
    // red corners use entry 0, the transparent one.
    png_byte rows[2][2] = {{0, 1}, {2, 0}};
    for (auto& row : rows) png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// A 3 x 3 16-bit grey picture, interlaced: it must come back as 8-bit RGB
// with every pass in place.
void WriteInterlacedGreyPng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 3, 3, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte rows[3][6];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // PNG stores 16-bit samples high byte first. The pixel at x = 2, y = 1 gets 10 * 5 + 1
            // = 51.
            rows[y][2 * x] = png_byte(10 * (3 * y + x) + 1);  // high byte
            // The low byte is below one half, so cutting and rounding to 8 bits agree: 0x0177 is
            // 375, and 375 / 257 = 1.46 gives 1, the high byte.
            rows[y][2 * x + 1] = 0x77;
        }
    png_bytep pointers[3] = {rows[0], rows[1], rows[2]};
    // png_write_image takes all rows at once because it runs the seven Adam7 passes itself.
    png_write_image(png, pointers);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

}  // namespace

class PngTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(PngTest, RoundTripKeepsEveryPixel) {
    // A red-on-blue F in 6 x 5 inside a wider buffer (stride 8).
    const char* f[5] = {"#####.", "#.....", "####..", "#.....", "#....."};
    // The filler shows a wrong stride: read as 6 wide, the second row would start at buffer[6],
    // which is 0xDEADBE.
    std::vector<uint32_t> buffer(8 * 5, 0xDEADBE);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) buffer[y * 8 + x] = f[y][x] == '#' ? 0xFF0000 : 0x0000FF;
    // The last pixel of the picture gets three different bytes, so swapped channels or a lost end
    // of data would show.
    buffer[4 * 8 + 5] = 0x123456;
    std::string path = dir + "/f.png";
    std::string error;
    ASSERT_TRUE(image::WritePng(path.c_str(), buffer.data(), 6, 5, 8, &error)) << error;
    image::Image img;
    ASSERT_TRUE(image::ReadPng(path.c_str(), &img, &error)) << error;
    ASSERT_EQ(img.width, 6);
    ASSERT_EQ(img.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(img.pixels[y * 6 + x], buffer[y * 8 + x]) << x << "," << y;
    // Nothing but the file itself is left in the directory.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(PngTest, PalettesGreyAndDeepPicturesBecomeEightBitRgb) {
    std::string path = dir + "/palette.png";
    WritePalettePng(path);
    image::Image img;
    std::string error;
    ASSERT_TRUE(image::ReadPng(path.c_str(), &img, &error)) << error;
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x0A141E, 0xFF0000}));

    std::string grey = dir + "/grey.png";
    WriteInterlacedGreyPng(grey);
    ASSERT_TRUE(image::ReadPng(grey.c_str(), &img, &error)) << error;
    // img still holds the four palette pixels here, so a size of 9 also shows that reading
    // replaces the old content.
    ASSERT_EQ(img.pixels.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        uint32_t v = uint32_t(10 * i + 1);
        EXPECT_EQ(img.pixels[size_t(i)], (v << 16) | (v << 8) | v) << i;
    }
}

TEST_F(PngTest, FailuresSayWhyAndLeaveNothing) {
    std::string error;
    image::Image img;
    EXPECT_FALSE(image::ReadPng((dir + "/missing.png").c_str(), &img, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;

    std::string text = dir + "/text.png";
    FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("not a picture at all", f);
    std::fclose(f);
    EXPECT_FALSE(image::ReadPng(text.c_str(), &img, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

    // A truncated file fails cleanly too.
    uint32_t pixels[4] = {1, 2, 3, 4};
    std::string good = dir + "/good.png";
    ASSERT_TRUE(image::WritePng(good.c_str(), pixels, 2, 2, 2));
    // Signature and chunk framing alone take 57 bytes, so half the file still has the 8-byte
    // signature and reading has to fail further on.
    std::filesystem::resize_file(good, std::filesystem::file_size(good) / 2);
    EXPECT_FALSE(image::ReadPng(good.c_str(), &img, &error));

    std::string nowhere = dir + "/no/such/dir/x.png";
    EXPECT_FALSE(image::WritePng(nowhere.c_str(), pixels, 2, 2, 2, &error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
    // A width of 0 is refused, and the next line checks that no file was created for it.
    EXPECT_FALSE(image::WritePng((dir + "/bad.png").c_str(), pixels, 0, 2, 2, &error));
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.png"));
}
