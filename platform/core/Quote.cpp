#include "platform/core/Quote.h"

#include <cstdio>

namespace lr {

std::string QuoteShort(std::string_view text, size_t shown) {
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    out += text.size() > shown ? "...'" : "'";
    return out;
}

}  // namespace lr
