/*
 * Maps keys and pad buttons to the game's actions and keeps the player's key choices in the
 * profile. One table of keys, by action and slot, is filled from the profile at the first Get and
 * then answers every key lookup in memory. Binding and resetting change that table first and then
 * write the slot back, so table and profile stay in step. A key belongs to one slot at a time,
 * which is what lets a key be traced back to a single action. Pad buttons are fixed and bypass the
 * table.
 */
#include "input/PlayerControls.h"

#include <cctype>
#include <optional>

#include "game/ProfileKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/services/Profile.h"

namespace lr {
namespace {

size_t Index(ControlAction action) { return static_cast<size_t>(action); }

// Gives the action's row of profile keys, one per slot, or null for Count, which ProfileKey turns
// into an empty string.
const char* const* SlotKeys(ControlAction action) {
    switch (action) {
        case ControlAction::Left: return keys::kKeyLeft;
        case ControlAction::Right: return keys::kKeyRight;
        case ControlAction::Jump: return keys::kKeyJump;
        case ControlAction::Roll: return keys::kKeyRoll;
        case ControlAction::Pause: return keys::kKeyPause;
        case ControlAction::Hoverboard: return keys::kKeyHoverboard;
        case ControlAction::Count: break;
    }
    return nullptr;
}

}  // namespace

// The table lives as an extension of the current engine, and the first call reads the profile, so
// the profile's saved values must be in place by then.
PlayerControls& PlayerControls::Get() {
    PlayerControls& controls = Engine::Current().Extension<PlayerControls>();
    controls.LoadOnce();
    return controls;
}

// Rows are indexed by the action's number and must follow the order of ControlAction. No key may
// appear twice, since ResetToDefaults copies the table without checking.
const PlayerControls::Keys& PlayerControls::Defaults() {
    static const Keys defaults = {{
        {Key::A, Key::Left},
        {Key::D, Key::Right},
        {Key::W, Key::Up},
        {Key::S, Key::Down},
        {Key::P, kNone},
        {Key::Space, kNone},
    }};
    return defaults;
}

const char* PlayerControls::ProfileKey(ControlAction action, int slot) {
    const char* const* names = SlotKeys(action);
    return names && slot >= 0 && slot < kSlots ? names[slot] : "";
}

void PlayerControls::LoadOnce() {
    if (!loaded) Load();
}

// Works in three passes: read every slot, place the player's keys, then fill in the game's own.
// For example, with A stored for Right's first slot, Right takes A, and Left's first slot, whose
// own key is A, stays empty; Left still has the left arrow. Nothing is written back to the profile
// here.
void PlayerControls::Load() {
    loaded = true;
    // What the profile says of each slot: nothing (the game's own key), cleared by the player, or a key.
    enum class Source : uint8_t { Own, Cleared, Stored };
    // Value initialisation makes every slot Own, so a missing entry, an unknown key name or a
    // reserved key all fall back to the game's own key.
    std::array<std::array<Source, kSlots>, kActions> source{};
    Keys stored{};
    for (int a = 0; a < kActions; ++a) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const char* profileKey = ProfileKey(static_cast<ControlAction>(a), slot);
            if (!Profile::HasKey(profileKey)) continue;
            const std::string name = Profile::GetString(profileKey);
            const std::optional<Key> key = KeyFromName(name);
            // An empty name is a choice of the player's, not a missing value: the slot stays empty
            // and does not get its own key back.
            if (name.empty()) {
                source[a][slot] = Source::Cleared;
            } else if (key && !Reserved(*key)) {
                source[a][slot] = Source::Stored;
                stored[a][slot] = *key;
            }
        }
    }
    // Must come before the placing passes, because `holds` searches this same table and would
    // otherwise find keys from before the load.
    for (auto& action : keys) action.fill(kNone);
    auto holds = [&](Key key) { return ActionOf(key) != ControlAction::Count; };
    // The player's keys first, in a fixed order: a key a slot before already holds is not given twice, and that
    // slot takes the game's own key below.
    for (int a = 0; a < kActions; ++a) {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (source[a][slot] != Source::Stored) continue;
            if (holds(stored[a][slot])) {
                // If both slots of one action store J, the first keeps it and the second becomes
                // Own, to be filled by the last pass.
                source[a][slot] = Source::Own;
            } else {
                keys[a][slot] = stored[a][slot];
            }
        }
    }
    // The game's own keys in the other slots, where no key of the player's has taken them.
    for (int a = 0; a < kActions; ++a) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const Key own = Defaults()[a][slot];
            if (source[a][slot] == Source::Own && own != kNone && !holds(own)) keys[a][slot] = own;
        }
    }
}

Key PlayerControls::KeyFor(ControlAction action, int slot) const {
    if (action >= ControlAction::Count || slot < 0 || slot >= kSlots) return kNone;
    return keys[Index(action)][static_cast<size_t>(slot)];
}

// Count means that no action has the key. The early return for kNone matters because empty slots
// hold kNone and would otherwise match.
ControlAction PlayerControls::ActionOf(Key key) const {
    if (key == kNone) return ControlAction::Count;
    for (int a = 0; a < kActions; ++a) {
        for (Key k : keys[a]) {
            if (k == key) return static_cast<ControlAction>(a);
        }
    }
    return ControlAction::Count;
}

