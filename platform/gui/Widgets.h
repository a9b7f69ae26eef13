#pragma once
// Retained user-interface widgets: the state the game sets on canvases, rectangles, labels, images, buttons and
// input fields. The UI renderer draws them and routes the pointer to them; the game only reads and writes their
// fields. Layout and hit-testing are plain arithmetic here, so headless runs and tests can click through the
// menus exactly as a player's tap would.
//
// Layout: a `Canvas` on a root object defines the reference resolution; it is scaled to fit the screen (uniformly,
// by the smaller of the two ratios' geometric blend, see Canvas::Scale) and its size in reference pixels is the
// screen size divided by that scale. Each widget object carries a `UiRect`: anchors as fractions of the parent
// rectangle (the canvas, or the nearest ancestor UiRect), a pivot, a position of the pivot from the anchor point
// and a size, all in reference pixels with y pointing down. Anchors that differ stretch the rectangle between them
// and `size` then adds to that span (negative to inset), as designers expect.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

// An axis-aligned rectangle in pixels, y down.
struct UiBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 Size() const { return max - min; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// How a canvas scales its reference size to the screen.
enum class CanvasScale : uint8_t {
    Blend,  // the geometric mean of the width and height ratios (see Canvas::Scale)
    Fit,    // the smaller ratio: the whole reference rectangle is always on screen, centred content never overlaps
};

// The root of a user-interface tree. Higher `order` draws on top and is picked first.
class Canvas final : public Component {
public:
    glm::vec2 referenceSize{1080.0f, 1920.0f};
    int order = 0;
    CanvasScale scaleMode = CanvasScale::Blend;
    // How much larger than laid out text and controls are drawn (a player's setting; 1 draws the layout as
    // authored). See UiRect::Resolve for what grows and how it stays inside its parent.
    float interfaceScale = 1.0f;

    Canvas() = default;
    // A clone has the fields, never the original's place in the list of active canvases.
    Canvas(const Canvas& other)
        : Component(other),
          referenceSize(other.referenceSize),
          order(other.order),
          scaleMode(other.scaleMode),
          interfaceScale(other.interfaceScale) {}
    ~Canvas() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Screen pixels per reference pixel for a screen of `screen` pixels. Blend: the geometric mean of the width
    // and height ratios, so a portrait layout keeps its proportions on a wider desktop window without shrinking
    // away. Fit: the smaller ratio, so a portrait screen laid out top to bottom still fits a landscape window.
    float Scale(glm::vec2 screen) const;
    // The canvas size in reference pixels on that screen.
    glm::vec2 Size(glm::vec2 screen) const { return screen / Scale(screen); }
};

class UiRect final : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};  // the pivot's offset from the anchor point, reference pixels
    glm::vec2 size{100.0f};    // reference pixels; added to the anchors' span when they stretch
    // Keeps clear of the screen's top inset (UiSafeArea): laid out as if its parent began below the inset. For the
    // rows along a screen's top edge; backdrops and whatever else should fill the screen leave it off.
    bool clearOfTop = false;

    // Shorthands for content and code that builds panels.
    void Stretch(float inset = 0.0f);  // fill the parent, `inset` pixels in from each edge
    void Place(glm::vec2 anchor, glm::vec2 pos, glm::vec2 sz) {
        anchorMin = anchorMax = anchor;
        pivot = anchor;
        position = pos;
        size = sz;
    }

    // The rectangle in reference pixels of the canvas above it, resolved through ancestor UiRects.
    //
    // With the canvas's interfaceScale s above 1, text and controls grow: an object with a Button, an InputField
    // or a Text (and no such ancestor below the canvas) grows by s around its pivot along each axis its anchors
    // do not stretch, and everything under it keeps its place and size within it, scaled by s. A grown rectangle
    // that lay inside its parent as laid out is cut back to it, so a layout that fits the screen still fits (and
    // the side a pivot holds stays put, so aligned text keeps its alignment).
    UiBox Resolve(glm::vec2 canvasSize) const;
    // The rectangle in screen pixels, or an empty box when no Canvas is above it.
    UiBox ScreenBox(glm::vec2 screen) const;
    // The canvas this rectangle belongs to (nearest ancestor with one), or null.
    const Canvas* OwnerCanvas() const;

private:
    // `grown`: this rectangle or one above it grew by `grow`.
    UiBox Resolve(glm::vec2 canvasSize, float grow, bool& grown) const;
};

