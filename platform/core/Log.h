#pragma once
// The platform log: one line per message, to standard error by default.
// Debug lines are for developers: the default sink drops them unless the environment variable LANERUNNER_LOG is
// "debug". Tests install a sink to read what was logged, debug lines included.

#include <functional>
#include <string_view>

namespace lr {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one formatted line (printf-style) to the current sink.
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
LogSink SetLogSink(LogSink sink);

}  // namespace lr
