#pragma once
// The app-open advert: shown full-screen when the player comes back to the game (a focus gain). One is loaded half
// a second after the manager's first frame (on a first start, once the privacy panel has been accepted), kept for
// at most four hours, shown on a return unless the rest of the game has asked to skip this one, and the next is
// loaded after each showing. Only on phones with at least 2401 MB and only once the privacy panel has been
// accepted.
//
// The skip switch is the ad manager's `isCanShowAppOpenAd`: cleared when another advert opens, a banner loads,
// opens or closes, a privacy link is opened or the menu's DisableAppOpen runs. A return that finds it cleared
// shows nothing and sets it again, so exactly one return is skipped.
//
// The age of an advert is reckoned on the UTC clock (platform/services/UtcClock.h), which tests move on.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/services/UtcClock.h"
#include "platform/services/ads/Ads.h"

namespace lr {

// What the first scene gives it (assets/scenes/ads.json, "appOpen").
struct AppOpenSettings {
    bool isTestAd = false;
    std::string AppOpenAdId;  // the unit, a build setting
    std::string testUnit;     // the network's published app-open test unit

    template <class Fields>
    void Bind(Fields& field) {
        field("isTestAd", isTestAd);
        field("AppOpenAdId", AppOpenAdId, 200);
        field("testUnit", testUnit, 200);
    }
};

class AppOpenAdManager : public Component, public AppOpenSettings {
public:
    static constexpr int kMinimumMB = 2401;
    static constexpr std::chrono::hours kLifetime{4};

    static inline AppOpenAdManager* instance = nullptr;  // not used

    std::unique_ptr<AppOpenAd> ad;                // the last loaded advert
    bool isShowingAd = false;                     // an advert is on screen
    std::optional<UtcClock::TimePoint> loadTime;  // when `ad` finished loading
    // `ad` has been shown: an advert shows once, so it is spent until the next one loads. Without it, a return to
    // the game that comes before the advert's own presented callback (a late SDK) would show it again, the failed
    // showing would load the next, and the replaced advert's dismissal, never delivered, would leave `isShowingAd`
    // set for good: no app-open advert again in the process.
    bool adShown = false;

    // `ad` exists, has not been shown and was loaded less than four hours ago.
    bool IsAdAvailable() const;
    void LoadAd();
    void ShowAdIfAvailable();

    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const AdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const AdValue& value);

    void OnFirstFrame() override;
    void OnFocus(bool focus) override;

private:
    Routine FirstFrame();
};

}  // namespace lr
