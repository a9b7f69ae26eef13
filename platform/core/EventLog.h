#pragma once
// The event log: one JSON object a line for QA scripts and replays, written as things happen in the game. Each line
// carries `t` (game seconds), `rt` (real seconds), `frame` and `type`, then the event's own fields:
//
//   {"t":12.480,"rt":12.480,"frame":749,"type":"lane","side":1}
//
// The game calls EventLog::Emit wherever an event happens; with no log open (the default) that is one branch and
// nothing else. Lines are built in a reused buffer, so a steady run does not allocate for them. The names of types
// and fields are stable: scripts rely on them (docs/events.md lists them).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lr {

// One field of an event: a key and a number, a flag or a string.
struct EventField {
    enum class Kind : uint8_t { Int, Real, Bool, String };

    EventField(std::string_view k, int v) : key(k), kind(Kind::Int), i(v) {}
    EventField(std::string_view k, int64_t v) : key(k), kind(Kind::Int), i(v) {}
    EventField(std::string_view k, double v) : key(k), kind(Kind::Real), d(v) {}
    EventField(std::string_view k, float v) : key(k), kind(Kind::Real), d(v) {}
    EventField(std::string_view k, bool v) : key(k), kind(Kind::Bool), b(v) {}
    EventField(std::string_view k, std::string_view v) : key(k), kind(Kind::String), s(v) {}
    EventField(std::string_view k, const char* v) : key(k), kind(Kind::String), s(v) {}

    std::string_view key;
    Kind kind;
    int64_t i = 0;
    double d = 0.0;
    bool b = false;
    std::string_view s;
};

class EventLog {
public:
    // Opens `path` for writing (truncating it) as the process's log. Returns false with `error` set when it cannot.
    static bool Open(const std::filesystem::path& path, std::string& error);
    // Sends the lines to a callback instead of a file (tests): each call gets one line without its newline.
    using Sink = void (*)(std::string_view line, void* context);
    static void OpenSink(Sink sink, void* context);
    // Closes the log. Returns false when a line could not be written, at any time since Open (a full disk, a
    // closed pipe), with `error` naming the file and the reason.
    static bool Close(std::string* error = nullptr);
    static bool IsOpen() { return file != nullptr || sink != nullptr; }
    // Whether a line could not be written since the log was opened; WriteError() says why.
    static bool Failed() { return writeErrno != 0; }
    static std::string WriteError();

    static void Emit(std::string_view type, std::initializer_list<EventField> fields = {}) {
        if (IsOpen()) Write(type, fields);
    }

private:
    static void Write(std::string_view type, std::initializer_list<EventField> fields);

    static void NoteFailure();

    static std::FILE* file;
    static std::string path;
    static int writeErrno;  // the first failed write's errno; 0 while every write has succeeded
    static Sink sink;
    static void* sinkContext;
};

}  // namespace lr
