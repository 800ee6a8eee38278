#include "platform/foundation/NSUUID.h"

#include "platform/foundation/TextEncoding.h"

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

std::optional<NSUUID> NSUUID::fromBytes(const uint8_t* bytes, size_t size) {
    if (size != 16) return std::nullopt;
    NSUUID id;
    std::copy(bytes, bytes + 16, id.bytes_.begin());
    return id;
}

std::optional<NSUUID> NSUUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    NSUUID id;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i++] != '-') return std::nullopt;
            continue;
        }
        const int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id.bytes_[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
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
