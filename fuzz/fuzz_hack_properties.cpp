/*
 * libFuzzer target for what hack mode makes of the X properties the daemon
 * and window managers set: __SWM_VROOT on the root's children and the
 * _SCREENSAVER_SCREENSHOT pixmap, as the bytes Xlib hands over.  The input
 * gives the root's id, the properties (type, format, item count, items in
 * longs) and the ids that answer (exist on the server).  An id taken is one
 * that a property of the right kind held, within 32 bits, and that answers;
 * else the root (no screenshot for the pixmaps).
 */
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/backend/xhack/xhack_properties.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_hack_properties: %s\n", what);
        abort();
    }
}

struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
        return w;
    }
    long Long() {
        uint64_t l = 0;
        for (int i = 0; i < 8; ++i) l = l << 8 | Byte();
        return long(l);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    Reader in{data, size};
    const unsigned long root = in.Word() | 1u;
    const unsigned count = in.Byte() % 9;
    static const unsigned long kTypes[] = {XA_WINDOW, XA_PIXMAP, XA_ATOM, XA_STRING, 0};
    static const int kFormats[] = {32, 8, 16, 0};
    std::vector<std::vector<long>> items(count);
    std::vector<xhack::PropertyValue> properties(count);
    for (unsigned i = 0; i < count; ++i) {
        xhack::PropertyValue& p = properties[i];
        p.type = kTypes[in.Byte() % 5];
        p.format = kFormats[in.Byte() % 4];
        p.items = in.Byte() % 3;
        items[i].resize(p.items);
        for (long& item : items[i]) item = in.Long();
        p.data = p.items ? reinterpret_cast<const unsigned char*>(items[i].data()) : nullptr;
    }
    std::set<unsigned long> answering;
    while (in.size >= 4) answering.insert(in.Word());
    // The server knows only 32-bit ids: a wider one never answers.
    auto answers = [&](unsigned long id) {
        Check(id <= 0xFFFFFFFFul, "a wider id was asked about");
        return answering.count(id) != 0;
    };

    for (unsigned long wanted : {(unsigned long)XA_WINDOW, (unsigned long)XA_PIXMAP}) {
        std::vector<unsigned long> ids;
        for (unsigned i = 0; i < count; ++i) {
            const xhack::PropertyValue& p = properties[i];
            unsigned long id = xhack::IdFromProperty(p, wanted);
            bool one = p.type == wanted && p.format == 32 && p.items == 1;
            Check(one || id == 0, "an id from a property that holds none");
            if (one)
                Check(id == ((unsigned long)items[i][0] & 0xFFFFFFFFul),
                      "an id other than the item's 32 bits");
            if (id) ids.push_back(id);
        }
        const unsigned long fallback = wanted == XA_WINDOW ? root : 0;
        unsigned long chosen = xhack::FirstAnswering(ids.data(), ids.size(), fallback, answers);
        unsigned long first = fallback;
        for (unsigned long id : ids)
            if (answering.count(id)) {
                first = id;
                break;
            }
        Check(chosen == first, "not the first id that answers");
        Check(chosen == fallback || answering.count(chosen), "an id that does not answer");
    }
    return 0;
}
