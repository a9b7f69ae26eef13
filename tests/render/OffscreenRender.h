// An offscreen window with the game's render service on it, for tests that look at the picture.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"

namespace lr::test {

struct OffscreenRender {
    // Opens the window at `size` and the service on it at the highest quality, and adds the service to `engine`.
    // Frames are drawn when the test asks, not by the engine's own render step. Call it in ASSERT_NO_FATAL_FAILURE.
    void Open(Engine& engine, glm::ivec2 size) {
        QualitySettings::SetQualityLevel(QualitySettings::kLevelCount - 1);
        std::string error;
        GlWindowConfig config;
        config.size = size;
        config.offscreen = true;
        window = GlWindow::Create(config, error);
        ASSERT_TRUE(window) << error;
        render = std::make_unique<RenderService>(*window, size);
        ASSERT_TRUE(render->Init(error)) << error;
        render->SetDrawing(false);
        engine.AddService(render.get());
    }

    void Close(Engine& engine) {
        if (render) engine.RemoveService(render.get());
        render.reset();
        window.reset();
    }

    std::unique_ptr<GlWindow> window;
    std::unique_ptr<RenderService> render;
};

}  // namespace lr::test
