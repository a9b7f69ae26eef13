/*
 * Loads one app-open advert ahead of time and shows it when the game regains focus. FirstFrame
 * passes the memory check and waits for the privacy panel before the first LoadAd; after that
 * OnFocus decides whether a return may show an advert, and the dismissed and failed-to-present
 * callbacks each load the next. The skip switch that OnFocus reads lives on _ads_manager, whose
 * own advert callbacks clear it.
 */
#include "ads/AppOpenAdManager.h"

#include <exception>

#include "ads/SdkCall.h"
#include "ads/_ads_manager.h"
#include "game/ProfileKeys.h"
#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/services/Profile.h"

namespace lr {
namespace {}  // namespace

void AppOpenAdManager::OnFirstFrame() { StartRoutine(FirstFrame()); }

Routine AppOpenAdManager::FirstFrame() {
    co_await WaitSeconds{0.5f};
    if (Device::SystemMemoryMB() < kMinimumMB) co_return;
    // Has to come before LoadAd, which reads AppOpenAdId when it makes the request.
    if (isTestAd) AppOpenAdId = testUnit;
    // No advert is asked for before the player has accepted the privacy panel.
    while (Profile::GetInt(keys::kPrivacyPanel) != 1) co_await WaitSeconds{1.0f};
    LoadAd();
}

bool AppOpenAdManager::IsAdAvailable() const {
    // The comparison is strict: an advert loaded 3 h 59 min ago still counts, one loaded exactly 4
    // h ago does not.
    return ad && !adShown && loadTime && UtcClock::Now() - *loadTime < kLifetime;
}

void AppOpenAdManager::LoadAd() {
    // The load answers through a callback that may come after this component has gone, so it holds
    // a Ref and checks it instead of capturing `this`.
    const Ref<AppOpenAdManager> self(this);
    Sdk([&] {
        AppOpenAd::Load(AppOpenAdId, ScreenOrientation::Portrait, AdRequest(),
                        [self](std::unique_ptr<AppOpenAd> loaded, const AdError* error) {
                            AppOpenAdManager* manager = self.Get();
                            if (!manager) return;
                            if (error) {
                                LogInfo("Failed to load the ad. (reason: %s)", error->message.c_str());
                                return;
                            }
                            // The new advert, the cleared adShown and the new loadTime belong
                            // together, since IsAdAvailable reads all three. A failed load returns
                            // above and leaves them as they were.
                            manager->ad = std::move(loaded);
                            manager->adShown = false;
                            LogInfo("App open ad loaded");
                            manager->loadTime = UtcClock::Now();
                        });
    });
}

void AppOpenAdManager::OnFocus(bool focus) {
    if (Device::SystemMemoryMB() < kMinimumMB || !focus || !Profile::HasKey(keys::kPrivacyPanel)) return;
    _ads_manager* manager = _ads_manager::Instance();
    if (!manager) return;
    if (manager->isCanShowAppOpenAd) {
        ShowAdIfAvailable();
    } else {
        manager->isCanShowAppOpenAd = true;
    }
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable() || isShowingAd) return;
    Sdk([&] {
        ad->onAdDidDismissFullScreenContent = [this] { HandleAdDidDismissFullScreenContent(); };
        ad->onAdFailedToPresentFullScreenContent = [this](const AdError& error) {
            HandleAdFailedToPresentFullScreenContent(error);
        };
        ad->onAdDidPresentFullScreenContent = [this] { HandleAdDidPresentFullScreenContent(); };
        ad->onAdDidRecordImpression = [this] { HandleAdDidRecordImpression(); };
        ad->onPaidEvent = [this](const AdValue& value) { HandlePaidEvent(value); };
        // Set before Show, so that a focus gain during the showing already finds the advert spent.
        adShown = true;
        ad->Show();
    });
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
    isShowingAd = false;
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const AdError& /*error*/) { LoadAd(); }

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() { isShowingAd = true; }

void AppOpenAdManager::HandleAdDidRecordImpression() {}

void AppOpenAdManager::HandlePaidEvent(const AdValue& value) {
    LogInfo("Received paid event. (currency: %s, value: %lld", value.currencyCode.c_str(),
            static_cast<long long>(value.valueMicros));
}

}  // namespace lr
