// PNG files of 0x00RRGGBB pixel buffers, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top down, no padding
};

// Writes an RGB PNG; false (with errno-style message in error) on failure.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int stride,
              std::string* error = nullptr);
// Reads any PNG into RGB (alpha dropped, palettes and grey expanded).
bool ReadPng(const char* path, Image* out, std::string* error = nullptr);

}  // namespace image