bool PlayerControls::KeyPressed(ControlAction action) const {
    if (action >= ControlAction::Count) return false;
    for (Key key : keys[Index(action)]) {
        if (key != kNone && Input::GetKeyDown(key)) return true;
    }
    return false;
}

bool PlayerControls::PadPressed(ControlAction action) {
    switch (action) {
        case ControlAction::Left:
            return Input::GetPadButtonDown(PadButton::DpadLeft) || Input::GetPadButtonDown(PadButton::StickLeft);
        case ControlAction::Right:
            return Input::GetPadButtonDown(PadButton::DpadRight) || Input::GetPadButtonDown(PadButton::StickRight);
        case ControlAction::Jump:
            return Input::GetPadButtonDown(PadButton::DpadUp) || Input::GetPadButtonDown(PadButton::StickUp) ||
                   Input::GetPadButtonDown(PadButton::A);
        case ControlAction::Roll:
            return Input::GetPadButtonDown(PadButton::DpadDown) || Input::GetPadButtonDown(PadButton::StickDown) ||
                   Input::GetPadButtonDown(PadButton::X);
        case ControlAction::Pause: return Input::GetPadButtonDown(PadButton::Start);
        case ControlAction::Hoverboard: return Input::GetPadButtonDown(PadButton::Y);
        case ControlAction::Count: break;
    }
    return false;
}

bool PlayerControls::Pressed(ControlAction action) const { return KeyPressed(action) || PadPressed(action); }

// Saves what the table holds now, so the slot must be changed before the call. An empty slot is
// saved as an empty name, which Load reads as cleared.
void PlayerControls::Store(ControlAction action, int slot) const {
    const Key key = KeyFor(action, slot);
    const std::string_view name = key == kNone ? std::string_view() : KeyName(key);
    Profile::SetString(ProfileKey(action, slot), name);
    EventLog::Emit("setting", {{"key", ProfileKey(action, slot)}, {"value", name}});
}

// Passing kNone clears the slot. A key held elsewhere, even in the same action's other slot, is
// refused rather than moved, and `holder` is written only in that case.
PlayerControls::BindResult PlayerControls::Bind(ControlAction action, int slot, Key key, ControlAction* holder) {
    if (action >= ControlAction::Count || slot < 0 || slot >= kSlots) return BindResult::Unchanged;
    if (key != kNone && Reserved(key)) return BindResult::Reserved;
    Key& current = keys[Index(action)][static_cast<size_t>(slot)];
    if (current == key) return BindResult::Unchanged;
    if (key != kNone) {
        const ControlAction other = ActionOf(key);
        if (other != ControlAction::Count) {
            if (holder) *holder = other;
            return BindResult::Taken;
        }
    }
    current = key;
    Store(action, slot);
    return BindResult::Bound;
}

// Stores the default keys by name instead of removing the entries, so the next Load sees them as
// the player's own choices and the empty slots as cleared.
void PlayerControls::ResetToDefaults() {
    for (int a = 0; a < kActions; ++a) {
        for (int slot = 0; slot < kSlots; ++slot) {
            keys[a][slot] = Defaults()[a][slot];
            Store(static_cast<ControlAction>(a), slot);
        }
    }
}

std::string_view PlayerControls::ActionLabel(ControlAction action) {
    switch (action) {
        case ControlAction::Left: return "MOVE LEFT";
        case ControlAction::Right: return "MOVE RIGHT";
        case ControlAction::Jump: return "JUMP";
        case ControlAction::Roll: return "ROLL";
        case ControlAction::Pause: return "PAUSE";
        case ControlAction::Hoverboard: return "HOVERBOARD";
        case ControlAction::Count: break;
    }
    return "";
}

// The text for a key on screen: a dash for no key, then the table of short forms, then the keypad
// rule, and otherwise the name in capitals.
std::string PlayerControls::KeyLabel(Key key) {
    if (key == kNone || key >= Key::Count) return "\u2014";
    std::string name(KeyName(key));
    struct Short {
        std::string_view from, to;
    };
    static constexpr Short kShort[] = {
        {"Left", "LEFT"},
        {"Right", "RIGHT"},
        {"Up", "UP"},
        {"Down", "DOWN"},
        {"LeftShift", "L SHIFT"},
        {"RightShift", "R SHIFT"},
        {"LeftCtrl", "L CTRL"},
        {"RightCtrl", "R CTRL"},
        {"LeftAlt", "L ALT"},
        {"RightAlt", "R ALT"},
        {"Backspace", "BACK"},
        {"PageUp", "PG UP"},
        {"PageDown", "PG DOWN"},
        {"LeftBracket", "["},
        {"RightBracket", "]"},
        {"Backslash", "\\"},
        {"Semicolon", ";"},
        {"Apostrophe", "'"},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "/"},
        {"Grave", "`"},
        {"Minus", "-"},
        {"Equals", "="},
        {"KeypadPlus", "PAD +"},
        {"KeypadMinus", "PAD -"},
        {"KeypadMultiply", "PAD *"},
        {"KeypadDivide", "PAD /"},
        {"KeypadPeriod", "PAD ."},
    };
    for (const Short& s : kShort) {
        if (name == s.from) return std::string(s.to);
    }
    // Has to follow the table, or KeypadPlus would come out as "PAD Plus" instead of "PAD +". Six
    // is the length of "Keypad", so Keypad7 would give "PAD 7".
    if (name.starts_with("Keypad")) return "PAD " + name.substr(6);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace lr
