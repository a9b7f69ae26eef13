// Buttons clicked from the input service, as the window, replays and tests all click them.
#include "platform/gui/UiPointer.h"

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

}  // namespace
}  // namespace lr::test
