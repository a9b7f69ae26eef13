// The scene renderer on a driver that cannot link its programs: the scene is left undrawn and the reason kept for
// the game to stop with.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "art/Art.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/Gl.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/SceneRenderer.h"
#include "render/OffscreenRender.h"

namespace lr {
namespace {

TEST(SceneRendererTest, ProgramsThatDoNotLinkLeaveTheSceneUndrawnAndSayWhy) {
    RegisterGameArt();
    std::string error;
    const std::unique_ptr<GlWindow> window = test::OpenOffscreenWindow({64, 64}, error);
    ASSERT_TRUE(window) << error;
    Engine engine(1);
    SceneRenderer scene;
    // A shading language version no driver has: every program fails to compile.
    ASSERT_TRUE(scene.Init("#version 990 es", error)) << error;
    EXPECT_TRUE(scene.Failure().empty()) << "nothing is linked before a frame needs it";

    RenderView view;
    view.hasCamera = true;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(scene.Draw(glm::ivec2(64, 64), QualitySettings::Current(), view, engine), 0);
        EXPECT_EQ(scene.Failure().rfind("scene renderer: ", 0), 0u) << scene.Failure();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace lr
