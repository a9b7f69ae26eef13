// Device queries and the overrides testers use to pretend to be another phone.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessDriver.h"
#include "platform/services/Device.h"

namespace lr::test {
namespace {

TEST(DeviceTest, OverridesReplaceTheRealAnswersUntilCleared) {
    const int realMemory = Device::SystemMemoryMB();
    const std::string realModel = Device::Model();
    EXPECT_GT(realMemory, 0);
    EXPECT_FALSE(realModel.empty());

    Device::OverrideSystemMemoryMB(1024);
    Device::OverrideModel("Pixel 3a");
    Device::SimulateOffline(true);
    EXPECT_EQ(Device::SystemMemoryMB(), 1024);
    EXPECT_EQ(Device::Model(), "Pixel 3a");
    EXPECT_FALSE(Device::NetworkReachable());

    // Each can be dropped on its own.
    Device::OverrideModel("");
    EXPECT_EQ(Device::Model(), realModel);
    Device::OverrideSystemMemoryMB(0);
    EXPECT_EQ(Device::SystemMemoryMB(), realMemory);

    Device::OverrideSystemMemoryMB(512);
    Device::ClearOverrides();
    EXPECT_EQ(Device::SystemMemoryMB(), realMemory);
    EXPECT_EQ(Device::Model(), realModel);
    const bool reachable = Device::NetworkReachable();
    Device::SimulateOffline(true);
    Device::SimulateOffline(false);
    EXPECT_EQ(Device::NetworkReachable(), reachable);
}

// The headless driver's simulated memory lasts as long as the driver; a driver that asks for none leaves a tester's
// override (set before it, from the command line) as it is.
TEST(DeviceTest, TheHeadlessDriversMemoryLastsItsLifeAndLeavesAnEarlierOverride) {
    const int realMemory = Device::SystemMemoryMB();
    Device::OverrideSystemMemoryMB(512);
    {
        HeadlessDriver driver;
        EXPECT_EQ(Device::SystemMemoryMB(), 512);
    }
    EXPECT_EQ(Device::SystemMemoryMB(), 512);
    {
        HeadlessConfig config;
        config.systemMemoryMB = 2048;
        HeadlessDriver driver(config);
        EXPECT_EQ(Device::SystemMemoryMB(), 2048);
    }
    EXPECT_EQ(Device::SystemMemoryMB(), 512);
    Device::ClearOverrides();
    EXPECT_EQ(Device::SystemMemoryMB(), realMemory);
}

}  // namespace
}  // namespace lr::test
