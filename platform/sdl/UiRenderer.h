#pragma once
// Draws the user interface: every active Canvas's widgets (platform/Widgets.h) by their UiRect layout, through
// Dear ImGui's draw lists and its SDL2 and OpenGL 3 (ES 3) backends. Text is DejaVu Sans, regular and bold.
//
// What is drawn, per object of a canvas's tree, parents before children, earlier siblings first:
//   - Image: a rounded panel in its colour, or a named icon (docs/ui.md), cut by its fill (Horizontal from the
//     left, Radial clockwise from the top; a "ring" icon draws its arc);
//   - Text: rich-text spans, wrapped at words to the rectangle, centred vertically, aligned per line;
//   - InputField: its text (or the placeholder, paler) in the style of a Text on the same object, with a caret
//     while focused; such a Text is not drawn on its own;
//   - StageView: the picture its painter (SetStagePainter) made of the stage, over what was drawn before it;
//   - a Button that is not interactable dims everything of its own object and below.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gui/Widgets.h"

struct SDL_Window;
struct ImFont;
struct ImDrawList;
struct ImGuiContext;

namespace lr {

class GameObject;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs the window and its current GL context; `glslVersion` is the shaders' first line for that context.
    bool Init(SDL_Window* window, void* glContext, const char* glslVersion, std::string& error);

    // Draws every active canvas into the framebuffer bound now, `size` pixels. `realSeconds` drives the caret's
    // blink. Returns the draw calls made.
    int Draw(glm::ivec2 size, double realSeconds);

    // Draws a stage view's picture at `pixels` and returns the GL texture that holds it, bottom row first (0: none).
    // It is called while the interface is laid out, before any of it is drawn; it must leave the framebuffer and
    // viewport bound as it found them.
    using StagePainter = std::function<unsigned(const StageView& view, glm::ivec2 pixels)>;
    void SetStagePainter(StagePainter painter) { stagePainter = std::move(painter); }

    // Where a font lives on this machine: the first of the usual Debian paths that exists, or "".
    static std::string FindFont(bool bold);

private:
    void DrawObject(ImDrawList& list, const GameObject& object, glm::vec2 screen, float scale, float dim,
                    double realSeconds);
    // The keyboard's focus ring (platform/gui/UiFocus.h), over everything else.
    void DrawFocus(ImDrawList& list, glm::vec2 screen);
    void DrawImage(ImDrawList& list, const Image& image, const UiBox& box, float scale, float dim);
    void DrawText(ImDrawList& list, std::string_view text, bool rich, float fontSize, glm::vec3 color, float alpha,
                  TextAlign align, const UiBox& box, float scale, bool caret);
    ImFont* FontFor(float pixels, bool bold) const;

    ImGuiContext* context = nullptr;
    bool sdlBackend = false;
    bool glBackend = false;
    ImFont* fonts[2][2] = {};  // [bold][large]
    StagePainter stagePainter;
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
