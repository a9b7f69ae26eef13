/*
 * Adds one process-wide offset to the system clock on every reading; the system's own time is
 * never changed.
 */
#include "platform/services/UtcClock.h"

namespace lr {
namespace {

std::chrono::seconds shift{0};

}  // namespace

UtcClock::TimePoint UtcClock::Now() { return std::chrono::system_clock::now() + shift; }

void UtcClock::Advance(std::chrono::seconds by) { shift += by; }

void UtcClock::Reset() { shift = std::chrono::seconds{0}; }

}  // namespace lr
