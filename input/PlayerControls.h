#pragma once
// The player's controls on a keyboard and a gamepad: which keys and pad buttons ask the runner for a lane change,
// a jump or a roll, pause the run and spend a hoverboard from the stock (what a double tap does).
//
// Keys are the player's to choose: two for each action, stored in the profile (docs/profile.md), the game's own
// until the player changes them: A or Left, D or Right, W or Up, S or Down, P, Space. One key serves one action
// only: binding a key that another action (or the other slot) already has is refused, and so are Escape (the back
// key) and F11 (fullscreen). The pad's buttons are fixed: the d-pad and a flick of the left stick for the four
// moves, A jumps too, X rolls, Y spends a hoverboard, Start pauses (B and Back are the menus' back key).
//
// One set per engine (Engine::Extension), read from the profile the first time it is asked for and again by Load.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Input.h"

namespace lr {

enum class ControlAction : uint8_t { Left, Right, Jump, Roll, Pause, Hoverboard, Count };

class PlayerControls {
public:
    static constexpr int kSlots = 2;
    static constexpr int kActions = static_cast<int>(ControlAction::Count);
    static constexpr Key kNone = Key::Count;  // a slot without a key
    using Keys = std::array<std::array<Key, kSlots>, kActions>;

    // The current engine's controls.
    static PlayerControls& Get();

    // The game's own keys.
    static const Keys& Defaults();
    // Reads the keys from the profile; a slot whose stored name is not a key the game knows, or that would give a
    // key a second action, keeps the game's own key (or none, when that is taken).
    void Load();

    Key KeyFor(ControlAction action, int slot) const;
    // The action a key is bound to, or Count.
    ControlAction ActionOf(Key key) const;
    // Asked for in this frame: one of the action's keys or pad buttons went down.
    bool Pressed(ControlAction action) const;
    bool KeyPressed(ControlAction action) const;
    static bool PadPressed(ControlAction action);

    enum class BindResult : uint8_t {
        Bound,      // the slot has the key now, and the profile too
        Unchanged,  // it had it already
        Taken,      // another action or slot has it
        Reserved,   // the game keeps it for itself (Escape, F11)
    };
    // Gives the action's slot `key` (kNone clears the slot) and stores it. On Taken, `holder` (if given) is the
    // action that has the key.
    BindResult Bind(ControlAction action, int slot, Key key, ControlAction* holder = nullptr);
    // Every slot back to the game's own keys, stored.
    void ResetToDefaults();
    static bool Reserved(Key key) { return key == Key::Escape || key == Key::F11; }

    // What the interface calls an action ("MOVE LEFT") and a key ("LEFT", "SPACE", "L SHIFT", "—" for none).
    static std::string_view ActionLabel(ControlAction action);
    static std::string KeyLabel(Key key);
    // The profile key of a slot.
    static const char* ProfileKey(ControlAction action, int slot);

private:
    void LoadOnce();
    void Store(ControlAction action, int slot) const;

    Keys keys = Defaults();
    bool loaded = false;
};

}  // namespace lr
