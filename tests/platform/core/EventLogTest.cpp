// The event log: one JSON object a line with the frame's clocks, fields in order, strings escaped.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/EventLog.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Checks the log through both of its outputs, a callback sink and a file, by parsing back what was
// written. The sink is given the fixture as its user pointer and copies each line into lines, so
// the destructor closes the log before that vector goes away. Events are emitted after stepping
// the driver, because a line carries the clocks of the frame it was written in.
class EventLogTest : public GameFixture {
protected:
    ~EventLogTest() override { EventLog::Close(); }
    std::vector<std::string> lines;
    void Capture() {
        EventLog::OpenSink(
            [](std::string_view line, void* self) { static_cast<EventLogTest*>(self)->lines.emplace_back(line); },
            this);
    }
};

TEST_F(EventLogTest, WritesNothingWhileClosedAndOneParsableObjectALineWhileOpen) {
    EventLog::Emit("jump");
    EXPECT_TRUE(lines.empty());
    Capture();
    Step(30);
    EventLog::Emit("phase", {{"name", "Running"}});
    EventLog::Emit("death", {{"anim", "say \"hi\"\n"}, {"lane", 1}, {"speed", 7.5}, {"ok", true}});
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json phase = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(phase["type"], "phase");
    EXPECT_EQ(phase["name"], "Running");
    EXPECT_EQ(phase["frame"], 30);
    // Thirty frames at 60 a second: 30 / 60 = 0.5 s.
    EXPECT_NEAR(phase["t"].get<double>(), 0.5, 1e-3);
    const nlohmann::json death = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(death["anim"], "say \"hi\"\n");
    EXPECT_EQ(death["lane"], 1);
    EXPECT_DOUBLE_EQ(death["speed"].get<double>(), 7.5);
    EXPECT_EQ(death["ok"], true);
    // The parsed object does not keep the order of the fields, so the raw text is checked: rfind
    // from position 0 matches only at the very start.
    EXPECT_EQ(lines[1].rfind("{\"t\":", 0), 0u);
}

TEST_F(EventLogTest, AFileLogHoldsEachLineAsSoonAsItIsWritten) {
    // The process id keeps two runs at the same time from writing to one file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lr_events_" + std::to_string(::getpid()) + ".jsonl");
    std::string error;
    ASSERT_TRUE(EventLog::Open(path, error)) << error;
    Step();
    EventLog::Emit("jump");
    // Read while the log is still open, as a script following a running game does.
    std::ifstream in(path);
    std::string line;
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_EQ(nlohmann::json::parse(line)["type"], "jump");
    EventLog::Close();
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace lr::test