// The screen's safe area: what covers the top of the screen over the user interface for now (a strip drawn over
// it, as a phone's notch or a system bar would), as a rectangle of some canvas. Rectangles that keep clear of the
// top (UiRect::clearOfTop) lay out below its bottom edge while it is shown, and go back when it is hidden or
// cleared; everything else still fills the screen. One for each engine.
struct UiSafeArea {
    Ref<UiRect> topCover;

    static UiSafeArea& Of(Engine& engine);
    // The inset in reference pixels of a canvas of `canvasSize`: how far the cover reaches down that screen, or 0.
    float TopInset(glm::vec2 canvasSize) const;
};

enum class TextAlign : uint8_t { Left, Center, Right };

// A run of text with one style, the unit the renderer draws.
struct TextSpan {
    std::string_view text;  // points into the label's text
    float size = 32.0f;     // reference pixels
    glm::vec3 color{1.0f};
    bool bold = false;
};

// Splits rich text into spans. Understood tags: <b>…</b>, <color=#RRGGBB>…</color>, <size=N>…</size>, nested.
// Anything else in angle brackets is shown as written, so a player name with a '<' in it reads as typed.
// Reuses `out`'s storage.
void ParseRichText(std::string_view text, float baseSize, glm::vec3 baseColor, std::vector<TextSpan>& out);

// A text label. Rich text understands <b>, <color=#RRGGBB> and <size=N> tags.
class Text final : public Component {
public:
    std::string text;
    bool richText = true;
    float fontSize = 32.0f;  // pixels at the reference resolution
    glm::vec3 color{1.0f};
    TextAlign align = TextAlign::Center;

    // Reuses the string's storage, so refreshing a label each frame does not allocate.
    void SetText(std::string_view value) { text.assign(value.data(), value.size()); }
};

enum class FillMethod : uint8_t { Horizontal, Radial };

// A flat image: a rounded panel, a named icon the renderer draws in code, or both. `fillAmount` 0..1 draws a part
// of it: from the left for Horizontal (the power-up time bars), clockwise from the top for Radial (the revive
// countdown ring).
class Image final : public Component {
public:
    glm::vec4 color{1.0f};      // RGBA, 0..1
    std::string icon;           // empty: a plain panel; otherwise a shape name the renderer knows (docs/ui.md)
    float cornerRadius = 0.0f;  // reference pixels
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    bool blocksClicks = false;  // a backdrop: clicks on it do not reach buttons drawn under it
};

// A clickable control. A button that is not interactable ignores clicks and is drawn dimmed.
class Button final : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;
    int clicks = 0;  // clicks taken, for tests

    // A click from the pointer (or a test). Returns whether it was taken.
    bool Click();
};

// A one-line text field. The renderer shows it with a caret while focused and feeds typed text through
// SetTextFromUser; on a phone focusing it brings up the on-screen keyboard.
class InputField final : public Component {
public:
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit; counted in characters, not bytes
    bool focused = false;
    std::function<void(const std::string&)> onValueChanged;

    // Replaces the text as the player typed it (cut to the limit) and raises the change event if it changed.
    void SetTextFromUser(std::string_view value);
};

// A window of the interface onto a stage of the 3D scene: what a camera standing at `eye` sees (looking along the
// eye's +z), drawn into this object's rectangle in the interface's drawing order, over what the canvas drew before
// it and under what comes after, on a clear background. It shows the objects on the layers of `layerMask` within
// `farClip` of the eye, without the sky, the land or the bend of the world. A scene's main camera leaves those
// layers out (Camera::cullingMask), so what stands on a stage is seen only through its views: a figure behind a
// menu, say. A renderer without one (headless runs) draws nothing for it.
class StageView final : public Component {
public:
    Ref<GameObject> eye;        // where the view's camera stands and how it is turned
    float fieldOfView = 30.0f;  // vertical, degrees
    float nearClip = 0.1f;      // world units
    float farClip = 20.0f;      // world units
    uint32_t layerMask = 0;     // bit n: objects on layer n are shown
};

// The topmost interactable button under `point` (screen pixels) on a screen of `screen` pixels: canvases by
// order, then later siblings over earlier ones. Null when the point hits no button, or hits a blocking image
// above every button there (an open panel's backdrop stops clicks reaching the menu under it).
Button* PickButton(glm::vec2 point, glm::vec2 screen);
// The same walk for input fields, used to move the focus on a tap.
InputField* PickInputField(glm::vec2 point, glm::vec2 screen);

// Every active canvas in drawing order (lowest order first), for the renderer. Reuses `out`'s storage.
void ActiveCanvases(std::vector<const Canvas*>& out);

}  // namespace lr
