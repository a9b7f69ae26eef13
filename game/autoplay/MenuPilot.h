#pragma once
// The menu pilot of `--autoplay`: plays the game's screens as a player would, so a headless run goes through
// whole runs one after another. On a first start it types a name into the privacy panel's name field (a tap on
// the field, the text, Return) and accepts the panel (both ticks, then OK). On the main menu it shops when it can
// afford something: a character it does not own (the cheapest), bought on the character screen and played from
// there, or else the cheapest upgrade it can pay for; then it presses play. It revives with a key while it has one
// and declines otherwise, goes through the end panels and plays again, or goes home to shop when its coins would
// buy something. The runs themselves are the run pilot's (game/autoplay/RunPilot), which lets go after a run
// length and plays whichever character is chosen.
//
// Now and then it watches an advert instead, so long runs go through the reward dispatch: the first revive offer
// of every second run by advert; on every third visit of the main menu the free coins (then the 500-coin claim the
// visit after); on the second visit of every four that buys nothing with coins, an upgrade by advert (the
// cheapest power-up below the top); and every fifth visit it leaves the game for a moment and comes back (the
// app-open advert's moment). Every second run it pauses once past 500 points (the interstitial's moment) and
// resumes, and every third death panel it goes home instead of playing again, so the main menu comes round (a
// visit is one scene's main menu: the first start's and each one that going home leads to). The adverts themselves are
// watched to their end and closed by the advert pilot (game/autoplay/AdPilot), which runs while an advert has the game
// suspended.
//
// It presses controls as the player's taps and keys would reach them: a control is pressed only when it is up,
// usable and not covered (PressButton), and a screen's primary control through the Return key. Each screen is
// left up for `thinkSeconds` of real time before the pilot acts, so a watched run reads like a player's.
//
// One line adds it to a game: `MenuPilot::AddTo(engine, screen);` — it lives on a kept-alive object and follows
// every scene reload by itself. `screen` is the window's size in pixels, where its taps land.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class Engine;

class MenuPilot final : public Component {
public:
    float thinkSeconds = 0.6f;             // real seconds a screen stays up before the pilot presses anything
    glm::vec2 screenSize{540.0f, 960.0f};  // pixels of the screen its taps land on
    std::string name = "Test Pilot";       // typed on a first start

    // What the pilot has done, for the run report.
    int32_t privacyAccepted = 0;
    int32_t runsStarted = 0;  // play pressed on the main menu or on an end panel
    int32_t revivesByKey = 0;
    int32_t revivesDeclined = 0;
    int32_t runsEnded = 0;        // end panels left by playing again
    int32_t advertsAskedFor = 0;  // rewards asked for by advert (revive, upgrade, free coins, the claim)
    int32_t returns = 0;          // times it left the game and came back
    int32_t namesTyped = 0;
    int32_t charactersBought = 0;
    int32_t upgradesBought = 0;

    // Puts a pilot on a kept-alive object of `engine`.
    static MenuPilot& AddTo(Engine& engine, glm::vec2 screenPixels = {540.0f, 960.0f});

    void OnFrame() override;

private:
    enum class Screen : uint8_t {
        None,
        Privacy,
        MainMenu,
        Characters,
        Upgrades,
        Quit,
        Notice,
        Revive,
        HighScore,
        OpenedKey,
        MysteryBox,
        Death,
        Paused,
        FreeCoins,
    };
    static Screen Current();
    void Act(Screen current);
    void ActOnMainMenu();
    void PressReturn();
    void Tap(glm::vec2 widgetPoint);
    // The privacy panel's name field: tapped, typed into, left with Return. True while there is something to do.
    bool TypeName();
    // The cheapest character not owned that the balance pays for, or -1.
    static int AffordableCharacter();
    // The cheapest upgrade below the top that the balance pays for, as an index of the shop's families, or -1.
    static int AffordableUpgrade();
    // The power-up below the top at the lowest level whose advert button can be pressed, or -1.
    static int UpgradeByAdvert();
    void ShopOnCharacters();
    void ShopOnUpgrades();

    Screen screen = Screen::None;
    double lastChange = 0.0;  // real time the screen came up or the pilot last acted
    int32_t deaths = 0;
    int32_t scenes = 0;  // game scenes seen
    uint64_t scene = 0;  // the engine's scene load it last saw a game scene in
    bool pausedThisScene = false;
    bool revivedByAdvertThisScene = false;
    int32_t menuVisits = 0;
    int32_t visitsWithoutPurchase = 0;  // shopping visits that bought nothing with coins
    bool freeCoinsAsked = false;        // the offer that is up has had its advert asked for
    double awayUntil = -1.0;            // real time it comes back to the game, while away
    bool nameTyped = false;             // on this first start
    int namePhase = 0;                  // 0 tap the field, 1 type, 2 Return
    int nameTaps = 0;                   // taps that did not focus the field
    uint64_t visitLoad = 0;             // the engine's scene load whose main menu it last visited
    bool shopped = false;               // in this visit of the main menu
    bool visitDone = false;             // this visit's advert or trip away is behind it
    bool upgraded = false;              // an upgrade bought (or asked for by advert) in this visit
    bool upgradeByAdvert = false;       // on the upgrade screen for an advert, not for coins
    int buying = -1;                    // the character it went to the character screen for
};

}  // namespace lr
