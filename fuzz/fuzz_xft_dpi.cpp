/*
 * libFuzzer target for the Xft.dpi resource as the X11 backends read it.
 * The input is the resource's value.  The resolution is the value's
 * leading number, rounded, when it lies within the accepted range, and
 * otherwise 0, the default.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/x11/xft_dpi.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_xft_dpi: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256) return 0;
    // A resource value ends at its first zero.
    const std::string value(reinterpret_cast<const char*>(data), size);
    const int dpi = x11link::XftDpiFromResource(value.c_str());
    Check(dpi == 0 || (dpi >= x11link::kLeastDpi && dpi <= x11link::kMostDpi),
          "a resolution out of range");
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (dpi != 0) {
        Check(end != value.c_str(), "a resolution from no number");
        Check(std::fabs(number - dpi) <= 0.5, "a resolution other than the number's");
    } else if (end != value.c_str()) {
        Check(!(number >= x11link::kLeastDpi && number <= x11link::kMostDpi),
              "a number in range taken as none");
    }
    Check(x11link::XftDpiFromResource(nullptr) == 0, "a resolution from no value");
    return 0;
}
