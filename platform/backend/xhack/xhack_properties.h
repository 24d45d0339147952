// What hack mode makes of the X properties that the daemon and window
// managers set (the virtual root, the screenshot pixmap), kept apart from
// the Xlib calls that read them so that any bytes can be tried on it.
#pragma once

#include <cstddef>

namespace xhack {

// A property as XGetWindowProperty hands it over.
struct PropertyValue {
    unsigned long type = 0;
    int format = 0;
    unsigned long items = 0;
    const unsigned char* data = nullptr;  // items in longs for format 32
};

// The one id a property of type wanted holds; 0 when it is not exactly one
// item of format 32 and that type.  Xlib gives each 32-bit item in a long,
// sign-extended where a long is wider: only the low 32 bits are the id.
unsigned long IdFromProperty(const PropertyValue& property, unsigned long wanted);

// The first of the count ids that is not 0 and for which answers(id) holds
// (the window or pixmap exists), in their order; fallback when none does.
// A template over the callable, so that nothing here needs destroying: the
// backend calls it where the loss of the display jumps out of Xlib.
template <typename Answers>
unsigned long FirstAnswering(const unsigned long* ids, size_t count, unsigned long fallback,
                             Answers answers) {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] != 0 && answers(ids[i])) return ids[i];
    return fallback;
}

}  // namespace xhack
