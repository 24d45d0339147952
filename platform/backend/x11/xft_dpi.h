// The Xft.dpi resource (what desktops set for a high-resolution screen) as
// a resolution, for both X11 backends.  Header only: the SDL module and the
// test tools read it without the rest of the X11 code.
#pragma once

#include <cstdlib>

namespace x11link {

// The resolutions taken; anything else is no resolution.
inline constexpr double kLeastDpi = 24, kMostDpi = 1000;

// The value's leading number, rounded to whole dots per inch, when it is
// within kLeastDpi to kMostDpi; 0 (the caller's default) otherwise, and
// for no value at all.
inline int XftDpiFromResource(const char* value) {
    if (!value) return 0;
    char* end = nullptr;
    double d = std::strtod(value, &end);
    if (end == value || !(d >= kLeastDpi && d <= kMostDpi)) return 0;
    return int(d + 0.5);
}

}  // namespace x11link
