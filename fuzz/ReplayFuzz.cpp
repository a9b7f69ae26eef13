// Replay scripts: any text either parses into actions within their ranges or is refused with one short line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto actions = lr::ParseReplay(text, error);
    if (!actions) {
        // One line naming the line and a reason of bounded length, whatever the script held.
        if (error.empty() || error.find('\n') != std::string::npos || error.size() > 300) std::abort();
        return 0;
    }
    double last = 0.0;
    for (const lr::ReplayAction& action : *actions) {
        if (!(action.at >= last && action.at <= 86400.0)) std::abort();  // in order, within a day
        if (!std::isfinite(action.position.x) || !std::isfinite(action.position.y)) std::abort();
        last = action.at;
    }
    return 0;
}
