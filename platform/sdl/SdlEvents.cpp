#include "platform/sdl/SdlEvents.h"

#include <optional>
#include <string>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/sdl/GlWindow.h"

namespace lr {
namespace {

std::optional<Key> KeyOf(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_a: return Key::A;
        case SDLK_d: return Key::D;
        case SDLK_w: return Key::W;
        case SDLK_s: return Key::S;
        case SDLK_p: return Key::P;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;  // Android's back button
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_F11: return Key::F11;
        default: return std::nullopt;
    }
}

// Drops the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;
    }
}

}  // namespace

SdlEvents::SdlEvents(GlWindow& glWindow, Engine& gameEngine, InputFeed& feed)
    : window(glWindow), engine(gameEngine), input(feed) {
    SDL_StopTextInput();  // SDL starts with text input on; it comes on with a focused field
}

SdlEvents::~SdlEvents() { SDL_StopTextInput(); }

bool SdlEvents::Poll() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    if (engine.QuitRequested()) quit = true;
    // A field that went away (its panel closed) takes the keyboard with it.
    if (!focusedField && SDL_IsTextInputActive()) SDL_StopTextInput();
    return !quit;
}

glm::vec2 SdlEvents::ToPixels(int x, int y) const {
    const glm::vec2 points(glm::max(window.WindowSize(), glm::ivec2(1)));
    const glm::vec2 pixels(window.DrawableSize());
    return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * (pixels / points);
}

glm::vec2 SdlEvents::FeedPoint(glm::vec2 pixels) const {
    return {pixels.x, static_cast<float>(window.DrawableSize().y) - pixels.y};
}

void SdlEvents::Focus(InputField* field) {
    InputField* old = focusedField.Get();
    if (old == field) return;
    if (old) old->focused = false;
    focusedField = field;
    if (field) {
        field->focused = true;
        SDL_StartTextInput();  // on a phone this brings up the on-screen keyboard
    } else {
        SDL_StopTextInput();
    }
}

void SdlEvents::PointerDown(glm::vec2 pixels) {
    // Buttons are clicked from the input service (UiPointer); the text fields' focus needs SDL's text input.
    Focus(PickInputField(pixels, glm::vec2(window.DrawableSize())));
}

void SdlEvents::TypeKey(int sym) {
    InputField* field = focusedField.Get();
    if (!field) return;
    if (sym == SDLK_BACKSPACE) {
        std::string text = field->text;
        EraseLastCharacter(text);
        field->SetTextFromUser(text);
    } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        Focus(nullptr);
    }
}

void SdlEvents::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_KEYDOWN: {
            const SDL_Keycode sym = event.key.keysym.sym;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (!event.key.repeat && (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))) {
                window.ToggleFullscreen();
                break;
            }
            if (focusedField) {
                TypeKey(sym);
                break;
            }
            if (std::optional<Key> key = KeyOf(sym); key && !event.key.repeat) input.KeyDown(*key);
            break;
        }
        case SDL_KEYUP:
            // Ups always go through: a key held when a field took the focus must not stay down in the game.
            if (std::optional<Key> key = KeyOf(event.key.keysym.sym)) input.KeyUp(*key);
            break;
        case SDL_TEXTINPUT:
            if (InputField* field = focusedField.Get()) field->SetTextFromUser(field->text + event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                const glm::vec2 at = ToPixels(event.button.x, event.button.y);
                PointerDown(at);
                input.MouseDown(FeedPoint(at));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                const glm::vec2 at = ToPixels(event.button.x, event.button.y);
                input.MouseUp(FeedPoint(at));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            input.MouseMove(FeedPoint(ToPixels(event.motion.x, event.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const glm::vec2 size(window.DrawableSize());
            const glm::vec2 at(event.tfinger.x * size.x, event.tfinger.y * size.y);
            const int finger = static_cast<int>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                PointerDown(at);
                input.TouchDown(finger, FeedPoint(at));
            } else if (event.type == SDL_FINGERMOTION) {
                input.TouchMove(finger, FeedPoint(at));
            } else {
                input.TouchUp(finger, FeedPoint(at));
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.ReleaseAll();
                    engine.SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:  // also a browser tab sent to the background
                    if (!paused) engine.SetPaused(paused = true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (paused) engine.SetPaused(paused = false);
                    break;
                default: break;
            }
            break;
        // A phone sends these when the app goes to the background and comes back.
        case SDL_APP_WILLENTERBACKGROUND:
            if (!paused) engine.SetPaused(paused = true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (paused) engine.SetPaused(paused = false);
            break;
        default: break;
    }
}

}  // namespace lr
