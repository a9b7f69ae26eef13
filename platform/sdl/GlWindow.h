#pragma once
// An SDL2 window with an OpenGL ES 3.0 context (desktop OpenGL 3.3 core when ES is not offered), or the same
// context with no display at all through SDL's offscreen video driver (an EGL pbuffer), for headless rendering.
//
// The window is resizable and high-DPI aware: the renderer's viewport is the drawable size in pixels, which can be
// larger than the window size in points. Creating one initialises SDL's video subsystem; destroying it shuts it
// down again.

#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace lr {

struct GlWindowConfig {
    glm::ivec2 size{540, 960};  // window size in points (offscreen: pixels); phone-shaped portrait by default
    bool offscreen = false;     // no display: SDL's offscreen driver, nothing is shown
    bool fullscreen = false;    // desktop fullscreen at start
    bool vsync = true;
    const char* title = "Lane Runner";
};

class GlWindow {
public:
    // Null with `error` saying what is missing (no display, no GL ES 3 / GL 3.3 driver).
    static std::unique_ptr<GlWindow> Create(const GlWindowConfig& config, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* Sdl() const { return window; }
    void* Context() const { return context; }
    // True for an OpenGL ES context, false for the desktop core-profile fallback.
    bool IsEs() const { return es; }
    // The first line of every shader for this context: "#version 300 es" or "#version 330 core".
    const char* GlslVersion() const { return es ? "#version 300 es" : "#version 330 core"; }
    bool Offscreen() const { return offscreen; }

    // Pixels of the default framebuffer (with high DPI, more than the window's size in points).
    glm::ivec2 DrawableSize() const;
    // The window's size in points, the unit of SDL's mouse coordinates.
    glm::ivec2 WindowSize() const;
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen); }
    void Swap();
    // "OpenGL ES 3.0 Mesa 22.3.6 (llvmpipe ...)" and the like, for the log; a window adds its vsync.
    std::string Description() const;

private:
    GlWindow() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool es = true;
    bool offscreen = false;
    bool fullscreen = false;
};

}  // namespace lr
