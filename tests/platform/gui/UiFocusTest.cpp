// The keyboard's focus over a small layout of its own: which controls it can reach, their reading order, where a
// move goes and where it goes when nothing lies that way, pressing, editing; and the larger interface's layout.
#include <string>
#include <vector>

#include "platform/gui/UiFocus.h"
#include "platform/gui/Widgets.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

class UiFocusTest : public GameFixture {
protected:
    UiFocusTest() {
        canvas->referenceSize = {1000.0f, 1000.0f};
        canvas->scaleMode = CanvasScale::Fit;
    }
    GameObject* canvasObject = engine().CreateObject("Canvas");
    Canvas* canvas = canvasObject->AddComponent<Canvas>();

    // A button centred at `at` (reference pixels from the top left), `size` big.
    Button* AddButton(std::string_view name, glm::vec2 at, glm::vec2 size = {100.0f, 60.0f},
                      GameObject* parent = nullptr) {
        GameObject* object = engine().CreateObject(name, parent ? parent : canvasObject);
        object->AddComponent<UiRect>()->Place({0.0f, 0.0f}, at - size * 0.5f, size);
        auto* button = object->AddComponent<Button>();
        button->onClick = [] {};
        return button;
    }
    UiFocus& Focus() { return UiFocus::Current(); }
    std::string Focused() {
        const Component* c = Focus().Focused();
        return c ? c->gameObject().name : "";
    }
    std::vector<std::string> Order() {
        std::vector<Component*> controls;
        Focus().Controls(controls);
        std::vector<std::string> names;
        for (const Component* c : controls) names.push_back(c->gameObject().name);
        return names;
    }
};

TEST_F(UiFocusTest, OnlyControlsATapCouldReachCountAndTheyReadByRows) {
    AddButton("TopRight", {800, 100});
    AddButton("TopLeft", {200, 110});  // a little lower, still the same row
    AddButton("Middle", {500, 500});
    AddButton("Off", {500, 700})->interactable = false;
    Button* hidden = AddButton("Hidden", {500, 800});
    hidden->gameObject().SetActive(false);
    AddButton("Low", {200, 900});
    // A backdrop over the low one: it can no longer be tapped, so it is no control of the screen now.
    GameObject* backdrop = engine().CreateObject("Backdrop", canvasObject);
    backdrop->AddComponent<UiRect>()->Place({0.0f, 0.0f}, {0.0f, 850.0f}, {400.0f, 150.0f});
    backdrop->AddComponent<Image>()->blocksClicks = true;
    GameObject* fieldObject = engine().CreateObject("Field", canvasObject);
    fieldObject->AddComponent<UiRect>()->Place({0.0f, 0.0f}, {600.0f, 300.0f}, {300.0f, 80.0f});
    fieldObject->AddComponent<InputField>();
    Step();
    EXPECT_EQ(Order(), (std::vector<std::string>{"TopLeft", "TopRight", "Field", "Middle"}));
}

TEST_F(UiFocusTest, AMoveGoesToTheNearestThatWayAndOnThroughTheReadingOrderAtTheEnds) {
    // A row of three over one wide control, and one off to the right lower down.
    AddButton("A", {200, 200});
    AddButton("B", {500, 200});
    AddButton("C", {800, 200});
    AddButton("Wide", {500, 500}, {700, 80});
    AddButton("Corner", {900, 900});
    Step();
    struct Move {
        FocusMove move;
        const char* to;
    };
    const Move moves[] = {
        {FocusMove::Down, "A"},  // no focus yet: the first in reading order
        {FocusMove::Right, "B"},    {FocusMove::Right, "C"},
        {FocusMove::Right, "Wide"},  // nothing to the right of C: on to the next in reading order
        {FocusMove::Up, "B"},        // straight above the wide control's middle
        {FocusMove::Down, "Wide"},  {FocusMove::Down, "Corner"},
        {FocusMove::Down, "A"},     // the last: round to the first
        {FocusMove::Up, "Corner"},  // the first: round to the last
        {FocusMove::Left, "Wide"},
    };
    for (const Move& m : moves) {
        EXPECT_TRUE(Focus().Move(m.move));
        EXPECT_EQ(Focused(), m.to);
    }
}

