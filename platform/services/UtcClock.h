#pragma once
// The wall clock in UTC, for what must last a span of calendar time (an app-open advert is kept four hours).
// Tests and testers move it forward instead of waiting; the move holds for the process until Reset.

#include <chrono>

namespace lr {

class UtcClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // Moves the clock on by `by` (it may be negative), on top of earlier moves.
    static void Advance(std::chrono::seconds by);
    // Back to the system's clock.
    static void Reset();
};

}  // namespace lr
