#pragma once
// Retained user-interface widgets: the state the game sets on labels, images and buttons. The UI renderer draws
// them; the game only reads and writes their fields.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace lr {

// A text label. Rich text understands <b>, <color=#RRGGBB> and <size=N> tags.
class Text final : public Component {
public:
    std::string text;
    bool richText = true;
    float fontSize = 32.0f;  // pixels at the reference resolution

    // Reuses the string's storage, so refreshing a label each frame does not allocate.
    void SetText(std::string_view value) { text.assign(value.data(), value.size()); }
};

// An image; `fillAmount` 0..1 draws a part of it (the revive countdown ring, the power-up time bars).
class Image final : public Component {
public:
    float fillAmount = 1.0f;
};

// A clickable control. A button that is not interactable ignores clicks and is drawn dimmed.
class Button final : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;

    // A click from the pointer (or a test). Returns whether it was taken.
    bool Click();
};

}  // namespace lr
