#pragma once
// Keyboard and gamepad focus over the widgets. One control of those a tap could reach now (a Button that is
// interactable, or an InputField, active and not covered where it is drawn) carries the focus; it is moved from
// control to control in the direction asked for and pressed as a tap would press it. Pressing a focused input field
// starts editing it: the backend then takes typed text for it (on a phone, the on-screen keyboard comes up).
//
// Moving goes to the nearest reachable control that lies that way (its middle past the focused one's, and no more
// than twice as far across the move as along it), judged by the controls' boxes in the layout (the gap along the
// move and, counted twice, the offset across it). Where nothing lies that way, Down and
// Right go on to the next control in reading order and Up and Left to the one before (round the ends), so every
// control of a screen can be reached with the arrows alone. Reading order: rows from the top (controls whose
// middles lie within each other's height share a row), left to right in a row.
//
// When `visible`, the renderer draws a ring around the focused control (ControlMarks.h): the game shows it once keys
// or a pad work the menus and hides it again when a pointer taps, so a player who only taps never sees it. Which
// keys move and press, and when the menus have the keys at all, is the game's to say: it calls Move and Press.
//
// One per engine (Engine::Extension). Focus changes are logged as `focus` events: the control's name and the
// screen it belongs to (the object right under its canvas).

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/gui/Widgets.h"

namespace lr {

class Component;

enum class FocusMove : uint8_t { Up, Down, Left, Right };

class UiFocus {
public:
    // The current engine's focus.
    static UiFocus& Current();

    // Whether a tap at the middle of `control` (a Button or an InputField) would reach it now: it is active, a
    // button is interactable, and nothing drawn over it takes the tap. Judged on a screen of its canvas's
    // reference size.
    static bool Reachable(const Component& control);
    // The controls a tap could reach now, in reading order. Reuses `out`'s storage.
    void Controls(std::vector<Component*>& out);
    // The rectangle of a control on a screen of its canvas's reference size, y down.
    static UiBox BoxOf(const Component& control);

    // The focused control (a Button or an InputField), or null.
    Component* Focused() const;
    // Focuses `control` (null clears the focus).
    void SetFocus(Component* control);
    // Drops the focus when the player can no longer reach its control (its panel closed, or something covers it).
    void Validate();
    // Moves the focus one control in that direction; with no focus, to the first control in reading order.
    // Returns whether a control has the focus afterwards.
    bool Move(FocusMove move);
    // Presses the focused control: clicks a button, starts editing an input field. Returns whether it was taken.
    bool Press();

    // The input field being edited, if it is still up; the backend follows it with its text input.
    InputField* Editing();
    void BeginEditing(InputField& field);
    void EndEditing();

    bool visible = false;  // the ring is drawn

private:
    Ref<Button> button;  // one of the two, or neither
    Ref<InputField> field;
    Ref<InputField> editing;
    std::vector<Component*> scratch;
    std::vector<const Canvas*> canvases;
};

}  // namespace lr
