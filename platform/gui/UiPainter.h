#pragma once
// Draws the user interface into a Dear ImGui draw list: every active Canvas's widgets (platform/gui/Widgets.h) by
// their UiRect layout. No OpenGL here; a backend turns the draw list into draw calls (platform/sdl/UiRenderer).
//
// What is drawn, per object of a canvas's tree, parents before children, earlier siblings first:
//   - Image: a rounded panel in its colour, or a named icon (UiIcons.h, docs/ui.md), cut by its fill (Horizontal
//     from the left, Radial clockwise from the top; a "ring" icon draws its arc);
//   - Text: rich-text spans, wrapped at words to the rectangle, centred vertically, aligned per line;
//   - InputField: its text (or the placeholder, paler) in the style of a Text on the same object, with a caret
//     while focused; such a Text is not drawn on its own;
//   - StageView: the picture its stage painter (SetStagePainter) made of the stage, over what was drawn before it;
//   - a Button that is not interactable dims everything of its own object and below.
//
// A layer costs what it covers: an opaque, square-cornered, whole panel is a flat fill (SetFlatFill), not textured
// and blended triangles, and whatever a later such panel hides behind it across the whole screen is not drawn.

#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gui/Widgets.h"

struct ImDrawList;
struct ImDrawCmd;
struct ImFont;

namespace lr {

class GameObject;

// The fonts text is drawn in: regular and bold, each baked at a small and a large size (pixels). Text is drawn from
// the nearer bake above its size.
struct UiFonts {
    static constexpr float kSmall = 26.0f;
    static constexpr float kLarge = 64.0f;
    ImFont* faces[2][2] = {};  // [bold][large]
};

class UiPainter {
public:
    UiPainter();

    // Draws every active canvas into `list`, for a screen of `size` pixels. `realSeconds` drives the caret's blink.
    // The fonts' large bold face must be ImGui's current font (icons that write text use it).
    void Paint(ImDrawList& list, const UiFonts& fonts, glm::ivec2 size, double realSeconds);

    // Draws a stage view's picture at `pixels` and returns the texture that holds it as ImGui takes textures (a GL
    // texture name for the OpenGL backend), bottom row first; null for none. It is called while the interface is
    // laid out, before any of it is drawn, and must leave the framebuffer and viewport bound as it found them.
    using StagePainter = std::function<void*(const StageView& view, glm::ivec2 pixels)>;
    void SetStagePainter(StagePainter painter) { stagePainter = std::move(painter); }

    // Fills a draw command's clip rectangle (whole pixels) with the opaque colour its callback data holds (an ImU32
    // in the pointer's value): the backend's cheapest way to paint a flat rectangle, such as a scissored clear.
    // Without one, flat panels are drawn as triangles like any other.
    using FlatFill = void (*)(const ImDrawList* list, const ImDrawCmd* command);
    void SetFlatFill(FlatFill fill) { flatFill = fill; }

private:
    void DrawObject(ImDrawList& list, const GameObject& object, glm::vec2 screen, float scale, float dim,
                    double realSeconds);
    // Walks the tree in drawing order as DrawObject does, numbering the objects with a rectangle, and keeps in
    // `coverFrom` the number of the last one whose panel hides the whole screen.
    void FindCover(const GameObject& object, glm::vec2 screen, float scale, float dim);
    // The keyboard's focus ring (platform/gui/UiFocus.h), over everything else.
    void DrawFocus(ImDrawList& list, glm::vec2 screen);
    void DrawImage(ImDrawList& list, const Image& image, const UiBox& box, float scale, float dim);
    void DrawText(ImDrawList& list, std::string_view text, bool rich, float fontSize, glm::vec3 color, float alpha,
                  TextAlign align, const UiBox& box, float scale, bool caret);
    ImFont* FontFor(float pixels, bool bold) const;

    const UiFonts* fonts = nullptr;
    StagePainter stagePainter;
    FlatFill flatFill = nullptr;
    int drawIndex = 0;  // the objects with a rectangle met so far this frame, in drawing order
    int coverFrom = 0;  // those numbered below it are hidden by an opaque panel over the whole screen
    std::vector<const Canvas*> canvases;
    float textGrow = 1.0f;  // the canvas being drawn's interfaceScale
    std::vector<TextSpan> spans;
    struct Run {
        const char* begin;
        const char* end;
        float size;
        float x;
        float width;
        unsigned color;
        bool bold;
        int line;
    };
    std::vector<Run> runs;
    std::vector<float> lineWidths;
    std::vector<float> lineHeights;
};

}  // namespace lr
