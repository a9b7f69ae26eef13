#pragma once
// The ad network of the desktop and headless builds: a network of our own that sends nothing anywhere. Adverts
// load after a latency and fill (or fail, when a fault says so); shown, they cover the game as a phone SDK's
// screens do, and the game draws them from what Screens() reports (ads/AdScreens): a banner strip, full-screen
// interstitial and rewarded adverts with a countdown and a close control, an app-open screen, the page a tapped
// banner opens. A rewarded advert pays only when it has played to its end. Every advert is a test advert.
//
// Like a phone SDK it calls back from a thread of its own. It keeps time by the game's real-time clock, which the
// service hands it each frame (Tick); the thread then does what fell due and posts its callbacks before Tick
// returns, so a run with a fixed frame time is reproducible to the frame. With `threaded` off (the browser build,
// which has no threads) the same work runs inside Tick on the calling thread.
//
// Faults (AdFaults.h) change what it does; the offline fault drops the device's network (Device::OverrideNetwork)
// for a while. docs/ads.md has the timings.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/Device.h"
#include "platform/services/ads/AdFaults.h"
#include "platform/services/ads/AdNetwork.h"

namespace lr {

struct SimulatedAdSettings {
    double initSeconds = 0.3;          // from Initialize to its completion
    double dependencySeconds = 0.4;    // the app-services check
    double loadSeconds = 1.0;          // from a load to loaded (or failed)
    double interstitialSeconds = 5.0;  // an interstitial plays this long before it can be closed
    double rewardedSeconds = 15.0;     // a rewarded advert pays after playing this long
    double rewardedCloseAfter = 3.0;   // its close control comes this long after it opened (closing early forfeits)
    double appOpenSeconds = 2.0;       // an app-open advert can be left after this long
    double landingCloseAfter = 0.5;    // a banner's page can be left after this long
    Reward reward{"coins", 1.0};       // what the rewarded unit says it pays
    AdValue paid{1200, "XTS"};         // an impression's value (XTS: the currency code kept for testing)
    bool threaded = true;
};

class SimulatedAdNetwork final : public AdNetwork {
public:
    explicit SimulatedAdNetwork(SimulatedAdSettings settings = {}, AdFaultPlan faults = {});
    ~SimulatedAdNetwork() override;

    void Attach(AdEventSink& sink) override;
    void Initialize(uint32_t callbackId) override;
    void CheckDependencies(uint32_t callbackId) override;
    void Create(uint32_t id, AdFormat format, std::string_view unit, AdSize size, AdPosition position) override;
    void Load(uint32_t id, const AdRequest& request, ScreenOrientation orientation) override;
    bool IsLoaded(uint32_t id) const override;
    void Show(uint32_t id) override;
    void Hide(uint32_t id) override;
    void SetPosition(uint32_t id, AdPosition position) override;
    void Destroy(uint32_t id) override;
    void Tick(double realSeconds) override;
    bool DrawsOwnScreens() const override { return false; }
    void Screens(AdScreenState& out) const override;
    void Tap(uint32_t id, AdTap tap) override;

    // What the network has been asked to load, for tests, in order.
    struct Asked {
        AdFormat format;
        std::string unit;
        AdRequest request;
    };
    std::vector<Asked> Requests() const;
    // The faults it plays now; tests may change them between frames.
    void SetFaults(AdFaultPlan faults);

private:
    struct Command;
    struct Advert;
    struct Outgoing;
    // How the callbacks of one load or one showing are bent by faults.
    struct Shape {
        double late = 0.0;
        bool twice = false;
        bool afterReload = false;
    };

    void Run();                // the network's thread
    void Process(double now);  // one tick's work; `mutex` held
    void Apply(const Command& command, double now);
    void Advance(Advert& advert, double now);
    void StartShow(Advert& advert, double now);
    void Close(Advert& advert, double now, bool early);
    void Emit(AdEvent event, const Shape& shape, double now);
    void Notice(AdEvent::Kind kind, uint32_t target, double now);
    void Flush(double now);
    // The faults that strike this moment of an advert of `format`.
    std::vector<AdFaultRule> Strike(AdFormat format, bool atLoad);
    Advert* Find(uint32_t id);
    const Advert* Find(uint32_t id) const;
    double NextDue() const;

    SimulatedAdSettings settings;
    AdFaultPlan plan;
    std::mt19937 random;
    AdEventSink* sink = nullptr;

    mutable std::mutex mutex;
    std::condition_variable wake;  // the thread: a tick to do, or stop
    std::condition_variable done;  // the main thread: the tick is done
    std::vector<Command> commands;
    std::vector<std::unique_ptr<Advert>> adverts;
    std::vector<Outgoing> outbox;  // callbacks waiting for their time
    std::vector<Asked> requests;
    uint32_t fullScreen = 0;     // the advert (or banner page) that covers the game, 0: none
    double offlineUntil = -1.0;  // the offline fault's end, real seconds; < 0: not offline by a fault
    NetworkOverride beforeOffline = NetworkOverride::None;  // the device's network answer to restore after it
    double lastNow = 0.0;                                   // the last tick's time
    uint64_t order = 0;                                     // of callbacks in the outbox
    double tickTarget = 0.0;
    uint64_t ticksAsked = 0;
    uint64_t ticksDone = 0;
    bool stopping = false;
    std::thread thread;
};

}  // namespace lr
