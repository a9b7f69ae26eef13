#pragma once
// One call into the advertising SDK, with any failure caught and dropped (logged at the debug level): a phone SDK may
// throw from any call, and no advert is worth stopping the game for.

#include <exception>

#include "platform/core/Log.h"

namespace lr {

template <class Call>
void Sdk(Call&& call) {
    try {
        call();
    } catch (const std::exception& failure) {
        LogDebug("advertising call failed: %s", failure.what());
    } catch (...) {
        LogDebug("advertising call failed");
    }
}

}  // namespace lr
