#pragma once
// The rendering service of the engine frame: in its Render step it draws the scene (SceneRenderer) from the view its
// view source gives and the user interface (UiRenderer) into the window, or into a framebuffer of its own when there
// is no display, and keeps RenderStats. A scene below full resolution (the quality preset's resolutionScale) is
// drawn into a smaller framebuffer and stretched; the interface is always drawn at full resolution on top.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/gui/Widgets.h"
#include "platform/render/RenderStats.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/UiRenderer.h"

namespace lr {

class GlWindow;

class RenderService final : public EngineService {
public:
    // Draws into `window` (swapping it after each frame), or, when the window is offscreen, into a framebuffer of
    // `offscreenSize` pixels that screenshots read back.
    RenderService(GlWindow& window, glm::ivec2 offscreenSize);
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    // Makes the interface's fonts and glyphs and readies the scene renderer (which links its programs and uploads
    // the registered meshes behind the first frame). Needs the engine it will draw (the quality in force is the
    // engine's).
    bool Init(std::string& error);

    // Where each frame's view comes from: called once a frame drawn, at the moment of drawing (after every hook of
    // the frame has moved the camera). Without one the scene is not drawn, only the interface.
    using ViewSource = std::function<RenderView()>;
    void SetViewSource(ViewSource source) { viewSource = std::move(source); }

    // The engine's render step: one frame, unless drawing is paused (SetDrawing(false)).
    void Render() override;
    // Draws one frame now, outside the engine's frame (a screenshot at a chosen moment).
    void DrawFrame();
    void SetDrawing(bool on) { drawing = on; }
    // Waits until the GPU (or Mesa's software rasteriser) has finished every frame recorded so far, so a timing
    // covers the drawing itself and not only its recording.
    void Finish() const;

    // Pixels of what is drawn into: the window's drawable size, or the offscreen size.
    glm::ivec2 ScreenSize() const;
    // The figures of the frames drawn since Init (zeros before the first).
    const RenderStats& Stats() const { return stats; }
    // Why the game cannot be drawn (the scene's programs did not link on this driver); empty while it can. The
    // programs are linked behind the first frame, so this is known from the second frame on, and the game then
    // stops with this message rather than run on without its world.
    const std::string& Failure() const { return scene.Failure(); }

    // The last frame's pixels, RGBA, top row first. Offscreen only (the window's back buffer is gone after the
    // swap); false otherwise.
    bool ReadPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const;
    // Writes the last frame as a PNG; false with `error` naming the file on failure.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;

private:
    // The size the 3D scene is drawn at on a screen of `screen` pixels, at the quality in force.
    static glm::ivec2 SceneSize(glm::ivec2 screen);
    // Links the program that stretches a small scene over the screen, the first time a scene is drawn small: the
    // richest quality never needs it, and a linked program holds driver memory.
    bool EnsureStretch(std::string& error);
    // Draws a stage view into a framebuffer of its own (kept while the view lives) and returns its texture.
    unsigned PaintStage(const StageView& view, glm::ivec2 pixels);
    GlWindow& window;
    glm::ivec2 offscreenSize;
    bool drawing = true;
    ViewSource viewSource;
    SceneRenderer scene;
    UiRenderer ui;
    RenderStats stats;
    GlFramebuffer target;         // offscreen only
    GlFramebuffer lowResScene;    // when the scene is drawn below full resolution
    unsigned stretchProgram = 0;  // draws lowResScene's picture over the whole screen
    unsigned stretchVao = 0;
    bool stretchFailed = false;  // logged once; the scene is then drawn at full size
    void* inFlight = nullptr;    // offscreen: the fence of the last frame drawn (a GLsync)
    struct StageTarget {
        Ref<StageView> view;
        std::unique_ptr<GlFramebuffer> picture;
    };
    std::vector<StageTarget> stages;  // one for each stage view drawn, dropped when the view goes
    int stageCalls = 0;               // draw calls of the stage views this frame
    bool stageFailed = false;         // a stage's framebuffer was refused; logged once
};

// Writes RGBA pixels (top row first) as a PNG file.
bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, glm::ivec2 size, std::string& error);

}  // namespace lr