TEST_F(UiFocusTest, PressingClicksAButtonOrEditsAFieldAndAFocusThatCannotBeReachedGoes) {
    Button* button = AddButton("Button", {500, 200});
    int clicks = 0;
    button->onClick = [&clicks] { ++clicks; };
    GameObject* fieldObject = engine().CreateObject("Field", canvasObject);
    fieldObject->AddComponent<UiRect>()->Place({0.0f, 0.0f}, {350.0f, 500.0f}, {300.0f, 80.0f});
    auto* field = fieldObject->AddComponent<InputField>();
    Step();
    EXPECT_FALSE(Focus().Press());  // nothing focused
    Focus().SetFocus(button);
    EXPECT_TRUE(Focus().Press());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->clicks, 1);
    Focus().SetFocus(field);
    EXPECT_TRUE(Focus().Press());
    EXPECT_EQ(Focus().Editing(), field);
    EXPECT_TRUE(field->focused);
    fieldObject->SetActive(false);  // its panel closed
    EXPECT_EQ(Focus().Editing(), nullptr);
    EXPECT_FALSE(field->focused);
    Focus().Validate();
    EXPECT_EQ(Focus().Focused(), nullptr);
    Focus().SetFocus(button);
    button->interactable = false;
    Focus().Validate();
    EXPECT_EQ(Focus().Focused(), nullptr);
}

// The larger interface: a control grows about its pivot along the axes its anchors do not stretch, what is inside
// it grows with it, and it is cut back to a parent it lay inside; at 1 the layout is as authored, exactly.
TEST_F(UiFocusTest, TheLargerInterfaceGrowsControlsAboutTheirPivotsInsideTheirParents) {
    GameObject* row = engine().CreateObject("Row", canvasObject);
    auto* rowRect = row->AddComponent<UiRect>();
    rowRect->Place({0.5f, 0.0f}, {0.0f, 100.0f}, {800.0f, 100.0f});
    // A toggle at the row's right edge, pivot there too; a label inside it.
    GameObject* toggle = engine().CreateObject("Toggle", row);
    auto* toggleRect = toggle->AddComponent<UiRect>();
    toggleRect->Place({1.0f, 0.5f}, {-20.0f, 0.0f}, {200.0f, 80.0f});
    toggle->AddComponent<Button>();
    GameObject* label = engine().CreateObject("Label", toggle);
    auto* labelRect = label->AddComponent<UiRect>();
    labelRect->Place({0.0f, 0.5f}, {10.0f, 0.0f}, {100.0f, 40.0f});
    // A tab filling a fifth of the row across: it does not grow across, where its anchors stretch it.
    GameObject* tab = engine().CreateObject("Tab", row);
    auto* tabRect = tab->AddComponent<UiRect>();
    tabRect->anchorMin = {0.0f, 0.0f};
    tabRect->anchorMax = {0.2f, 1.0f};
    tabRect->size = {0.0f, 0.0f};
    tab->AddComponent<Button>();
    // Text that outgrows its parent is cut back to it, keeping its pivot's side.
    GameObject* title = engine().CreateObject("Title", row);
    auto* titleRect = title->AddComponent<UiRect>();
    titleRect->Place({1.0f, 0.0f}, {0.0f, 0.0f}, {700.0f, 50.0f});
    title->AddComponent<Text>();
    const glm::vec2 size = canvas->referenceSize;
    const UiBox laidToggle = toggleRect->Resolve(size);
    const UiBox laidLabel = labelRect->Resolve(size);
    const UiBox laidTab = tabRect->Resolve(size);

    canvas->interfaceScale = 1.25f;
    const UiBox grownToggle = toggleRect->Resolve(size);
    EXPECT_FLOAT_EQ(grownToggle.max.x, laidToggle.max.x);  // the pivot's side stays
    EXPECT_FLOAT_EQ(grownToggle.Size().x, 250.0f);
    EXPECT_FLOAT_EQ(grownToggle.Size().y, 100.0f);  // 100 tall: exactly the row, not cut
    const UiBox grownLabel = labelRect->Resolve(size);
    EXPECT_FLOAT_EQ(grownLabel.Size().x, 125.0f);
    EXPECT_FLOAT_EQ(grownLabel.min.x - grownToggle.min.x, 12.5f);  // its place in the toggle grown too
    const UiBox grownTab = tabRect->Resolve(size);
    EXPECT_FLOAT_EQ(grownTab.Size().x, laidTab.Size().x);
    const UiBox grownTitle = titleRect->Resolve(size);
    EXPECT_FLOAT_EQ(grownTitle.max.x, rowRect->Resolve(size).max.x);
    EXPECT_FLOAT_EQ(grownTitle.min.x, rowRect->Resolve(size).min.x);  // 875 wide, cut to the row's 800
    EXPECT_FLOAT_EQ(grownTitle.Size().y, 62.5f);

    canvas->interfaceScale = 1.0f;
    EXPECT_EQ(toggleRect->Resolve(size).min, laidToggle.min);
    EXPECT_EQ(toggleRect->Resolve(size).max, laidToggle.max);
    EXPECT_EQ(labelRect->Resolve(size).max, laidLabel.max);
}

}  // namespace
}  // namespace lr::test
