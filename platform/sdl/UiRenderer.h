#pragma once
// The user interface on OpenGL: Dear ImGui's context with its SDL2 and OpenGL 3 (ES 3) backends, the glyph atlas's
// texture, and the GL state they draw with. The widgets themselves are drawn into ImGui's draw list by UiPainter
// (platform/gui); this draws that list. Text is DejaVu Sans, regular and bold.

#include <string>

#include <glm/glm.hpp>

#include "platform/gui/UiPainter.h"

struct SDL_Window;
struct ImGuiContext;

namespace lr {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs the window and its current GL context; `glslVersion` is the shaders' first line for that context.
    bool Init(SDL_Window* window, void* glContext, const char* glslVersion, std::string& error);

    // Draws every active canvas into the framebuffer bound now, `size` pixels. `realSeconds` drives the caret's
    // blink. Returns the draw calls made. The same as Paint, then Submit.
    int Draw(glm::ivec2 size, double realSeconds);
    // Lays out every active canvas for a screen of `size` pixels into draw lists, and draws the stage views it
    // meets into their own pictures (so they are drawn before the frame's screen is begun).
    void Paint(glm::ivec2 size, double realSeconds);
    // Draws the lists the last Paint made into the framebuffer bound now. Returns the draw calls made.
    int Submit();

    // The painter of stage views (UiPainter::SetStagePainter).
    void SetStagePainter(UiPainter::StagePainter stagePainter) { painter.SetStagePainter(std::move(stagePainter)); }

    // Where a font lives on this machine: the first of the usual Debian paths that exists, or "".
    static std::string FindFont(bool bold);

private:
    ImGuiContext* context = nullptr;
    bool sdlBackend = false;
    bool glBackend = false;
    UiFonts fonts;
    UiPainter painter;
};

}  // namespace lr
