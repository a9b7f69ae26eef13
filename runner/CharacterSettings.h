#pragma once
// The runner's settings that the scene gives it (assets/scenes/game.json, section "runner"), with their defaults.
// Character takes them as its own public fields; the content checker reads the same ones to move its runner model
// as the game moves the runner.

#include <cstdint>

namespace lr {

struct CharacterSettings {
    float JetY_value = 10.0f;         // height the jet pack climbs toward
    float SpeedDodge = 10.0f;         // lane-change rate, per second
    float JumpPower = 7.0f;           // upward speed of a jump, units per second
    float SuperJumpPower = 14.0f;     // upward speed with power shoes
    bool HaveGuard = false;           // a chasing guard is in play
    float FwdSpeed = 7.0f;            // forward speed, units per second
    float JetSpeedMultiple = 3.0f;    // forward-speed factor on the jet pack
    float gravityMultiplayer = 5.0f;  // factor on gravity for the downward push of a roll

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("JetY_value", JetY_value, 0.0f, 100.0f);
        field("SpeedDodge", SpeedDodge, 0.0f, 100.0f);
        field("JumpPower", JumpPower, 0.0f, 100.0f);
        field("SuperJumpPower", SuperJumpPower, 0.0f, 100.0f);
        field("HaveGuard", HaveGuard);
        field("FwdSpeed", FwdSpeed, 0.0f, 100.0f);
        field("JetSpeedMultiple", JetSpeedMultiple, 0.0f, 20.0f);
        field("gravityMultiplayer", gravityMultiplayer, 0.0f, 100.0f);
    }
};

}  // namespace lr
