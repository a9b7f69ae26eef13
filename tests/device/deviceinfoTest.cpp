// The device tier: the memory bands, the weak-model list and the simulated tier, each with the renderer's quality
// level it sets, on the component as the boot scene makes it and on the rule itself; and the tier a run's
// command line asks for reaches the event log.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "device/deviceinfo.h"
#include "platform/core/EventLog.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/Device.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

class DeviceInfoTest : public GameFixture {
protected:
    DeviceInfoTest() {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                static_cast<DeviceInfoTest*>(self)->lines.push_back(nlohmann::json::parse(line));
            },
            this);
    }
    ~DeviceInfoTest() override {
        EventLog::Close();
        Device::ClearOverrides();
        QualitySettings::Unpin();
        QualitySettings::SetQualityLevel(QualitySettings::kLevelCount - 1);
    }

    // A component as the boot scene makes it, on a phone of `memory` MB and `model`.
    deviceinfo& Make(int memory, const std::string& model, std::vector<std::string> badDevices, bool simulate = false) {
        Device::OverrideSystemMemoryMB(memory);
        Device::OverrideModel(model);
        engine().BeginBatch();
        auto* device = engine().CreateObject("DeviceInfo")->AddComponent<deviceinfo>();
        device->BadDevices = std::move(badDevices);
        device->simulateAndTest = simulate;
        engine().EndBatch();
        return *device;
    }

    std::vector<nlohmann::json> lines;
};

TEST_F(DeviceInfoTest, TheTierAndTheQualityLevelOfEachPhone) {
    struct Case {
        int memory;
        const char* model;
        std::vector<std::string> list;
        bool simulate;
        int tier;
        int quality;
    };
    const Case cases[] = {
        {1024, "Pixel 7", {}, false, 1, 0},  // band 0, lifted to 1: under 2500 MB is weak
        {2400, "Pixel 7", {}, false, 1, 0},  // band 2, lowered by the memory rule
        {2500, "Pixel 7", {}, false, 2, 3},
        {3000, "Pixel 7", {}, false, 2, 3},
        {3001, "Pixel 7", {}, false, 3, 3},
        {4000, "Pixel 7", {}, false, 3, 3},
        {4001, "Pixel 7", {}, false, 4, 5},
        {6000, "SM-J250F", {"SM-J2", "GT-"}, false, 1, 0},  // a listed model at any memory
        {6000, "sm-j250f", {"SM-J2"}, false, 4, 5},         // the match is case-sensitive
        {6000, "Pixel 7", {"SM-J2", ""}, false, 1, 0},      // an empty entry matches every model
        {1024, "SM-J250F", {"SM-J2"}, true, 5, 5},          // simulated: the default tier, nothing measured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " MB, " + c.model);
        lines.clear();
        deviceinfo& device = Make(c.memory, c.model, c.list, c.simulate);
        EXPECT_EQ(deviceinfo::instance, &device);
        EXPECT_EQ(deviceinfo::deviceLevel, c.tier);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
        if (!c.simulate) {
            EXPECT_EQ(deviceinfo::TierFor(c.memory, c.model, c.list), c.tier);
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["type"], "device");
        EXPECT_EQ(lines[0]["tier"], c.tier);
        EXPECT_EQ(lines[0]["quality"], c.quality);
        EXPECT_EQ(lines[0]["simulated"], c.simulate);
        engine().Destroy(&device.gameObject());
        Step();
    }
}

TEST_F(DeviceInfoTest, TheBandsAndTheQualityTableAtTheirEdges) {
    struct Band {
        int memory;
        bool r512, r1024, r2048, ok, upto4;
    };
    for (const Band& b : {Band{1400, true, false, false, false, false}, Band{1401, false, true, false, false, false},
                          Band{2000, false, true, false, false, false}, Band{2001, false, false, true, false, false},
                          Band{3000, false, false, true, false, false}, Band{3001, false, false, false, true, false},
                          Band{4000, false, false, false, true, false}, Band{4001, false, false, false, false, true}}) {
        SCOPED_TRACE(b.memory);
        Device::OverrideSystemMemoryMB(b.memory);
        EXPECT_EQ(deviceinfo::isRam512(), b.r512);
        EXPECT_EQ(deviceinfo::isRam1024(), b.r1024);
        EXPECT_EQ(deviceinfo::isRam2048(), b.r2048);
        EXPECT_EQ(deviceinfo::isRamOk(), b.ok);
        EXPECT_EQ(deviceinfo::isRamUpto4gb(), b.upto4);
        EXPECT_EQ(deviceinfo::getSystemMemory(), "System Memory: " + std::to_string(b.memory));
    }
    const int expected[] = {5, 0, 0, 3, 3, 5, 5, 5};  // tiers -1 .. 6
    for (int tier = -1; tier <= 6; ++tier) EXPECT_EQ(deviceinfo::QualityLevelFor(tier), expected[tier + 1]) << tier;
}

TEST_F(DeviceInfoTest, ATestersQualityLevelHoldsWhateverTheTierAsks) {
    QualitySettings::Pin(2);
    Make(6000, "Pixel 7", {});
    EXPECT_EQ(deviceinfo::deviceLevel, 4);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["quality"], 5);
    EXPECT_EQ(lines[0]["render"], 2);
}

}  // namespace
}  // namespace lr::test
