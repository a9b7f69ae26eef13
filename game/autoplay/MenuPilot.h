#pragma once
// The menu pilot of `--autoplay`: plays the game's screens as a player would, so a headless run goes through
// whole runs one after another. It accepts the privacy panel on a first start (both ticks, then OK), presses play,
// revives with a key while it has one and declines otherwise, goes through the end panels and plays again. The
// runs themselves are the run pilot's (game/autoplay/RunPilot), which lets go after a run length.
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
    int32_t runsEnded = 0;  // end panels left by playing again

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
        Paused
    };
    static Screen Current();
    void Act(Screen screen);
    void PressReturn();

    Screen screen = Screen::None;
    double lastChange = 0.0;  // real time the screen came up or the pilot last acted
};

}  // namespace lr
