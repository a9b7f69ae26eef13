/*
 * Formats a printf-style message into one line and delivers it to a replaceable sink, or to
 * standard error when none is set. The four level functions all end in Write, which delivers under
 * the same mutex that SetLogSink takes, so a sink is not swapped in the middle of a call.
 */
#include "platform/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace lr {
namespace {

// The store's checkpoint thread may log too, so the sink is guarded.
std::mutex sinkMutex;
LogSink sink;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

// Whether standard error shows debug lines: LANERUNNER_LOG=debug, read once.
bool DebugShown() {
    static const bool shown = [] {
        const char* setting = std::getenv("LANERUNNER_LOG");
        return setting && std::strcmp(setting, "debug") == 0;
    }();
    return shown;
}

void Write(LogLevel level, const char* format, va_list args) {
    char line[1024];
    // Longer messages are cut to 1023 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard lock(sinkMutex);
    if (sink) {
        // The sink runs with the non-recursive mutex held, so it must not log or call SetLogSink.
        // The text lives in this stack frame, so a sink that keeps it must copy it.
        sink(level, line);
    } else if (level != LogLevel::Debug || DebugShown()) {
        std::fprintf(stderr, "lanerunner [%s] %s\n", LevelName(level), line);
    }
}

}  // namespace

#define LR_LOG_BODY(level)      \
    va_list args;               \
    va_start(args, format);     \
    Write(level, format, args); \
    va_end(args)

void LogDebug(const char* format, ...) { LR_LOG_BODY(LogLevel::Debug); }
void LogInfo(const char* format, ...) { LR_LOG_BODY(LogLevel::Info); }
void LogWarning(const char* format, ...) { LR_LOG_BODY(LogLevel::Warning); }
void LogError(const char* format, ...) { LR_LOG_BODY(LogLevel::Error); }

#undef LR_LOG_BODY

LogSink SetLogSink(LogSink newSink) {
    std::lock_guard lock(sinkMutex);
    LogSink old = std::move(sink);
    sink = std::move(newSink);
    return old;
}

}  // namespace lr
