// The window's events reaching the game: SDL events pushed as the system would send them, polled by SdlEvents, and
// seen through the input service, the widgets and the component hooks. SDL's offscreen driver stands in for the
// display, so this runs without one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/core/Input.h"
#include "platform/gui/Widgets.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/SdlEvents.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// The window is made at this size and the canvases take it as their reference size, so one canvas
// unit matches one window unit in these tests.
constexpr glm::ivec2 kSize{400, 800};

// A function, because the base class takes its config in the constructor's initializer list,
// before the fixture has members of its own to fill in.
HeadlessConfig WithServices() {
    HeadlessConfig config;
    config.services = true;
    return config;
}

// Joins a real offscreen window to the fixture's engine and input. A test builds an SDL event with
// one of the static helpers, hands it to Send, and then reads the input service, a widget or the
// hook log for the frame that has just run.
class SdlEventsTest : public GameFixture {
protected:
    SdlEventsTest() : GameFixture(WithServices()) {}

    // The window has to come first, since SdlEvents is built on a reference to it. A failed
    // creation returns from here before anything dereferences the null window.
    void SetUp() override {
        std::string error;
        GlWindowConfig config;
        config.size = kSize;
        config.offscreen = true;
        window = GlWindow::Create(config, error);
        ASSERT_TRUE(window) << error;
        events = std::make_unique<SdlEvents>(*window, engine(), *driver.input());
        // Given in drawable pixels, the unit the mouse and touch positions are expected in, and
        // not in window units.
        driver.uiPointer()->SetScreenSize(glm::vec2(window->DrawableSize()));
        // The recorder writes its hook calls to the fixture's log with the label in front, so a
        // lost focus reads "r:blur".
        recorder = engine().CreateObject("Recorder")->AddComponent<HookRecorder>();
        recorder->log = &log;
        recorder->label = "r";
        // Drops whatever was queued during the setup, so that the first Poll of a test meets only
        // the events the test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // SdlEvents refers to the window and so goes first. GoogleTest also calls this after a failed
    // SetUp, where resetting an empty pointer does nothing.
    void TearDown() override {
        events.reset();
        window.reset();
    }

    // Pushes `event` through SDL's queue, polls, and runs one frame; returns what Poll said.
    bool Send(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        // SDL returns 1 only for an event that was queued; 0 means an event filter dropped it and
        // a negative value is an error, so both fail here.
        EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        // Polling comes before the step so that the frame sees the event. One-frame answers such
        // as GetKeyDown can then be read until the next Step.
        const bool running = events->Poll();
        Step();
        return running;
    }
    // Inside the fixture this name hides the enum, which is why the tests write lr::Key in full.
    // Only the keycode is set; the scancode and modifiers stay zero.
    static SDL_Event Key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    // Takes window units with y pointing down, as SDL reports them. Motion and button events keep
    // their position in different members of the union, so the type decides which is filled.
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Positions are fractions of the window from 0 to 1, with y pointing down. The finger id is
    // fixed so that a finger-up belongs to the finger-down before it.
    static SDL_Event Finger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 3;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    }

    std::unique_ptr<GlWindow> window;
    std::unique_ptr<SdlEvents> events;
    HookRecorder* recorder = nullptr;
};

