// Device queries and the overrides testers use to pretend to be another phone.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lr::test
