#include "platform/gui/UiFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"

namespace lr {
namespace {

glm::vec2 Middle(const UiBox& box) { return (box.min + box.max) * 0.5f; }

const UiRect* RectOf(const Component& control) { return control.gameObject().GetComponent<UiRect>(); }

// The object right under the canvas that holds `control`: the screen it is part of.
const GameObject* ScreenOf(const Component& control) {
    const GameObject* object = &control.gameObject();
    while (object->Parent() && !object->Parent()->GetComponent<Canvas>()) object = object->Parent();
    return object;
}

void Collect(const GameObject& object, std::vector<Component*>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (Button* button = object.GetComponent<Button>()) out.push_back(button);
    if (InputField* field = object.GetComponent<InputField>()) out.push_back(field);
    for (const GameObject* child : object.Children()) Collect(*child, out);
}

// How far `to` lies from `from` in the direction of `move`, and how far across it; false when it does not lie that
// way: its middle is not past `from`'s middle, or lies more than twice as far across the move as along it (a
// control far down and a little to the right is not "to the right").
bool Toward(FocusMove move, const UiBox& from, const UiBox& to, float& along, float& across) {
    const glm::vec2 a = Middle(from);
    const glm::vec2 b = Middle(to);
    const glm::vec2 offset = glm::abs(b - a);
    const bool vertical = move == FocusMove::Up || move == FocusMove::Down;
    if ((vertical ? offset.y : offset.x) * 2.0f < (vertical ? offset.x : offset.y)) return false;
    constexpr float kSlack = 1.0f;  // reference pixels: controls in one row or column are not "beyond" each other
    switch (move) {
        case FocusMove::Down:
            if (b.y <= a.y + kSlack) return false;
            along = std::max(0.0f, to.min.y - from.max.y);
            across = std::max({0.0f, to.min.x - from.max.x, from.min.x - to.max.x});
            break;
        case FocusMove::Up:
            if (b.y >= a.y - kSlack) return false;
            along = std::max(0.0f, from.min.y - to.max.y);
            across = std::max({0.0f, to.min.x - from.max.x, from.min.x - to.max.x});
            break;
        case FocusMove::Right:
            if (b.x <= a.x + kSlack) return false;
            along = std::max(0.0f, to.min.x - from.max.x);
            across = std::max({0.0f, to.min.y - from.max.y, from.min.y - to.max.y});
            break;
        case FocusMove::Left:
            if (b.x >= a.x - kSlack) return false;
            along = std::max(0.0f, from.min.x - to.max.x);
            across = std::max({0.0f, to.min.y - from.max.y, from.min.y - to.max.y});
            break;
    }
    return true;
}

}  // namespace

UiFocus& UiFocus::Current() { return Engine::Current().Extension<UiFocus>(); }

UiBox UiFocus::BoxOf(const Component& control) {
    const UiRect* rect = RectOf(control);
    const Canvas* canvas = rect ? rect->OwnerCanvas() : nullptr;
    if (!canvas) return UiBox{};
    return rect->ScreenBox(canvas->referenceSize);
}

bool UiFocus::Reachable(const Component& control) {
    if (!control.IsActiveAndEnabled()) return false;
    const UiRect* rect = RectOf(control);
    const Canvas* canvas = rect ? rect->OwnerCanvas() : nullptr;
    if (!canvas || !rect->IsActiveAndEnabled()) return false;
    const glm::vec2 screen = canvas->referenceSize;
    const glm::vec2 middle = Middle(rect->ScreenBox(screen));
    if (const auto* asButton = dynamic_cast<const Button*>(&control)) {
        return asButton->interactable && PickButton(middle, screen) == asButton;
    }
    if (const auto* asField = dynamic_cast<const InputField*>(&control)) {
        return PickInputField(middle, screen) == asField;
    }
    return false;
}

void UiFocus::Controls(std::vector<Component*>& out) {
    out.clear();
    ActiveCanvases(canvases);
    for (const Canvas* canvas : canvases) Collect(canvas->gameObject(), out);
    out.erase(std::remove_if(out.begin(), out.end(), [](const Component* c) { return !Reachable(*c); }), out.end());
    // Reading order: by the middles' height, then rows of controls whose middles lie within each other's height,
    // each row left to right.
    std::stable_sort(out.begin(), out.end(),
                     [](const Component* a, const Component* b) { return Middle(BoxOf(*a)).y < Middle(BoxOf(*b)).y; });
    size_t rowStart = 0;
    while (rowStart < out.size()) {
        const UiBox first = BoxOf(*out[rowStart]);
        size_t rowEnd = rowStart + 1;
        while (rowEnd < out.size()) {
            const UiBox next = BoxOf(*out[rowEnd]);
            const float gap = Middle(next).y - Middle(first).y;
            if (gap > 0.5f * std::min(first.Size().y, next.Size().y)) break;
            ++rowEnd;
        }
        std::stable_sort(
            out.begin() + static_cast<std::ptrdiff_t>(rowStart), out.begin() + static_cast<std::ptrdiff_t>(rowEnd),
            [](const Component* a, const Component* b) { return Middle(BoxOf(*a)).x < Middle(BoxOf(*b)).x; });
        rowStart = rowEnd;
    }
}

Component* UiFocus::Focused() const {
    if (Button* b = button.Get()) return b;
    return field.Get();
}

void UiFocus::SetFocus(Component* control) {
    Component* before = Focused();
    button = dynamic_cast<Button*>(control);
    field = dynamic_cast<InputField*>(control);
    Component* now = Focused();
    if (now && now != before) {
        EventLog::Emit("focus", {{"screen", std::string_view(ScreenOf(*now)->name)},
                                 {"control", std::string_view(now->gameObject().name)}});
    }
}

void UiFocus::Validate() {
    if (Component* control = Focused(); control && !Reachable(*control)) SetFocus(nullptr);
}

bool UiFocus::Move(FocusMove move) {
    Controls(scratch);
    if (scratch.empty()) return false;
    Component* from = Focused();
    if (!from || std::find(scratch.begin(), scratch.end(), from) == scratch.end()) {
        SetFocus(scratch.front());
        return true;
    }
    const UiBox here = BoxOf(*from);
    Component* best = nullptr;
    float bestScore = 0.0f;
    for (Component* candidate : scratch) {
        if (candidate == from) continue;
        float along = 0.0f;
        float across = 0.0f;
        if (!Toward(move, here, BoxOf(*candidate), along, across)) continue;
        // Nearest first; a control off to the side counts twice its offset, and the middles' distance breaks ties.
        const float score = along + 2.0f * across + 0.001f * glm::length(Middle(BoxOf(*candidate)) - Middle(here));
        if (!best || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    if (!best) {
        // Nothing lies that way: on through the reading order, round the ends.
        const auto at = static_cast<ptrdiff_t>(std::find(scratch.begin(), scratch.end(), from) - scratch.begin());
        const auto count = static_cast<ptrdiff_t>(scratch.size());
        const bool forward = move == FocusMove::Down || move == FocusMove::Right;
        best = scratch[static_cast<size_t>((at + (forward ? 1 : count - 1)) % count)];
    }
    SetFocus(best);
    return true;
}

bool UiFocus::Press() {
    Component* control = Focused();
    if (!control || !Reachable(*control)) return false;
    if (Button* b = button.Get()) return b->Click();
    if (InputField* f = field.Get()) {
        BeginEditing(*f);
        return true;
    }
    return false;
}

InputField* UiFocus::Editing() {
    InputField* f = editing.Get();
    if (f && !f->IsActiveAndEnabled()) {
        // Its panel went away: the editing ends with it.
        EndEditing();
        return nullptr;
    }
    return f;
}

void UiFocus::BeginEditing(InputField& target) {
    if (InputField* old = editing.Get(); old && old != &target) old->focused = false;
    editing = &target;
    target.focused = true;
}

void UiFocus::EndEditing() {
    if (InputField* f = editing.Get()) f->focused = false;
    editing = nullptr;
}

}  // namespace lr