TEST_F(SdlEventsTest, KeysReachTheInputServiceAsTheGameNamesThem) {
    struct Case {
        SDL_Keycode sym;
        lr::Key key;
    };
    // Two SDL keys lead to Return and two to Escape, so each case must release its key before the
    // next begins; otherwise the second press would find the key already held.
    const Case cases[] = {
        {SDLK_LEFT, lr::Key::Left},
        {SDLK_RIGHT, lr::Key::Right},
        {SDLK_UP, lr::Key::Up},
        {SDLK_DOWN, lr::Key::Down},
        {SDLK_a, lr::Key::A},
        {SDLK_d, lr::Key::D},
        {SDLK_w, lr::Key::W},
        {SDLK_s, lr::Key::S},
        {SDLK_SPACE, lr::Key::Space},
        {SDLK_RETURN, lr::Key::Return},
        {SDLK_KP_ENTER, lr::Key::Return},
        {SDLK_ESCAPE, lr::Key::Escape},
        {SDLK_AC_BACK, lr::Key::Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        Send(Key(SDL_KEYDOWN, c.sym));
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        // A frame without new events: the key is still held, but its press is no longer new.
        Step();
        EXPECT_TRUE(Input::GetKey(c.key));
        EXPECT_FALSE(Input::GetKeyDown(c.key));
        Send(Key(SDL_KEYUP, c.sym));
        EXPECT_TRUE(Input::GetKeyUp(c.key));
        EXPECT_FALSE(Input::GetKey(c.key));
    }
}

TEST_F(SdlEventsTest, EveryKeyOfTheKeyboardHasItsName) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
    const Case cases[] = {{SDLK_j, "J"},
                          {SDLK_z, "Z"},
                          {SDLK_0, "0"},
                          {SDLK_9, "9"},
                          {SDLK_KP_4, "Keypad4"},
                          {SDLK_KP_0, "Keypad0"},
                          {SDLK_F1, "F1"},
                          {SDLK_F12, "F12"},
                          {SDLK_LSHIFT, "LeftShift"},
                          {SDLK_TAB, "Tab"},
                          {SDLK_BACKSPACE, "Backspace"},
                          {SDLK_SEMICOLON, "Semicolon"},
                          {SDLK_PAGEDOWN, "PageDown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name lookup and the SDL mapping have to agree on the same key. The assertion guards
        // the dereferences below and ends the test at the first unknown name.
        const std::optional<lr::Key> key = KeyFromName(c.name);
        ASSERT_TRUE(key);
        Send(Key(SDL_KEYDOWN, c.sym));
        EXPECT_TRUE(Input::GetKeyDown(*key));
        Send(Key(SDL_KEYUP, c.sym));
        EXPECT_TRUE(Input::GetKeyUp(*key));
    }
}

// A pad of SDL's own virtual driver, plugged in and out while the game runs: SDL's game-controller layer names its
// buttons, and they reach the input service with the pad's slot; its stick's y comes out pointing up.
TEST_F(SdlEventsTest, AGamepadPluggedInMidGameIsHeardAndGoesAwayWhenPulledOut) {
    // The offscreen window never has the keyboard's focus, and SDL keeps a pad's events from a game in the
    // background; this test plays in the foreground.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The hint holds for the whole process. A destructor puts it back even when an ASSERT returns
    // from the test early.
    struct Restore {
        ~Restore() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0"); }
    } restore;
    // The type makes SDL treat the device as a game controller, and the full axis and button
    // counts let the SDL_CONTROLLER constants serve as raw indices in the calls below.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    // The virtual setters only store a state; SDL_JoystickUpdate turns it into events, Poll takes
    // them and Step runs the frame that sees them.
    auto pump = [&] {
        SDL_JoystickUpdate();
        events->Poll();
        Step();
    };
    pump();
    pump();
    ASSERT_TRUE(Input::PadConnected(0));
    EXPECT_EQ(Input::PadName(0), "Test Pad");

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    pump();
    EXPECT_TRUE(Input::GetPadButtonDown(0, PadButton::A));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    pump();
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A));
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::DpadLeft));
    // SDL's minimum, -32768, is the stick pushed fully up; with the sign turned it should read
    // about 1.0. The same push must also count as a press of StickUp.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN);  // pushed away
    pump();
    EXPECT_NEAR(Input::GetPadAxis(0, PadAxis::LeftY), 1.0f, 1e-3f);
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::StickUp));

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    bool left = false;
    bool letGo = false;
    // Allows up to three frames for the removal to arrive. Both signals last a single frame, so
    // the release is accumulated in case it comes in an earlier frame than the departure.
    for (int frame = 0; frame < 3 && !left; ++frame) {
        pump();
        left = Input::PadLeftThisFrame();
        letGo = letGo || Input::GetPadButtonUp(PadButton::DpadLeft);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(letGo) << "a button held as the pad went away lets go";
    EXPECT_FALSE(Input::PadConnected(0));
}

