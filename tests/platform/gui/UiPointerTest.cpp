// Buttons clicked from the input service, as the window, replays and tests all click them.
#include "platform/gui/UiPointer.h"

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

HeadlessConfig Screen() {
    HeadlessConfig config;
    config.services = true;
    config.screenSize = {400.0f, 800.0f};
    return config;
}

class UiPointerTest : public GameFixture {
protected:
    UiPointerTest() : GameFixture(Screen()) {}

    void SetUp() override {
        GameObject* canvas = engine().CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->referenceSize = {400.0f, 800.0f};
        // A button in the upper half of the screen: widget y 100..300 is input y 500..700.
        GameObject* object = engine().CreateObject("Button", canvas);
        object->AddComponent<UiRect>()->Place({0.5f, 0.0f}, {0.0f, 100.0f}, {200.0f, 200.0f});
        button = object->AddComponent<Button>();
        button->onClick = [this] { ++clicks; };
        Step();
    }

    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(UiPointerTest, APressAndReleaseOnTheButtonClicksItOnce) {
    struct Case {
        const char* name;
        InputScript script;
        int clicks;
    };
    const glm::vec2 on(200.0f, 600.0f);
    const glm::vec2 off(200.0f, 200.0f);
    Case cases[] = {
        {"a tap on it", InputScript().Tap(0.0, on), 1},
        {"a click on it", InputScript().Click(0.0, on), 1},
        {"a tap elsewhere", InputScript().Tap(0.0, off), 0},
        {"a drag off it", InputScript().Swipe(0.0, on, off, 0.1), 0},
        {"a mouse drag onto it", InputScript().MouseDrag(0.0, off, on, 0.1), 0},
        {"two taps", InputScript().Tap(0.0, on).Tap(0.2, on), 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        driver.input()->SetScript(std::move(c.script));
        RunFor(0.6);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(UiPointerTest, NoClickFromACancelledTouchOrOnAButtonThatIsNotInteractable) {
    driver.input()->TouchDown(1, {200.0f, 600.0f});
    Step();
    driver.input()->ReleaseAll();
    Step(2);
    EXPECT_EQ(clicks, 0);

    button->interactable = false;
    driver.input()->SetScript(InputScript().Tap(0.0, {200.0f, 600.0f}));
    RunFor(0.3);
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    driver.input()->SetScript(InputScript().Tap(0.0, {200.0f, 600.0f}));
    RunFor(0.3);
    EXPECT_EQ(clicks, 1);
}

// Text fields are edited after a press on them and stop being edited at a press elsewhere and when they go out of
// sight; the edited one gets what is typed.
TEST_F(UiPointerTest, APressOnAFieldFocusesItAndTypingReachesIt) {
    GameObject* object = engine().CreateObject("Field", button->gameObject().Parent());
    object->AddComponent<UiRect>()->Place({0.5f, 0.0f}, {0.0f, 500.0f}, {200.0f, 100.0f});
    auto* field = object->AddComponent<InputField>();
    std::vector<std::string> changes;
    field->onValueChanged = [&changes](const std::string& text) { changes.push_back(text); };
    Step();
    UiPointer& pointer = *driver.uiPointer();
    InputFeed& feed = *driver.input();
    const glm::vec2 onField(200.0f, 250.0f);  // widget y 550

    feed.TypeText("lost");  // nothing is focused: typing goes nowhere
    Step();
    EXPECT_EQ(field->text, "");
    feed.SetScript(InputScript().Tap(0.0, onField));
    RunFor(0.1);
    EXPECT_EQ(pointer.Focused(), field);
    EXPECT_TRUE(field->focused);

    // One frame's typing is one edit: erasures apply in order; tabs and line breaks are spaces, controls go.
    feed.TypeText("Zoë");
    feed.EraseText();
    feed.TypeText("e\tA\x01n\n");
    Step();
    EXPECT_EQ(field->text, "Zoe An ");
    ASSERT_EQ(changes.size(), 1u);
    feed.EraseText();
    feed.EraseText();
    Step();
    EXPECT_EQ(field->text, "Zoe A");

    // The Backspace key (a replay's, a test's) erases too.
    feed.KeyDown(Key::Backspace);
    Step();
    feed.KeyUp(Key::Backspace);
    EXPECT_EQ(field->text, "Zoe ");

    // Which keys end the editing is the game's to say; once it has ended, typing goes nowhere.
    UiPointer::Focus(nullptr);
    EXPECT_EQ(pointer.Focused(), nullptr);
    EXPECT_FALSE(field->focused);
    feed.TypeText("x");
    Step();
    EXPECT_EQ(field->text, "Zoe ");

    // A press elsewhere, and the field's going out of sight, take the focus away too.
    feed.SetScript(InputScript().Tap(0.0, onField));
    RunFor(0.1);
    ASSERT_EQ(pointer.Focused(), field);
    feed.SetScript(InputScript().Tap(0.0, {200.0f, 20.0f}));
    RunFor(0.1);
    EXPECT_EQ(pointer.Focused(), nullptr);
    feed.SetScript(InputScript().Click(0.0, onField));
    RunFor(0.1);
    ASSERT_EQ(pointer.Focused(), field);
    object->SetActive(false);
    Step();
    EXPECT_EQ(pointer.Focused(), nullptr);
    EXPECT_FALSE(field->focused);
}

}  // namespace
}  // namespace lr::test
