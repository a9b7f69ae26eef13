// An offscreen window with the game's render service on it, for tests that look at the picture.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "art/Art.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"

namespace lr::test {

// An offscreen window of `size` with its GL context current; null, with `error`, when the driver gives none.
inline std::unique_ptr<GlWindow> OpenOffscreenWindow(glm::ivec2 size, std::string& error) {
    GlWindowConfig config;
    config.size = size;
    config.offscreen = true;
    return GlWindow::Create(config, error);
}

struct OffscreenRender {
    // Opens the window at `size` and the service on it at the highest quality, drawing from the view of `engine`'s
    // loaded scene, and adds the service to `engine`. Frames are drawn when the test asks, not by the engine's own
    // render step. Call it in ASSERT_NO_FATAL_FAILURE.
    void Open(Engine& engine, glm::ivec2 size) {
        RegisterGameArt();
        QualitySettings::SetQualityLevel(QualitySettings::kLevelCount - 1);
        std::string error;
        window = OpenOffscreenWindow(size, error);
        ASSERT_TRUE(window) << error;
        render = std::make_unique<RenderService>(*window, size);
        ASSERT_TRUE(render->Init(error)) << error;
        render->SetDrawing(false);
        render->SetViewSource([this, &engine] { return view.Follow(engine); });
        engine.AddService(render.get());
    }

    void Close(Engine& engine) {
        if (render) engine.RemoveService(render.get());
        render.reset();
        window.reset();
    }

    // The view the frames are drawn from, now (for tests that project points as the renderer does).
    ViewSetup ViewNow(Engine& engine, glm::ivec2 size) { return ViewFor(view.Follow(engine), size); }

    std::unique_ptr<GlWindow> window;
    std::unique_ptr<RenderService> render;
    SceneView view;
};

}  // namespace lr::test
