#pragma once
// The advertising seam as the game uses it: the four advert formats (banner, interstitial, rewarded, app-open), the
// network's initialisation, and the app-services SDK's dependency check.
//
// Every object and call here belongs to the main thread, and so does every event handler: whatever thread a
// network calls back on, its callbacks are queued and run at one point of the frame, in the advertising service's
// BeginFrame (AdService below), right after the input. Once an advert object is destroyed, callbacks still on their
// way to it are dropped. No thread, lock or SDK type shows through.
//
// As a phone SDK's calls can, every operation throws (AdUnavailable) when there is no advertising service in the
// process; the game's ad manager catches and drops every failure of these calls.
//
//     auto ad = std::make_unique<InterstitialAd>(unit);
//     ad->onAdClosed = [this] { ... };
//     ad->LoadAd(AdRequest::Builder().AddExtra("max_ad_content_rating", "MA").Build());
//     if (ad->IsLoaded()) ad->Show();

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/ads/AdNetwork.h"
#include "platform/services/ads/AdTypes.h"

namespace lr {

class AdService;

// A call of the seam that cannot be made: there is no advertising service (no SDK in this build or process).
class AdUnavailable : public std::runtime_error {
public:
    AdUnavailable() : std::runtime_error("no advertising service") {}
};

// What the four formats share: an id the network knows it by, its unit and its format. Not copyable; destroying
// it destroys the network's advert.
class AdObject {
public:
    virtual ~AdObject();
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;

    AdFormat Format() const { return adFormat; }
    const std::string& Unit() const { return adUnit; }
    uint32_t Id() const { return id; }

protected:
    // Throws AdUnavailable without a service.
    AdObject(AdFormat ofFormat, std::string_view forUnit, AdSize size = AdSize::Banner(),
             AdPosition position = AdPosition::Top);
    // The network, through the service this advert was made with; throws AdUnavailable once it has gone.
    AdNetwork& Network() const;

private:
    friend class AdService;
    // Runs the handler of one callback, on the main thread.
    virtual void Deliver(const AdEvent& event) = 0;

    AdFormat adFormat;
    std::string adUnit;
    uint32_t id = 0;
    AdService* service = nullptr;
};

// A banner: a strip at the top or bottom of the screen, over the game. It shows once loaded, while shown.
class BannerView final : public AdObject {
public:
    BannerView(std::string_view unit, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void SetPosition(AdPosition position);

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;  // the player tapped it: the advertiser's page covers the game
    std::function<void()> onAdClosed;   // the player came back from that page

private:
    void Deliver(const AdEvent& event) override;
};

// A full-screen advert shown at a break in the game. Shown once; load another for the next break.
class InterstitialAd final : public AdObject {
public:
    explicit InterstitialAd(std::string_view unit);

    void LoadAd(const AdRequest& request);
    // Loaded and not yet shown.
    bool IsLoaded() const;
    void Show();

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void()> onAdClosed;
    std::function<void(const AdError&)> onAdFailedToShow;

private:
    void Deliver(const AdEvent& event) override;
};

// A full-screen advert the player chooses to watch; it pays when watched to its end. Shown once.
class RewardedAd final : public AdObject {
public:
    explicit RewardedAd(std::string_view unit);

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void(const AdError&)> onAdFailedToShow;
    std::function<void(const Reward&)> onUserEarnedReward;
    std::function<void()> onAdClosed;

private:
    void Deliver(const AdEvent& event) override;
};

// A full-screen advert shown as the player comes back to the game. Loaded through Load, which hands over the
// advert (or an error) when the load completes.
class AppOpenAd final : public AdObject {
public:
    // Exactly one of the two is set.
    using LoadCallback = std::function<void(std::unique_ptr<AppOpenAd> ad, const AdError* error)>;
    static void Load(std::string_view unit, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback onLoaded);

    bool CanShowAd() const;
    void Show();

