#pragma once
// The advertising side of the first scene, from assets/scenes/ads.json: the ad manager and the app-open manager on
// one kept-alive object, with the loading and not-available panels and the screens the game draws for a network
// that does not draw its own adverts (ads/AdScreens).

#include <string>
#include <string_view>

#include "ads/AppOpenAdManager.h"
#include "ads/_ads_manager.h"

namespace lr {

class Engine;

struct AdsContent {
    AdsManagerSettings manager;
    AppOpenSettings appOpen;
};

// Reads the file's text (`source` names it in messages); false with `error` set on a problem.
bool ParseAdsSettings(std::string_view text, const std::string& source, AdsContent& content, std::string& error);
// Reads assets/scenes/ads.json.
bool LoadAdsSettings(AdsContent& content, std::string& error);

// Builds the object; the ad manager keeps it alive across scene loads.
void BuildAds(Engine& engine, const AdsContent& content);

}  // namespace lr
