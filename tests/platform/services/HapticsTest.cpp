// Vibration: pulses reach the installed device once it is open, the counts and the on/off setting are the engine's.
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/services/Haptics.h"

namespace lr::test {
namespace {

// A rumble that remembers what it was asked to play.
class FakeRumble final : public HapticDevice {
public:
    bool Open() override {
        ++opens;
        return canRumble;
    }
    void Rumble(int milliseconds) override { played.push_back(milliseconds); }

    bool canRumble = true;
    int opens = 0;
    std::vector<int> played;
};

// Puts back whatever device was there before the test.
class HapticsTest : public ::testing::Test {
protected:
    ~HapticsTest() override { Haptics::SetDevice(previous); }
    FakeRumble rumble;
    HapticDevice* previous = Haptics::SetDevice(&rumble);
};

TEST_F(HapticsTest, PulsesRumbleOnceTheDeviceIsOpenAndAreCountedForTheEngine) {
    Engine engine;
    Haptics::Pop();  // counted, but the device is not open yet
    EXPECT_TRUE(rumble.played.empty());
    Haptics::Init();
    Haptics::Init();  // opens once
    EXPECT_EQ(rumble.opens, 1);
    Haptics::Pulse(70);
    Haptics::Pulse(0);  // nothing to play
    EXPECT_EQ(rumble.played, std::vector<int>{70});
    EXPECT_EQ(Haptics::PulseCount(), 2);
    EXPECT_EQ(Haptics::LastPulseMilliseconds(), 70);

    Haptics::SetEnabled(false);
    Haptics::Peek();
    EXPECT_EQ(Haptics::PulseCount(), 2);
    EXPECT_EQ(rumble.played.size(), 1u);
}

TEST_F(HapticsTest, ADeviceWithoutRumbleOnlyCounts) {
    rumble.canRumble = false;
    Haptics::SetDevice(&rumble);  // a new device is tried afresh
    Engine engine;
    Haptics::Init();
    Haptics::Pop();
    EXPECT_EQ(Haptics::PulseCount(), 1);
    EXPECT_TRUE(rumble.played.empty());
}

TEST_F(HapticsTest, ANewEngineStartsEnabledAndCountingFromZero) {
    {
        Engine engine;
        Haptics::SetEnabled(false);
        Haptics::SetEnabled(true);
        Haptics::Pop();
        Haptics::SetEnabled(false);
        EXPECT_EQ(Haptics::PulseCount(), 1);
    }
    EXPECT_EQ(Haptics::PulseCount(), 0);  // no engine: nothing counted, nothing played
    Haptics::Init();
    Haptics::Pop();
    EXPECT_TRUE(rumble.played.empty());
    Engine next;
    EXPECT_TRUE(Haptics::Enabled());
    EXPECT_EQ(Haptics::PulseCount(), 0);
    EXPECT_EQ(Haptics::LastPulseMilliseconds(), 0);
}

}  // namespace
}  // namespace lr::test
