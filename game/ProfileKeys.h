#pragma once
// Every key of the player's profile, in one place. Keys are case-sensitive and used exactly as written here.

#include <cstdint>
#include <limits>
#include <string_view>

namespace lr::keys {

inline constexpr const char* kTotalKeys = "TotalKeys";              // int, keys to pay for revives; first-start marker
inline constexpr const char* kCoins = "Coins";                      // int, the coin balance
inline constexpr const char* kHighScore = "HighScore";              // float, best score ever
inline constexpr const char* kTotalHoverBoard = "TotalHoverBoard";  // int, hoverboards in stock
inline constexpr const char* kPlayerUnlocked0 = "playerunlocked0";  // int, character owned (1) or not (0)
inline constexpr const char* kPlayerUnlocked1 = "playerunlocked1";
inline constexpr const char* kPlayerUnlocked2 = "playerunlocked2";
inline constexpr const char* kSelectedPlayer = "selectedPlayer";          // int, 0..2
inline constexpr const char* kMusicSetting = "musicsetting";              // int, 1 on; settings first-start marker
inline constexpr const char* kSoundSetting = "soundsetting";              // int, 1 on
inline constexpr const char* kPrivacyPanel = "privacypanel";              // int, 1 once accepted; absent before
inline constexpr const char* kUserName = "userName";                      // string
inline constexpr const char* kTutorialPlayed = "TutorialPlayed";          // int, 1 once the tutorial run ended
inline constexpr const char* kMagnetUpgradeTimes = "magnetUpgradeTimes";  // int, upgrade levels (note the case)
inline constexpr const char* kHoverUpgradeTimes = "HoverUpgradeTimes";
inline constexpr const char* kHeadStartUpgradeTimes = "HeadStartUpgradeTimes";
inline constexpr const char* kJetPackUpgradeTimes = "JetPackUpgradeTimes";
inline constexpr const char* kSuperBootsUpgradeTimes = "SuperBootsUpgradeTimes";
inline constexpr const char* kCoins2XUpgradeTimes = "Coins2XUpgradeTimes";
inline constexpr const char* kShoesTime = "shoesTime";  // float, seconds each power-up lasts
inline constexpr const char* kMagnetTime = "magnetTime";
inline constexpr const char* kJetsTime = "jetsTime";
inline constexpr const char* kHoverboardTime = "hoverboardTime";
inline constexpr const char* kHeadStartTime = "headStartTime";
inline constexpr const char* kCoins2XTime = "coins2XTime";

// The player's options of the settings panels. Each has a dot in it, which none of the keys above has, so they can
// never meet one of them. docs/profile.md lists them with their values.
inline constexpr const char* kReducedMotion = "option.reducedMotion";    // int, 1: no shake, no crack, a gentler bend
inline constexpr const char* kVibration = "option.vibration";            // int, 0: no vibration; absent or 1: on
inline constexpr const char* kInterfaceScale = "option.interfaceScale";  // int, percent of text and controls: 100, 125
// The keys of the runner's moves, the pause and the hoverboard, two for each: a key's name (lr::KeyName), "" for
// none. Absent: the game's own keys.
inline constexpr const char* kKeyLeft[] = {"option.key.left", "option.key.left2"};
inline constexpr const char* kKeyRight[] = {"option.key.right", "option.key.right2"};
inline constexpr const char* kKeyJump[] = {"option.key.jump", "option.key.jump2"};
inline constexpr const char* kKeyRoll[] = {"option.key.roll", "option.key.roll2"};
inline constexpr const char* kKeyPause[] = {"option.key.pause", "option.key.pause2"};
inline constexpr const char* kKeyHoverboard[] = {"option.key.hoverboard", "option.key.hoverboard2"};

// What each key holds and the values the game makes of it, for values that come from outside the game (the
// command line's --pref).
struct Rule {
    // Int, Float: a number from min to max. Either: the whole number min or the whole number max, nothing
    // between. String: at most max bytes. KeyName: a key's name as replays spell it (lr::KeyFromName), or "" for
    // none.
    enum class Kind { Int, Float, String, Either, KeyName };
    const char* key;
    Kind kind;
    double min, max;
};

inline constexpr double kMaxCount = std::numeric_limits<int32_t>::max();
inline constexpr double kMaxFloat = std::numeric_limits<float>::max();

inline constexpr Rule kRules[] = {
    {kTotalKeys, Rule::Kind::Int, 0, kMaxCount},     {kCoins, Rule::Kind::Int, 0, kMaxCount},
    {kHighScore, Rule::Kind::Float, 0, kMaxFloat},   {kTotalHoverBoard, Rule::Kind::Int, 0, kMaxCount},
    {kPlayerUnlocked0, Rule::Kind::Int, 0, 1},       {kPlayerUnlocked1, Rule::Kind::Int, 0, 1},
    {kPlayerUnlocked2, Rule::Kind::Int, 0, 1},       {kSelectedPlayer, Rule::Kind::Int, 0, 2},
    {kMusicSetting, Rule::Kind::Int, 0, 1},          {kSoundSetting, Rule::Kind::Int, 0, 1},
    {kPrivacyPanel, Rule::Kind::Int, 0, 1},          {kUserName, Rule::Kind::String, 0, 64},
    {kTutorialPlayed, Rule::Kind::Int, 0, 1},        {kMagnetUpgradeTimes, Rule::Kind::Int, 1, 8},
    {kHoverUpgradeTimes, Rule::Kind::Int, 1, 8},     {kHeadStartUpgradeTimes, Rule::Kind::Int, 1, 8},
    {kJetPackUpgradeTimes, Rule::Kind::Int, 1, 8},   {kSuperBootsUpgradeTimes, Rule::Kind::Int, 1, 8},
    {kCoins2XUpgradeTimes, Rule::Kind::Int, 1, 8},   {kShoesTime, Rule::Kind::Float, 0, 3600},
    {kMagnetTime, Rule::Kind::Float, 0, 3600},       {kJetsTime, Rule::Kind::Float, 0, 3600},
    {kHoverboardTime, Rule::Kind::Float, 0, 3600},   {kHeadStartTime, Rule::Kind::Float, 0, 3600},
    {kCoins2XTime, Rule::Kind::Float, 0, 3600},

    {kReducedMotion, Rule::Kind::Int, 0, 1},         {kVibration, Rule::Kind::Int, 0, 1},
    {kInterfaceScale, Rule::Kind::Either, 100, 125}, {kKeyLeft[0], Rule::Kind::KeyName, 0, 0},
    {kKeyLeft[1], Rule::Kind::KeyName, 0, 0},        {kKeyRight[0], Rule::Kind::KeyName, 0, 0},
    {kKeyRight[1], Rule::Kind::KeyName, 0, 0},       {kKeyJump[0], Rule::Kind::KeyName, 0, 0},
    {kKeyJump[1], Rule::Kind::KeyName, 0, 0},        {kKeyRoll[0], Rule::Kind::KeyName, 0, 0},
    {kKeyRoll[1], Rule::Kind::KeyName, 0, 0},        {kKeyPause[0], Rule::Kind::KeyName, 0, 0},
    {kKeyPause[1], Rule::Kind::KeyName, 0, 0},       {kKeyHoverboard[0], Rule::Kind::KeyName, 0, 0},
    {kKeyHoverboard[1], Rule::Kind::KeyName, 0, 0},
};

// The rule of `key`; nullptr for a key the game does not have.
inline const Rule* FindRule(std::string_view key) {
    for (const Rule& rule : kRules) {
        if (key == rule.key) return &rule;
    }
    return nullptr;
}

}  // namespace lr::keys