TEST_F(SdlEventsTest, MouseAndTouchArriveInPixelsWithYUp) {
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    EXPECT_TRUE(Input::GetMouseButtonDown());
    const glm::vec2 scale = glm::vec2(window->DrawableSize()) / glm::vec2(window->WindowSize());
    // With a 400 by 800 drawable and a scale of 1, the press at (100, 200) from the top becomes
    // (100, 600) from the bottom.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(100.0f * scale.x, window->DrawableSize().y - 200.0f * scale.y));
    Send(Mouse(SDL_MOUSEMOTION, 300, 200));
    EXPECT_FLOAT_EQ(Input::MousePosition().x, 300.0f * scale.x);
    Send(Mouse(SDL_MOUSEBUTTONUP, 300, 200));
    EXPECT_TRUE(Input::GetMouseButtonUp());

    Send(Finger(SDL_FINGERDOWN, 0.25f, 0.75f));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The finger is 0.75 of the way down, hence 0.25 of the way up: (100, 200) on a 400 by 800
    // drawable.
    EXPECT_EQ(Input::GetTouch(0).position,
              glm::vec2(0.25f * window->DrawableSize().x, 0.25f * window->DrawableSize().y));
    Send(Finger(SDL_FINGERUP, 0.25f, 0.75f));
    // A lifted finger is still listed in the frame it ends, so the game can see the Ended phase.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlEventsTest, FocusAndBackgroundReachTheComponentHooksAndHeldKeysLetGo) {
    Step();
    Send(Key(SDL_KEYDOWN, SDLK_LEFT));
    // Forgets the hooks of the frames so far, leaving only what the window events cause.
    log.clear();
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(Input::GetKey(lr::Key::Left)) << "a key held when the window lost focus stays down";
    Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Send(Window(SDL_WINDOWEVENT_MINIMIZED));
    Send(Window(SDL_WINDOWEVENT_RESTORED));
    // A browser tab sent to the background and back hides and shows the window.
    Send(Window(SDL_WINDOWEVENT_HIDDEN));
    // Hiding a window that is already hidden must not pause again: the nine events sent from the
    // focus loss on give eight hooks.
    Send(Window(SDL_WINDOWEVENT_HIDDEN));
    Send(Window(SDL_WINDOWEVENT_SHOWN));
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    Send(background);
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    Send(foreground);
    const std::vector<std::string> expected = {"r:blur",  "r:focus",  "r:pause", "r:resume",
                                               "r:pause", "r:resume", "r:pause", "r:resume"};
    std::vector<std::string> hooks;
    // Each Send also runs a frame, so the per-frame hooks are left out before the order is
    // compared.
    for (const std::string& entry : log) {
        if (entry != "r:frame" && entry != "r:late" && entry != "r:physics") hooks.push_back(entry);
    }
    EXPECT_EQ(hooks, expected);
}

