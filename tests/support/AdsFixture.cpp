/*
 * Runs the menu fixture with a simulated advert network and gathers the event log's "ad" and
 * "reward" lines in `events` as the sink receives them. Launch has to come first, because the ad
 * helpers dereference objects that exist only once the scenes are up; WaitForAdverts then makes
 * sure there is something to show. The counting helpers read nothing but `events`.
 */
#include "support/AdsFixture.h"

#include "platform/core/EventLog.h"
#include "scenes/GameScenes.h"

namespace lr::test {

SimulatedAdSettings AdsOptions::QuickNetwork() {
    SimulatedAdSettings settings;
    settings.interstitialSeconds = 2.0;
    settings.rewardedSeconds = 4.0;
    // A close control at 1 s of a 4 s advert leaves CloseEarly about three seconds to close it
    // unpaid.
    settings.rewardedCloseAfter = 1.0;
    settings.appOpenSeconds = 1.0;
    return settings;
}

AdsFixture::AdsFixture(AdsOptions setup)
    : MenuFixture(MenuOptions{.privacyAccepted = setup.privacyAccepted, .keys = setup.keys},
                  RunOptions{.systemMemoryMB = setup.memoryMB,
                             .adsService = setup.adsService,
                             .adNetwork = setup.network,
                             .adFaults = setup.faults}),
      adsOptions(setup) {
    EventLog::OpenSink(
        [](std::string_view line, void* self) {
            nlohmann::json event = nlohmann::json::parse(line);
            // A line without a type gets a null one here, matches neither name and is dropped.
            if (event["type"] == "ad" || event["type"] == "reward") {
                static_cast<AdsFixture*>(self)->events.push_back(std::move(event));
            }
        },
        this);
}

// The sink holds a bare `this`, so it is closed in the destructor's body, before `events` is
// destroyed and before the base fixtures take the driver down.
AdsFixture::~AdsFixture() { EventLog::Close(); }

void AdsFixture::Launch() {
    if (driver.engine().ActiveSceneIndex() < 0) driver.engine().LoadScene(kBootScene);
    ASSERT_TRUE(RunUntil([] { return UIManager::ins && GameController::manager; }, 5.0));
    Step(3);  // the menu controller's opening step
    ASSERT_NE(_ads_manager::Instance(), nullptr);
}

void AdsFixture::WaitForAdverts() {
    ASSERT_TRUE(RunUntil(
        [&] {
            _ads_manager& manager = ads();
            return manager.isAdsInilized && manager.interstitial && manager.interstitial->IsLoaded() &&
                   manager.rewardBasedVideo && manager.rewardBasedVideo->IsLoaded();
        },
        15.0));
}

bool AdsFixture::WaitForFullScreen(double seconds) {
    return RunUntil([&] { return FullScreenUp(); }, seconds);
}

bool AdsFixture::WatchToTheEnd() {
    if (!WaitForFullScreen()) return false;
    // Read while the advert is up, because the wait below also ends when it has gone.
    const bool rewarded = FullScreenFormat() == AdFormat::Rewarded;
    if (!RunUntil(
            [&] {
                const AdOnScreen& shown = screens().State().fullScreen;
                return !FullScreenUp() || (shown.canClose && (!rewarded || shown.rewardEarned));
            },
            60.0)) {
        return false;
    }
    if (!FullScreenUp()) return false;  // it went by itself
    if (!screens().PressClose()) return false;
    // The engine has to be running again too, or the caller's next steps would fall in the
    // suspended game.
    return RunUntil([&] { return !FullScreenUp() && !driver.engine().Suspended(); }, 2.0);
}

bool AdsFixture::CloseEarly() {
    if (!WaitForFullScreen()) return false;
    if (!RunUntil([&] { return !FullScreenUp() || screens().State().fullScreen.canClose; }, 30.0)) return false;
    if (!FullScreenUp() || !screens().PressClose()) return false;
    return RunUntil([&] { return !FullScreenUp() && !driver.engine().Suspended(); }, 2.0);
}

void AdsFixture::LeaveAndComeBack() {
    driver.engine().SetFocus(false);
    driver.engine().SetPaused(true);
    Step();
    driver.engine().SetPaused(false);
    driver.engine().SetFocus(true);
    Step();
}

AdFaultPlan AdsFixture::Faults(const char* text) {
    AdFaultPlan plan;
    std::string error;
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_TRUE(ParseAdFaults(text, plan, error)) << error;
    return plan;
}

std::vector<std::string> AdsFixture::Rewards() const {
    std::vector<std::string> out;
    for (const nlohmann::json& event : events) {
        if (event["type"] == "reward") out.push_back(event["granted"]);
    }
    return out;
}

int AdsFixture::AdEvents(const std::string& format, const std::string& event) const {
    int count = 0;
    for (const nlohmann::json& e : events) {
        // The type is tested first, so a reward line is not asked for fields that only "ad" lines
        // need to carry.
        if (e["type"] == "ad" && e["format"] == format && e["event"] == event) ++count;
    }
    return count;
}

}  // namespace lr::test
