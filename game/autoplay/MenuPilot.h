#pragma once
// The menu pilot of `--autoplay`: plays the game's screens as a player would, so a headless run goes through
// whole runs one after another. It accepts the privacy panel on a first start (both ticks, then OK), presses play,
// revives with a key while it has one and declines otherwise, goes through the end panels and plays again. The
// runs themselves are the run pilot's (game/autoplay/RunPilot), which lets go after a run length.
//
// Now and then it watches an advert instead, so long runs go through the reward dispatch: the first revive offer
// of every second run by advert, and on every third visit of the main menu the free coins (then the 500-coin claim the
// visit after), and every fifth it leaves the game for a moment and comes back (the app-open advert's moment). Every
// second run it pauses once past 500 points (the interstitial's moment) and resumes, and every third death
// panel it goes home instead of playing again, so the main menu comes round. The adverts themselves are watched
// to their end and closed by the advert pilot (game/autoplay/AdPilot), which runs while an advert has the game
// suspended.
//
// It presses controls as the player's taps and keys would reach them: a control is pressed only when it is up,
// usable and not covered (PressButton), and a screen's primary control through the Return key. Each screen is
// left up for `thinkSeconds` of real time before the pilot acts, so a watched run reads like a player's.
//
// One line adds it to a game: `MenuPilot::AddTo(engine);` — it lives on a kept-alive object and follows every
// scene reload by itself.

#include <cstdint>

#include "platform/core/Component.h"

namespace lr {

class Engine;

class MenuPilot final : public Component {
public:
    float thinkSeconds = 0.6f;  // real seconds a screen stays up before the pilot presses anything

    // What the pilot has done, for the run report.
    int32_t privacyAccepted = 0;
    int32_t runsStarted = 0;  // play pressed on the main menu or on an end panel
    int32_t revivesByKey = 0;
    int32_t revivesDeclined = 0;
    int32_t runsEnded = 0;        // end panels left by playing again
    int32_t advertsAskedFor = 0;  // rewards asked for by advert (revive, free coins, the claim)
    int32_t returns = 0;          // times it left the game and came back

    // Puts a pilot on a kept-alive object of `engine`.
    static MenuPilot& AddTo(Engine& engine);

    void OnFrame() override;

private:
    enum class Screen : uint8_t {
        None,
        Privacy,
        MainMenu,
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
    void Act(Screen screen);
    void ActOnMainMenu();
    void PressReturn();

    Screen screen = Screen::None;
    double lastChange = 0.0;  // real time the screen came up or the pilot last acted
    int32_t deaths = 0;
    int32_t scenes = 0;  // game scenes seen
    uint64_t scene = 0;  // the engine's scene load it last saw a game scene in
    bool pausedThisScene = false;
    bool revivedByAdvertThisScene = false;
    int32_t menuVisits = 0;
    bool freeCoinsAsked = false;  // the offer that is up has had its advert asked for
    double awayUntil = -1.0;      // real time it comes back to the game, while away
};

}  // namespace lr