TEST_F(SdlEventsTest, AClickOnAButtonClicksItAndClosingTheWindowQuits) {
    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>()->referenceSize = glm::vec2(kSize);
    GameObject* buttonObject = engine().CreateObject("Button", canvas);
    buttonObject->AddComponent<UiRect>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 100.0f});
    int clicks = 0;
    buttonObject->AddComponent<Button>()->onClick = [&clicks] { ++clicks; };
    Step();
    // SDL's mouse events are in window units, so the middle comes from WindowSize and not from the
    // drawable size: (200, 400) for a 400 by 800 window.
    const glm::ivec2 middle = window->WindowSize() / 2;
    Send(Mouse(SDL_MOUSEBUTTONDOWN, middle.x, middle.y));
    Send(Mouse(SDL_MOUSEBUTTONUP, middle.x, middle.y));
    EXPECT_EQ(clicks, 1);
    // Pressed on the button, let go elsewhere: no click, as with any button.
    Send(Mouse(SDL_MOUSEBUTTONDOWN, middle.x, middle.y));
    Send(Mouse(SDL_MOUSEBUTTONUP, 5, 5));
    EXPECT_EQ(clicks, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Send passes on Poll's answer, and false is how the quit request shows.
    EXPECT_FALSE(Send(quit));
}

// A click on a text field turns SDL's text input on; what it commits, pastes and Backspace edit the field; keys do
// not reach the game while it is edited, but Return ends the editing; an input method's composition waits.
TEST_F(SdlEventsTest, TypingGoesIntoTheFocusedFieldAndNotToTheGame) {
    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>()->referenceSize = glm::vec2(kSize);
    GameObject* fieldObject = engine().CreateObject("Field", canvas);
    fieldObject->AddComponent<UiRect>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 100.0f});
    auto* field = fieldObject->AddComponent<InputField>();
    Step();
    const glm::ivec2 middle = window->WindowSize() / 2;
    Send(Mouse(SDL_MOUSEBUTTONDOWN, middle.x, middle.y));
    Send(Mouse(SDL_MOUSEBUTTONUP, middle.x, middle.y));
    ASSERT_TRUE(field->focused);
    // The field gains focus in the step that follows Send's own poll, so another Poll is needed
    // before SDL's text input is on.
    events->Poll();
    EXPECT_TRUE(SDL_IsTextInputActive());

    auto text = [](const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, typed, sizeof e.text.text);
        return e;
    };
    // Composition text that is not committed yet; it must leave the field's own text alone.
    SDL_Event composing{};
    composing.type = SDL_TEXTEDITING;
    SDL_strlcpy(composing.edit.text, "ni", sizeof composing.edit.text);
    // A typed letter comes as a key press and as a text event. The field takes the text, and the
    // press must stay hidden from the game.
    Send(Key(SDL_KEYDOWN, SDLK_a));
    Send(text("a"));
    EXPECT_FALSE(Input::GetKey(lr::Key::A)) << "a key typed into a field reaches the game";
    Send(Key(SDL_KEYUP, SDLK_a));
    Send(composing);
    EXPECT_EQ(field->text, "a");
    Send(Key(SDL_KEYDOWN, SDLK_BACKSPACE));  // the input method's own: it takes back a composed letter
    EXPECT_EQ(field->text, "a");
    Send(text("日本"));
    EXPECT_EQ(field->text, "a日本");
    // The commit has ended the composition, so Backspace edits the field again. It removes one
    // whole character, which is three bytes in UTF-8, not one byte.
    Send(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
    EXPECT_EQ(field->text, "a日");
    // The paste is checked only if SDL accepts the clipboard text. The line break in it should
    // arrive as a space, as the field holds a single line.
    if (SDL_SetClipboardText("Ada\nL") == 0) {
        SDL_Event paste = Key(SDL_KEYDOWN, SDLK_v);
        paste.key.keysym.mod = KMOD_LCTRL;
        Send(paste);
        EXPECT_EQ(field->text, "a日Ada L");
    }
    Send(Key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_FALSE(field->focused);
    Send(Key(SDL_KEYUP, SDLK_RETURN));
    // As with turning it on, the focus changed after Send's poll, so the next Poll is the one that
    // turns text input off.
    events->Poll();
    EXPECT_FALSE(SDL_IsTextInputActive());
    Send(Key(SDL_KEYDOWN, SDLK_a));
    EXPECT_TRUE(Input::GetKey(lr::Key::A));  // the game has its keys back
}

}  // namespace
}  // namespace lr::test
