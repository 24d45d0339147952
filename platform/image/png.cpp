// PNG files of 0x00RRGGBB pixel buffers through libpng: the headless
// screen's frames and the tests' reference pictures.  What the pixels are
// is for the callers.
//
// A file is written to a temporary name beside it and renamed into place,
// so a failed write never leaves a half-written picture under the name.
#include "platform/image/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace image {

namespace {

// Pictures larger than this are refused when read: no screen is that big,
// and a hostile header must not make us allocate gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

struct ErrorState {
    std::string message;
};

void OnError(png_structp png, png_const_charp text) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    if (state) state->message = text ? text : "libpng error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the picture after the signature; libpng errors jump out of here
// (nothing in this frame needs destroying), back to the caller's setjmp.
void DecodeRows(png_structp png, png_infop info, FILE* file, Image* result,
                std::vector<png_byte>* row) {
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // Everything becomes 8-bit RGB: palettes and grey expanded, 16-bit cut
    // to 8, alpha (also from a transparency chunk) dropped.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unsupported pixel format");
    result->width = int(w);
    result->height = int(h);
    result->pixels.assign(size_t(w) * h, 0);
    row->resize(size_t(w) * 3);
    png_byte* r = row->data();
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            uint32_t* dst = result->pixels.data() + size_t(y) * w;
            // Later passes of an interlaced picture add to the row.
            for (png_uint_32 x = 0; x < w; ++x) {
                r[3 * x] = png_byte(dst[x] >> 16);
                r[3 * x + 1] = png_byte(dst[x] >> 8);
                r[3 * x + 2] = png_byte(dst[x]);
            }
            png_read_row(png, r, nullptr);
            for (png_uint_32 x = 0; x < w; ++x)
                dst[x] = (uint32_t(r[3 * x]) << 16) | (uint32_t(r[3 * x + 1]) << 8) | r[3 * x + 2];
        }
    png_read_end(png, nullptr);
}

}  // namespace

bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int stride,
              std::string* error) {
    if (!path || !pixels || width <= 0 || height <= 0 || stride < width) {
        SetError(error, "WritePng: bad arguments");
        return false;
    }
    std::string temp = std::string(path) + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        SetError(error, std::string(path) + ": " + std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; a picture gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        SetError(error, std::string(path) + ": " + std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    ErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(width) * 3);
    volatile bool ok = false;
    if (png && info) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < height; ++y) {
                const uint32_t* in = pixels + size_t(y) * stride;
                for (int x = 0; x < width; ++x) {
                    row[3 * x] = png_byte(in[x] >> 16);
                    row[3 * x + 1] = png_byte(in[x] >> 8);
                    row[3 * x + 2] = png_byte(in[x]);
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, info);
            ok = true;
        }
    } else {
        state.message = "out of memory";
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (ok && std::fflush(file) != 0) {
        ok = false;
        state.message = std::strerror(errno);
    }
    if (ok && fsync(fileno(file)) != 0) {
        ok = false;
        state.message = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        state.message = std::strerror(errno);
    }
    if (ok && std::rename(temp.c_str(), path) != 0) {
        ok = false;
        state.message = std::strerror(errno);
    }
    if (!ok) {
        unlink(temp.c_str());
        SetError(error, std::string(path) + ": " + state.message);
    }
    return ok;
}

bool ReadPng(const char* path, Image* out, std::string* error) {
    if (!path || !out) {
        SetError(error, "ReadPng: bad arguments");
        return false;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        SetError(error, std::string(path) + ": " + std::strerror(errno));
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        SetError(error, std::string(path) + ": not a PNG file");
        return false;
    }
    ErrorState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Image result;
    std::vector<png_byte> row;
    volatile bool ok = false;
    if (png && info) {
        if (setjmp(png_jmpbuf(png)) == 0) {
            DecodeRows(png, info, file, &result, &row);
            ok = true;
        }
    } else {
        state.message = "out of memory";
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
    if (!ok) {
        SetError(error, std::string(path) + ": " + state.message);
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace image
