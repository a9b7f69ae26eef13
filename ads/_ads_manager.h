#pragma once
// The ad manager: the one component that talks to the advertising SDK (platform/services/ads/Ads.h). It decides
// whether the phone shows adverts at all, initialises the SDK 1.3 s after its first frame, keeps one banner, one
// interstitial and one rewarded advert loaded, shows them when the game asks, covers the short wait before an
// advert with a loading panel, says when no advert is ready, and pays a rewarded advert's reward to whatever asked
// for it. It also starts the app-services check, follows the application's focus (time scale, banner, panels),
// pauses all audio while the application is paused, and computes the capable-phone flag the whole game reads.
//
// It lives on a kept-alive object of the first scene; a second copy destroys itself. `Instance()` finds it.
//
// Rules beyond the plain flow (docs/ads.md has them all, with the reasons):
// - Consent: the SDK is initialised, and so asked for adverts, only once the privacy panel has been accepted
//   ("privacypanel" = 1, which takes both consents); until then the manager waits, looking once a second.
// - What a reward pays: the reward goes to what the player asked for with this request. A pending flag left over
//   from an earlier request whose advert never played is cleared, never granted instead.
// - At most one reward per advert shown: a second earned-reward callback of the same showing is dropped. A reward
//   whose scene has gone revives nothing; an upgrade or coins it was for are granted in the game scene that is up
//   (or the next one).
// - A rewarded or interstitial advert that failed to load is asked for again at the next request for one.
// - Every call of the SDK is wrapped: a failure (or a missing advert object) is dropped.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/services/ads/Ads.h"

namespace lr {

// The capable-phone flag as the game reads it, `_ads_manager::deviceRamCapability`: false on a phone too weak for
// the guard, particle effects, coin spin, power-up placement, long swipes and the double tap. Its value belongs to
// the engine context (true until the ad manager's initialisation step computes it), so a test or a run never
// inherits another's.
class CapablePhoneFlag {
public:
    operator bool() const;  // NOLINT: read like the bool it is
    CapablePhoneFlag& operator=(bool value);
};

// What the first scene gives the ad manager (assets/scenes/ads.json, "manager"): the SDK's application id, a unit
// per format, the test switch and the network's published test units (settings like every unit).
struct AdsManagerSettings {
    std::string _ad_App_id;
    std::string _ad_Banner;
    std::string _ad_Banner_large;
    std::string _ad_Interstitial;
    std::string _ad_Static_Interstial;
    std::string _ad_Rewarded;
    std::string _ad_app_open;
    bool isTestID = false;  // use the network's test units
    std::string testBannerUnit;
    std::string testInterstitialUnit;
    std::string testRewardedUnit;
    std::string testAppOpenUnit;

    template <class Fields>
    void Bind(Fields& field) {
        field("_ad_App_id", _ad_App_id, 200);
        field("_ad_Banner", _ad_Banner, 200);
        field("_ad_Banner_large", _ad_Banner_large, 200);
        field("_ad_Interstitial", _ad_Interstitial, 200);
        field("_ad_Static_Interstial", _ad_Static_Interstial, 200);
        field("_ad_Rewarded", _ad_Rewarded, 200);
        field("_ad_app_open", _ad_app_open, 200);
        field("isTestID", isTestID);
        field("testBannerUnit", testBannerUnit, 200);
        field("testInterstitialUnit", testInterstitialUnit, 200);
        field("testRewardedUnit", testRewardedUnit, 200);
        field("testAppOpenUnit", testAppOpenUnit, 200);
    }
};

class _ads_manager : public Component, public AdsManagerSettings {
public:
    // Memory thresholds, megabytes.
    static constexpr int kCapablePhoneMB = 2800;  // deviceRamCapability from here
    static constexpr int kServicesMB = 1201;      // the app-services check from here
    static constexpr int kRewardedMB = 1924;      // rewarded adverts are requested from here
    static constexpr int kRewardedShowMB = 1848;  // below: the interstitial instead, and the reward at once
    static constexpr float kInitDelay = 1.3f;     // game seconds after the first frame
    static constexpr float kConsentPoll = 1.0f;   // game seconds between looks for the accepted privacy panel
    static constexpr float kServicesDelay = 8.5f;
    static constexpr float kPanelSeconds = 0.7f;  // the loading and not-available panels, real seconds

    static inline bool isEnoughRam = false;
    static inline _ads_manager* _instance = nullptr;
    static inline CapablePhoneFlag deviceRamCapability;

