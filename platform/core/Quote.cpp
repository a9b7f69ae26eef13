#include "platform/core/Quote.h"

#include <cstdio>

namespace lr {

std::string QuoteShort(std::string_view text, size_t shown) {
    std::string out = "'";
    size_t i = 0;
    // The bound is on what is shown, escapes included, so a line of control bytes is no longer than one of letters.
    for (; i < text.size() && out.size() - 1 < shown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    out += i < text.size() ? "...'" : "'";
    return out;
}

}  // namespace lr
