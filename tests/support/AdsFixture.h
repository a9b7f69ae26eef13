#pragma once
// The fixture of the advertising tests: the game started as it starts (the boot scene with the ad manager, the
// loading scene, the game scene's menus) on the headless driver with the simulated ad network, whose adverts are
// shorter here so the tests stay quick. The event log's "ad" and "reward" lines are kept for the tests to read.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdScreens.h"
#include "ads/AppOpenAdManager.h"
#include "ads/_ads_manager.h"
#include "support/MenuFixture.h"

namespace lr::test {

struct AdsOptions {
    int memoryMB = 4096;
    bool privacyAccepted = true;
    int keys = 5;
    AdFaultPlan faults{};
    bool adsService = true;
    SimulatedAdSettings network = QuickNetwork();

    // The network's timings cut down: a rewarded advert of 4 s, an interstitial of 2 s.
    static SimulatedAdSettings QuickNetwork();
};

class AdsFixture : public MenuFixture {
public:
    explicit AdsFixture(AdsOptions setup = {});
    ~AdsFixture() override;

    // Starts the game from its first scene and runs until the game scene's menus are up.
    void Launch();
    // Runs until the SDK is ready and the interstitial and rewarded adverts have loaded (the banner too with the
    // privacy panel accepted).
    void WaitForAdverts();

    _ads_manager& ads() { return *_ads_manager::Instance(); }
    AppOpenAdManager& appOpen() { return *ads().gameObject().GetComponent<AppOpenAdManager>(); }
    AdScreens& screens() { return *AdScreens::ins; }
    SimulatedAdNetwork& network() { return *driver.adNetwork(); }
    bool FullScreenUp() { return AdScreens::ins && AdScreens::ins->FullScreenShown(); }
    AdFormat FullScreenFormat() { return screens().State().fullScreen.format; }

    // Runs until a full-screen advert is up; false if none comes within `seconds`.
    bool WaitForFullScreen(double seconds = 5.0);
    // Watches the full-screen advert that is up (or comes within 5 s) to its end, closes it and runs a frame.
    bool WatchToTheEnd();
    // Closes it as soon as its close control is up (a rewarded advert: before it has paid).
    bool CloseEarly();
    // The player leaves the game for another app and comes back (focus and pause, as a phone reports them).
    void LeaveAndComeBack();

    // A fault plan from the command line's grammar ("nofill:rewarded,late=2").
    static AdFaultPlan Faults(const char* text);

    // The "reward" lines' "granted" fields, in order.
    std::vector<std::string> Rewards() const;
    // The "ad" lines of one format and event.
    int AdEvents(const std::string& format, const std::string& event) const;

    AdsOptions adsOptions;
    std::vector<nlohmann::json> events;
};

}  // namespace lr::test