    std::function<void()> onAdDidDismissFullScreenContent;
    std::function<void(const AdError&)> onAdFailedToPresentFullScreenContent;
    std::function<void()> onAdDidPresentFullScreenContent;
    std::function<void()> onAdDidRecordImpression;
    std::function<void(const AdValue&)> onPaidEvent;

private:
    explicit AppOpenAd(std::string_view unit);
    void Deliver(const AdEvent& event) override;

    LoadCallback loading;  // set until the load completes
};

// The network's start-up.
class MobileAds {
public:
    // Starts the network; `onComplete` runs on the main thread once it is ready.
    static void Initialize(std::function<void()> onComplete);
};

// The app-services SDK: the check (and fix) of what it needs on the device, and its default application handle.
class AppServices {
public:
    struct App {
        std::string name;
    };
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onChecked);
    static App DefaultInstance();
};

// The engine service behind the seam: holds the one network binding, hands out advert ids, queues the network's
// callbacks from any thread and delivers them on the main thread in its BeginFrame (add it right after the input
// services, so a frame's handlers run before any component's frame hook).
//
// While another screen covers the game (a full-screen advert, a banner's page) the application has lost the focus
// and is paused, and the engine is suspended, as a phone's game loop stands still behind another screen; the
// network's callbacks wait until the game is back, then come after the focus and pause hooks. Callbacks a fault
// keeps back until a scene load come after the next load.
class AdService final : public EngineService, private AdEventSink {
public:
    AdService(Engine& engine, std::unique_ptr<AdNetwork> network);
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // The current engine's advertising service (the one added to its services), or null.
    static AdService* Current();

    AdNetwork& Network() { return *network; }

    // Draws the adverts of a network that does not draw its own: called at the end of every BeginFrame with what
    // is on screen (the game's ad screens, ads/AdScreens).
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void Present(const AdScreenState& state) = 0;
    };
    void SetPresenter(Presenter* drawing) { presenter = drawing; }
    Presenter* CurrentPresenter() const { return presenter; }
    bool DrawsOwnScreens() const { return network->DrawsOwnScreens(); }
    const AdScreenState& Screens() const { return screens; }
    // The player's tap on a drawn advert, handed to the network.
    void Tap(uint32_t id, AdTap tap) { network->Tap(id, tap); }
    // Another screen covers the game now.
    bool AppCovered() const { return covered; }

    void OnAdded(Engine& owner) override;
    void OnRemoved(Engine& owner) override;
    void BeginFrame() override;
    void EndFrame() override;

private:
    friend class AdObject;
    friend class AppOpenAd;
    friend class MobileAds;
    friend class AppServices;

    void Post(AdEvent event) override;  // any thread
    uint32_t Register(AdObject& object);
    void Unregister(uint32_t id);
    uint32_t AddCallback(std::function<void(const AdEvent&)> callback);
    void Deliver(AdEvent& event);
    void DeliverHeld();
    void Cover(bool value, uint32_t by);
    AdObject* Find(uint32_t id) const;

    Engine& engine;
    std::unique_ptr<AdNetwork> network;
    bool joined = false;  // among the engine's services
    Presenter* presenter = nullptr;
    AdScreenState screens;

    std::mutex mutex;               // guards `incoming` only
    std::vector<AdEvent> incoming;  // posted by the network, any thread
    std::vector<AdEvent> draining;  // main thread: this frame's share
    std::vector<AdEvent> held;      // main thread: arrived while the game was covered
    struct Kept {
        uint64_t loads;  // the engine's scene loads when it was kept back; it goes once there are more
        AdEvent event;
    };
    std::vector<Kept> afterLoad;  // main thread: kept back until a scene load

    struct Live {
        uint32_t id;
        AdObject* object;
    };
    std::vector<Live> objects;
    struct Callback {
        uint32_t id;
        std::function<void(const AdEvent&)> run;
    };
    std::vector<Callback> callbacks;
    std::vector<std::unique_ptr<AppOpenAd>> appOpenLoads;  // app-open adverts whose load has not completed
    uint32_t nextId = 1;
    bool covered = false;
};

}  // namespace lr
