#include "platform/foundation/NSUUID.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cctype>

namespace foundation {

NSUUID NSUUID::UUID() {
    NSUUID id;
    uuid_t raw;
    uuid_generate_random(raw);
    std::copy(std::begin(raw), std::end(raw), id.bytes_.begin());
    return id;
}

std::string NSUUID::UUIDString() const {
    uuid_t raw;
    std::copy(bytes_.begin(), bytes_.end(), std::begin(raw));
    char text[37];
    uuid_unparse_upper(raw, text);
    return text;
}

}  // namespace foundation
