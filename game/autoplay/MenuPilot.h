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
    int32_t runsEnded = 0;  // end panels left by playing again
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
        Paused
    };
    static Screen Current();
    void Act(Screen current);
    void PressReturn();
    void Tap(glm::vec2 widgetPoint);
    // The privacy panel's name field: tapped, typed into, left with Return. True while there is something to do.
    bool TypeName();
    // The cheapest character not owned that the balance pays for, or -1.
    static int AffordableCharacter();
    // The cheapest upgrade below the top that the balance pays for, as an index of the shop's families, or -1.
    static int AffordableUpgrade();
    void ShopOnCharacters();
    void ShopOnUpgrades();

    Screen screen = Screen::None;
    double lastChange = 0.0;      // real time the screen came up or the pilot last acted
    bool nameTyped = false;       // on this first start
    int namePhase = 0;            // 0 tap the field, 1 type, 2 Return
    int nameTaps = 0;             // taps that did not focus the field
    const void* visit = nullptr;  // the menu controller of the scene whose main menu it last shopped on
    bool shopped = false;         // in this visit of the main menu
    bool upgraded = false;        // an upgrade bought in this visit
    int buying = -1;              // the character it went to the character screen for
};

}  // namespace lr