    // The live ad manager; with the slot empty, the first one among the loaded scenes (then kept across loads).
    static _ads_manager* Instance();

    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<BannerView> largeBannerView;  // not used
    std::unique_ptr<InterstitialAd> interstitial;
    std::unique_ptr<RewardedAd> rewardBasedVideo;
    int32_t retryAttempt = 0, retryAttemptreward = 0;  // not used
    std::unique_ptr<AppOpenAd> ad;                     // not used
    int32_t interstitialLimit = 100, rewardedLimit = 300, appOpenLimit = 150, initializationLimit = 100;
    bool isCanShowAppOpenAd = true;    // the next focus gain may show an app-open advert
    bool canshowAdsOnRamCheck = true;  // the phone is allowed adverts at all
    std::optional<AppServices::App> app;
    bool isUserHaveInternet = false;  // at creation and at each focus gain
    Ref<GameObject> loadingAd;        // the loading panel before an advert
    Ref<GameObject> noAdAvailable;    // "no advert is available"
    bool isAdsInilized = false;
    bool isShowingAd = false;  // not used
    float lastTimeScale = 0.0f;
    float _last_time_scale = 1.0f;
    bool isLastSmallBannerShow = false, isLastLargeBannerShow = false;

    // The device tier as the manager reads it; none without a device-tier component.
    static std::optional<int32_t> DeviceTier();

    void InitilizeAdsAfterSomeTime();
    void ServicesInitilization();
    AdRequest CreateAdRequest() const;
    void RequestInterstitial();
    void RewardedInitilize();
    void RequestRewardBasedVideo();
    void show_Banner(AdPosition position);
    void hideBanner(bool isFocus = false);
    void show_interstitial_Ad();
    void ShowAd();
    void showRewarded();
    void showRewarded_ad();
    void DisableLoadingAd();
    Routine DisableLoadingPanel();
    Routine DisableNotAvailablePanel();
    void GetReward();
    void DisableAllVariables();
    void _test_banner_small();

    // Event handlers. Each takes the id of the advert that called, and acts only for the advert the manager holds
    // now (a doubled or late callback of one it has let go changes nothing).
    void HandleSmallOnAdLoaded(uint32_t advert);
    void HandleSmallOnAdOpened(uint32_t advert);
    void HandleSmallOnAdClosed(uint32_t advert);
    void HandleSmallOnAdLeavingApplication(uint32_t advert);
    void HandleSmallAdFailedToLoad(uint32_t advert, const AdError& error);
    void HandleInterstitialFailedToLoad(uint32_t advert, const AdError& error);
    void HandleInterstitialOnAdLoaded(uint32_t advert);
    void HandleInterstitialOnAdClosed(uint32_t advert);
    void HandleInterstitialOnAdOpening(uint32_t advert);
    void HandleRewardedAdLoaded(uint32_t advert);
    void HandleRewardedAdFailedToLoad(uint32_t advert, const AdError& error);
    void HandleRewardedAdOpening(uint32_t advert);
    void HandleRewardedAdFailedToShow(uint32_t advert, const AdError& error);
    void HandleRewardedAdClosed(uint32_t advert);
    void HandleUserEarnedReward(uint32_t advert, const Reward& reward);

    // The pending reward flags, one bit each, in the dispatch's order (bit 0: the run controller's
    // `isReviveVideo`, then the menu controller's nine).
    static uint32_t PendingRewards();
    // The name of the flag of bit `index` ("isReviveVideo", "isCoins2XUpgrade" ...).
    static const char* RewardName(int index);
    static constexpr int kRewardCount = 10;

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFocus(bool hasFocus) override;
    void OnPause(bool paused) override;
    void OnDestroyed() override;

private:
    // What one reward request asked for: its flags and the scene load it was made in.
    struct Request {
        uint32_t flags = 0;
        uint64_t sceneLoad = 0;
    };
    // One showing of a rewarded advert and whether it has paid.
    struct Showing {
        uint32_t advert = 0;
        Request request;
        bool paid = false;
    };

    void InitializeSdk();
    void AwaitConsent();
    void ShowBannerAtTop();
    void GrantCarried();
    void Dispatch(const Request& request, const char* by);
    static void Grant(int index);
    void NotePanelTimeScale();
    Request TakeRequest();
    uint64_t SceneLoads() const;

    Request pending;                  // the last request, granted by the next reward
    uint32_t knownFlags = 0;          // the flags that were set at the last request of this scene
    uint64_t knownAt = 0;             // that scene's load
    std::array<Showing, 4> showings;  // the last rewarded showings, oldest overwritten
    size_t nextShowing = 0;
    uint32_t rewardedUnusable = 0;  // the rewarded advert that failed to load or to show
    uint32_t carried = 0;           // upgrades and coins earned for a scene that has gone, to grant in the next
    // Adverts let go of, kept until the next is let go, so their late callbacks still find a handler.
    std::unique_ptr<BannerView> retiredBanner;
    std::unique_ptr<InterstitialAd> retiredInterstitial;
    std::unique_ptr<RewardedAd> retiredRewarded;
};

}  // namespace lr
