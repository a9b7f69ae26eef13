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
    if (n > 0) out.append(text, static_cast<size_t>(n < static_cast<int>(sizeof text) ? n : sizeof text - 1));
}

}  // namespace

std::FILE* EventLog::file = nullptr;
EventLog::Sink EventLog::sink = nullptr;
void* EventLog::sinkContext = nullptr;

bool EventLog::Open(const std::filesystem::path& path, std::string& error) {
    Close();
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the event log " + path.string() + ": " + std::strerror(errno);
        return false;
    }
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

void EventLog::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    sink = nullptr;
    sinkContext = nullptr;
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
    if (sink) {
        sink(line, sinkContext);
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file);
}

}  // namespace lr
