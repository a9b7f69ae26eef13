// The menu controller's upgrade shop: six power-ups, each with a level from 1 to 8 that sets how long the power-up
// lasts. A level is bought with coins or granted after a rewarded advert; every redraw writes the level's seconds
// into the live power-up manager and the profile's duration key, so the run that follows (in this scene or after a
// reload) uses them.
#include <cstdio>

#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/services/Profile.h"
#include "ui/UIManager.h"

namespace lr {

const std::array<UIManager::UpgradeFamily, UIManager::kUpgradeFamilyCount>& UIManager::UpgradeFamilies() {
    using U = UIManager;
    static const std::array<UpgradeFamily, kUpgradeFamilyCount> families = {{
        {"magnet", "MagnetUpgradeFunction", 0.5f, keys::kMagnetUpgradeTimes, keys::kMagnetTime, &U::_magnetUpgradeValue,
         &U::isMagnetUpgrade, &U::magnetUpgradedCoinTxt, &U::magnetUpgradedCoinButton, &U::magnetUpgradedVideo,
         &U::magnetFilledIcons, &U::magnetSecondsTxt, &PowerUpsManager::magnetTime},
        {"hoverboard", "HoverboardUpgradeFunction", 0.6f, keys::kHoverUpgradeTimes, keys::kHoverboardTime,
         &U::_hoverboardUpgradeValue, &U::isHoverboardUpgrade, &U::hoverUpgradedCoinTxt, &U::hoverUpgradedCoinButton,
         &U::hoverUpgradedVideo, &U::hoverFilledIcons, &U::hoverboardSecondsTxt, &PowerUpsManager::hoverboardTime},
        {"headStart", "HeadStartUpgradeFunction", 0.7f, keys::kHeadStartUpgradeTimes, keys::kHeadStartTime,
         &U::_headStartUpgradeValue, &U::isHeadStartUpgrade, &U::headStartUpgradedCoinTxt,
         &U::headStartUpgradedCoinButton, &U::headStartUpgradedVideo, &U::headStartFilledIcons, &U::headStartSecondsTxt,
         &PowerUpsManager::headStartTime},
        {"jetPack", "JetPackUpgradeFunction", 0.8f, keys::kJetPackUpgradeTimes, keys::kJetsTime, &U::_jetUpgradeValue,
         &U::isJetPackUpgrade, &U::jetUpgradedCoinTxt, &U::jetUpgradedCoinButton, &U::jetUpgradedVideo,
         &U::jetFilledIcons, &U::jetUpgradedSecondsTxt, &PowerUpsManager::jetsTime},
        {"superBoots", "SuperBootsUpgradeFunction", 0.9f, keys::kSuperBootsUpgradeTimes, keys::kShoesTime,
         &U::_sneakersUpgradeValue, &U::isSuperBootsUpgrade, &U::sneakersUpgradedCoinTxt,
         &U::sneakersUpgradedCoinButton, &U::sneakersUpgradedVideo, &U::sneakersFilledIcons, &U::sneakersSecondsTxt,
         &PowerUpsManager::shoesTime},
        {"coins2X", "Coins2XUpgradeFunction", 1.0f, keys::kCoins2XUpgradeTimes, keys::kCoins2XTime,
         &U::_2XCoinsUpgradeValue, &U::isCoins2XUpgrade, &U::_2XCoinsUpgradedCoinTxt, &U::_2XCoinsUpgradedCoinButton,
         &U::_2XCoinsUpgradedVideo, &U::_2XCoinsFilledIcons, &U::_2XCoinsSecondsTxt, &PowerUpsManager::coins2XTime},
    }};
    return families;
}

int32_t UIManager::AtLevel(const std::vector<int32_t>& table, int32_t level) {
    return level >= 0 && static_cast<size_t>(level) < table.size() ? table[static_cast<size_t>(level)] : 0;
}

void UIManager::LoadUpgrade(const UpgradeFamily& family) {
    loadedUpgrades |= 1u << (&family - UpgradeFamilies().data());
    int32_t& level = this->*family.level;
    if (Profile::HasKey(family.levelKey)) {
        level = Profile::GetInt(family.levelKey);
        // A damaged or hand-edited profile must not point past the tables: a level below 1 reads as 1, one above
        // the top as the top, and the store is put right with it.
        if (level < 1 || level > kMaxUpgradeLevel) {
            level = level < 1 ? 1 : kMaxUpgradeLevel;
            Profile::SetInt(family.levelKey, level);
        }
    } else {
        level = 1;
        Profile::SetInt(family.levelKey, level);
    }
    RedrawUpgrade(family);
}

void UIManager::UpgradeLabels(const UpgradeFamily& family) {
    const int32_t level = this->*family.level;
    char text[32];
    std::snprintf(text, sizeof text, "%d s", AtLevel(upgradedSeconds, level));
    for (const Ref<Text>& label : this->*family.secondsLabels) {
        if (label) label->SetText(text);
    }
    if (const Ref<Text>& price = this->*family.priceLabel) {
        std::snprintf(text, sizeof text, "%d", AtLevel(upgradePrices, level));
        price->SetText(text);
    }
}

void UIManager::RedrawUpgrade(const UpgradeFamily& family) {
    const int32_t level = this->*family.level;
    const std::vector<Ref<Text>>& seconds = this->*family.secondsLabels;
    for (const Ref<Text>& label : seconds) {
        if (label) label->gameObject().SetActive(false);
    }
    if (level >= 1 && static_cast<size_t>(level) <= seconds.size()) {
        if (const Ref<Text>& label = seconds[static_cast<size_t>(level - 1)]) label->gameObject().SetActive(true);
    }
    // The first L pips; those past the level are left as they are (the level only rises).
    const std::vector<Ref<GameObject>>& pips = this->*family.pips;
    for (size_t i = 0; i < pips.size() && i < static_cast<size_t>(level); ++i) SetShown(pips[i], true);
    UpgradeLabels(family);
    if (level >= kMaxUpgradeLevel) {
        if (const Ref<Button>& coins = this->*family.coinButton) coins->interactable = false;
        if (const Ref<Button>& video = this->*family.videoButton) video->interactable = false;
        if (const Ref<Text>& price = this->*family.priceLabel) price->SetText("Max Upgraded");
    }
    const float duration = static_cast<float>(AtLevel(upgradedSeconds, level));
    if (PowerUpsManager* powerUps = PowerUpsManager::ins) powerUps->*family.duration = duration;
    Profile::SetFloat(family.durationKey, duration);
}

// A purchase or a grant before the family's load step (within the menu's first second) starts from the stored
// level, not from the level 1 of creation, which would store a lower level over a higher one.
void UIManager::BuyUpgrade(const UpgradeFamily& family) {
    if (!(loadedUpgrades >> (&family - UpgradeFamilies().data()) & 1u)) LoadUpgrade(family);
    int32_t& level = this->*family.level;
    GameController* controller = gameController.Get();
    const int32_t price = AtLevel(upgradePrices, level);
    // The coin button is off at the top level; the check keeps any other caller from raising a level past the
    // tables.
    if (controller && level < kMaxUpgradeLevel && controller->Coin >= price) {
        controller->Coin -= price;
        controller->UpdateCoinsText();
        ++level;
        Profile::SetInt(family.levelKey, level);
        UpgradeLabels(family);
        char what[32];
        std::snprintf(what, sizeof what, "upgrade:%s", family.name);
        EventLog::Emit("purchase", {{"what", what}, {"price", price}, {"balance", controller->Coin}, {"level", level}});
    }
    RedrawUpgrade(family);
}

void UIManager::RequestUpgradeAdvert(const UpgradeFamily& family) {
    // The flag waits for the ad manager's reward; the ad manager is asked for a rewarded advert here once the
    // advertising layer is in the game.
    this->*family.pending = true;
}

void UIManager::GrantUpgrade(const UpgradeFamily& family) {
    if (!(loadedUpgrades >> (&family - UpgradeFamilies().data()) & 1u)) LoadUpgrade(family);
    this->*family.pending = false;
    int32_t& level = this->*family.level;
    // An advert asked for below the top may pay after the top was bought with coins: nothing is left to grant.
    if (level < kMaxUpgradeLevel) {
        ++level;
        Profile::SetInt(family.levelKey, level);
        UpgradeLabels(family);
        char what[32];
        std::snprintf(what, sizeof what, "upgrade:%s", family.name);
        const int32_t balance = gameController ? gameController->Coin : Profile::GetInt(keys::kCoins);
        EventLog::Emit("purchase", {{"what", what}, {"price", 0}, {"balance", balance}, {"level", level}});
    }
    RedrawUpgrade(family);
}

// The six families, each the same five operations on its own power-up.
namespace {
constexpr int kMagnet = 0, kHoverboard = 1, kHeadStart = 2, kJetPack = 3, kSuperBoots = 4, kCoins2X = 5;
}  // namespace

void UIManager::MagnetUpgradeFunction() { LoadUpgrade(UpgradeFamilies()[kMagnet]); }
void UIManager::MagnetUpgradeUIController() { RedrawUpgrade(UpgradeFamilies()[kMagnet]); }
void UIManager::UpgradeMagnetWithCoins() { BuyUpgrade(UpgradeFamilies()[kMagnet]); }
void UIManager::WatchAdMagnet() { RequestUpgradeAdvert(UpgradeFamilies()[kMagnet]); }
void UIManager::WatchAdUpgradeMagnet() { GrantUpgrade(UpgradeFamilies()[kMagnet]); }

void UIManager::HoverboardUpgradeFunction() { LoadUpgrade(UpgradeFamilies()[kHoverboard]); }
void UIManager::HoverboardUpgradeUIController() { RedrawUpgrade(UpgradeFamilies()[kHoverboard]); }
void UIManager::UpgradeHoverboardWithCoins() { BuyUpgrade(UpgradeFamilies()[kHoverboard]); }
void UIManager::WatchAdHoverboard() { RequestUpgradeAdvert(UpgradeFamilies()[kHoverboard]); }
void UIManager::WatchAdUpgradeHoverboard() { GrantUpgrade(UpgradeFamilies()[kHoverboard]); }

void UIManager::HeadStartUpgradeFunction() { LoadUpgrade(UpgradeFamilies()[kHeadStart]); }
void UIManager::HeadStartUpgradeUIController() { RedrawUpgrade(UpgradeFamilies()[kHeadStart]); }
void UIManager::UpgradeHeadStartWithCoins() { BuyUpgrade(UpgradeFamilies()[kHeadStart]); }
void UIManager::WatchAdHeadStart() { RequestUpgradeAdvert(UpgradeFamilies()[kHeadStart]); }
void UIManager::WatchAdUpgradeHeadStart() { GrantUpgrade(UpgradeFamilies()[kHeadStart]); }

void UIManager::JetPackUpgradeFunction() { LoadUpgrade(UpgradeFamilies()[kJetPack]); }
void UIManager::JetPackUpgradeUIController() { RedrawUpgrade(UpgradeFamilies()[kJetPack]); }
void UIManager::UpgradeJetPackStartWithCoins() { BuyUpgrade(UpgradeFamilies()[kJetPack]); }
void UIManager::WatchAdJetPack() { RequestUpgradeAdvert(UpgradeFamilies()[kJetPack]); }
void UIManager::WatchAdJetPackStart() { GrantUpgrade(UpgradeFamilies()[kJetPack]); }

void UIManager::SuperBootsUpgradeFunction() { LoadUpgrade(UpgradeFamilies()[kSuperBoots]); }
void UIManager::SuperBootsUpgradeUIController() { RedrawUpgrade(UpgradeFamilies()[kSuperBoots]); }
void UIManager::UpgradeSuperBootsStartWithCoins() { BuyUpgrade(UpgradeFamilies()[kSuperBoots]); }
void UIManager::WatchAdSuperBoots() { RequestUpgradeAdvert(UpgradeFamilies()[kSuperBoots]); }
void UIManager::WatchAdSuperBootsStart() { GrantUpgrade(UpgradeFamilies()[kSuperBoots]); }

void UIManager::Coins2XUpgradeFunction() { LoadUpgrade(UpgradeFamilies()[kCoins2X]); }
void UIManager::Coins2XUpgradeUIController() { RedrawUpgrade(UpgradeFamilies()[kCoins2X]); }
void UIManager::UpgradeCoins2XStartWithCoins() { BuyUpgrade(UpgradeFamilies()[kCoins2X]); }
void UIManager::WatchAdCoins2X() { RequestUpgradeAdvert(UpgradeFamilies()[kCoins2X]); }
void UIManager::WatchAdCoins2XStart() { GrantUpgrade(UpgradeFamilies()[kCoins2X]); }

}  // namespace lr
