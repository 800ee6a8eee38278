#include "platform/foundation/PercentEncoding.h"

namespace foundation {

const std::string_view URLUnreservedCharacterSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

std::string stringByAddingPercentEncodingWithAllowedCharacters(std::string_view text, std::string_view allowed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (allowed.find(ch) != std::string_view::npos) {
            out += ch;
            continue;
        }
        unsigned char byte = static_cast<unsigned char>(ch);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

}  // namespace foundation
