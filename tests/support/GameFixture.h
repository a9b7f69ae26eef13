#pragma once
// The fixture every test uses: a headless driver with a fresh temporary profile, a fixed frame time and a seed.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/headless/HeadlessDriver.h"

namespace lr::test {

class GameFixture : public ::testing::Test {
protected:
    explicit GameFixture(HeadlessConfig config = {}) : driver(std::move(config)) {}

    Engine& engine() { return driver.engine(); }
    void Step(int frames = 1) { driver.Step(frames); }
    void RunFor(double seconds) { driver.RunFor(seconds); }

    // Hook records; declared before the driver so it outlives the engine's final destruction hooks.
    std::vector<std::string> log;
    HeadlessDriver driver;
};

// Appends "<name>:<hook>" to a shared log for every hook the engine calls on it.
class HookRecorder : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::string label;

    void OnCreate() override { Record("create"); }
    void OnActivate() override { Record("activate"); }
    void OnDeactivate() override { Record("deactivate"); }
    void OnFirstFrame() override { Record("first"); }
    void OnFrame() override { Record("frame"); }
    void OnLateFrame() override { Record("late"); }
    void OnPhysicsStep() override { Record("physics"); }
    void OnFocus(bool hasFocus) override { Record(hasFocus ? "focus" : "blur"); }
    void OnPause(bool paused) override { Record(paused ? "pause" : "resume"); }
    void OnDestroyed() override { Record("destroyed"); }

    void Record(const char* hook) {
        if (log) log->push_back(label + ":" + hook);
    }
};

// Events of `log` that start with `prefix`, in order.
std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix);

}  // namespace lr::test
