// The hack's X properties as values.  See xhack_properties.h.
#include "platform/backend/xhack/xhack_properties.h"

#include <cstdint>
#include <cstring>

namespace xhack {

unsigned long IdFromProperty(const PropertyValue& property, unsigned long wanted) {
    if (property.type != wanted || property.format != 32 || property.items != 1 || !property.data)
        return 0;
    long item;
    std::memcpy(&item, property.data, sizeof item);
    return (unsigned long)item & 0xFFFFFFFFul;
}

}  // namespace xhack
