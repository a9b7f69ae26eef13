#include "platform/sdl/SdlEvents.h"

#include <optional>
#include <string>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/gui/UiPointer.h"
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

}  // namespace

SdlEvents::SdlEvents(GlWindow& glWindow, Engine& gameEngine, InputFeed& feed, UiPointer& uiPointer)
    : window(glWindow), engine(gameEngine), input(feed), pointer(uiPointer) {
    SDL_StopTextInput();  // SDL starts with text input on; it comes on with a focused field
}

SdlEvents::~SdlEvents() { SDL_StopTextInput(); }

bool SdlEvents::Poll() {
    // The focus moved in the last frame (a tap on a field, Return, its panel closing): the keyboard follows it.
    FollowFocus();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    if (engine.QuitRequested()) quit = true;
    return !quit;
}

void SdlEvents::FollowFocus() {
    const bool editing = pointer.Focused() != nullptr;
    if (!editing) composing = false;
    if (editing && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();  // on a phone this brings up the on-screen keyboard
    } else if (!editing && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

glm::vec2 SdlEvents::ToPixels(int x, int y) const {
    const glm::vec2 points(glm::max(window.WindowSize(), glm::ivec2(1)));
    const glm::vec2 pixels(window.DrawableSize());
    return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * (pixels / points);
}

glm::vec2 SdlEvents::FeedPoint(glm::vec2 pixels) const {
    return {pixels.x, static_cast<float>(window.DrawableSize().y) - pixels.y};
}

void SdlEvents::TypeKey(int sym, unsigned modifiers) {
    const bool control = (modifiers & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (sym == SDLK_BACKSPACE) {
        input.EraseText();
    } else if ((control && sym == SDLK_v) || ((modifiers & KMOD_SHIFT) != 0 && sym == SDLK_INSERT)) {
        if (char* clipboard = SDL_GetClipboardText()) {
            input.TypeText(clipboard);
            SDL_free(clipboard);
        }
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
            const std::optional<Key> key = KeyOf(sym);
            if (pointer.Focused()) {
                // Editing: Backspace and pastes edit the field; Return and Escape end it through the game's keys.
                // While an input method composes, its keys are its own (Backspace takes back a composed letter).
                if (composing) break;
                TypeKey(sym, event.key.keysym.mod);
                if (key && (*key == Key::Return || *key == Key::Escape) && !event.key.repeat) input.KeyDown(*key);
                break;
            }
            if (key && !event.key.repeat) input.KeyDown(*key);
            break;
        }
        case SDL_KEYUP:
            // Ups always go through: a key held when a field took the focus must not stay down in the game.
            if (std::optional<Key> key = KeyOf(event.key.keysym.sym)) input.KeyUp(*key);
            break;
        case SDL_TEXTINPUT:
            composing = false;
            if (pointer.Focused()) input.TypeText(event.text.text);
            break;
        case SDL_TEXTEDITING:
            // An input method's composition: only what it commits is typed.
            composing = event.edit.text[0] != '\0';
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                const glm::vec2 at = ToPixels(event.button.x, event.button.y);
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
