/*
 * Turns events into one-line JSON objects and hands each to a file or to a callback. Opening
 * either target closes the previous one, so one is active at a time. Write builds each line in a
 * shared buffer: game time, real time and frame number first, then the type and the caller's
 * fields. Write does not return file errors; the first is kept in static state, readable through
 * WriteError, until Close reports and clears it.
 */
#include "platform/core/EventLog.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/Time.h"

namespace lr {
namespace {

std::string& Buffer() {
    static std::string line = [] {
        std::string s;
        s.reserve(512);
        return s;
    }();
    return line;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\t': out.append("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out.append(escaped);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void AppendNumber(std::string& out, const char* format, auto value) {
    char text[48];
    const int n = std::snprintf(text, sizeof text, format, value);
    // snprintf returns the length it wanted, not what it stored, so a longer result is cut to the
    // 47 characters that fit.
    if (n > 0) out.append(text, static_cast<size_t>(n < static_cast<int>(sizeof text) ? n : sizeof text - 1));
}

}  // namespace

std::FILE* EventLog::file = nullptr;
std::string EventLog::path;
int EventLog::writeErrno = 0;
EventLog::Sink EventLog::sink = nullptr;
void* EventLog::sinkContext = nullptr;

bool EventLog::Open(const std::filesystem::path& filePath, std::string& error) {
    // The result of this Close is dropped; a caller that needs the previous log's error must call
    // Close first.
    Close();
    file = std::fopen(filePath.c_str(), "w");
    if (!file) {
        error = "cannot write the event log " + filePath.string() + ": " + std::strerror(errno);
        return false;
    }
    path = filePath.string();
    // A line at a time: a script that follows the log while the game runs in a window reads each event as it
    // happens, and a game that is killed keeps what it logged. Events come a few a second, never per object.
    std::setvbuf(file, nullptr, _IOLBF, 1024);
    return true;
}

void EventLog::OpenSink(Sink callback, void* context) {
    Close();
    sink = callback;
    sinkContext = context;
}

bool EventLog::Close(std::string* error) {
    if (file) {
        if (std::fflush(file) != 0) NoteFailure();
        if (std::fclose(file) != 0) NoteFailure();
    }
    const bool written = writeErrno == 0;
    // The message is built before writeErrno is reset below, since WriteError reads it.
    if (!written && error) *error = WriteError();
    file = nullptr;
    sink = nullptr;
    sinkContext = nullptr;
    writeErrno = 0;
    return written;
}

std::string EventLog::WriteError() {
    return writeErrno == 0 ? std::string() : "cannot write the event log " + path + ": " + std::strerror(writeErrno);
}

void EventLog::NoteFailure() {
    // Zero means no failure, so a failure that left errno at zero is stored as EIO. Later failures
    // do not replace the first.
    if (writeErrno == 0) writeErrno = errno != 0 ? errno : EIO;
}

void EventLog::Write(std::string_view type, std::initializer_list<EventField> fields) {
    std::string& line = Buffer();
    line.clear();
    line.append("{\"t\":");
    AppendNumber(line, "%.3f", Time::Now());
    line.append(",\"rt\":");
    AppendNumber(line, "%.3f", Time::RealNow());
    line.append(",\"frame\":");
    AppendNumber(line, "%llu", static_cast<unsigned long long>(Time::FrameCount()));
    line.append(",\"type\":");
    AppendQuoted(line, type);
    for (const EventField& field : fields) {
        line.push_back(',');
        AppendQuoted(line, field.key);
        line.push_back(':');
        switch (field.kind) {
            case EventField::Kind::Int: AppendNumber(line, "%lld", static_cast<long long>(field.i)); break;
            case EventField::Kind::Real:
                // JSON has no infinity or NaN, so these become null and the line still parses.
                if (std::isfinite(field.d)) {
                    AppendNumber(line, "%.6g", field.d);
                } else {
                    line.append("null");
                }
                break;
            case EventField::Kind::Bool: line.append(field.b ? "true" : "false"); break;
            case EventField::Kind::String: AppendQuoted(line, field.s); break;
        }
    }
    line.push_back('}');
    // A sink gets the line without its newline, and the file is not touched.
    if (sink) {
        sink(line, sinkContext);
        return;
    }
    line.push_back('\n');
    // The line is flushed at its newline, so a full disk or a closed pipe shows here and not only at close.
    errno = 0;
    // ferror stays set after a failure, so later calls land here too.
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::ferror(file)) NoteFailure();
}

}  // namespace lr
