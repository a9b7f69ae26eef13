#include "platform/sdl/RenderService.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include "platform/core/FrameStats.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/RenderQuality.h"
#include "platform/sdl/Gl.h"
#include "platform/sdl/GlWindow.h"

namespace lr {
namespace {

// A scene drawn small is stretched over the screen as one textured rectangle, filtered: a plain sampling shader
// with no depth or blending, which software rasterisers fill on a fast path of their own (a scaled blit is much
// slower there).
const char* kStretchVertex = R"(
out vec2 vUv;
void main() {
    vUv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kStretchFragment = R"(
precision mediump float;
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace

RenderService::RenderService(GlWindow& glWindow, glm::ivec2 size) : window(glWindow), offscreenSize(size) {}

RenderService::~RenderService() {
    if (inFlight) glDeleteSync(static_cast<GLsync>(inFlight));
    if (stretchProgram) glDeleteProgram(stretchProgram);
    if (stretchVao) glDeleteVertexArrays(1, &stretchVao);
}

glm::ivec2 RenderService::SceneSize(glm::ivec2 screen) {
    const float scale = std::clamp(QualitySettings::Current().resolutionScale, 0.25f, 1.0f);
    return glm::max(glm::ivec2(glm::round(glm::vec2(screen) * scale)), glm::ivec2(1));
}

bool RenderService::Init(std::string& error) {
    // The offscreen screen is made as the quality in force will want it (with a depth buffer only for a scene
    // drawn on it at full size), not made once and again at the first frame.
    const glm::ivec2 screen = glm::max(offscreenSize, glm::ivec2(1));
    if (window.Offscreen() && !target.Ensure(screen, error, SceneSize(screen) == screen)) return false;
    if (!scene.Init(window.GlslVersion(), error)) return false;
    if (SceneSize(screen) != screen && !EnsureStretch(error)) return false;
    if (!ui.Init(window.Sdl(), window.Context(), window.GlslVersion(), error)) return false;
    ui.SetStagePainter([this](const StageView& view, glm::ivec2 pixels) -> void* {
        return reinterpret_cast<void*>(static_cast<intptr_t>(PaintStage(view, pixels)));
    });
    stats = RenderStats{};
    return true;
}

bool RenderService::EnsureStretch(std::string& error) {
    if (stretchProgram) return true;
    stretchProgram = LinkProgram(window.GlslVersion(), kStretchVertex, kStretchFragment, "stretch", error);
    if (!stretchProgram) return false;
    glGenVertexArrays(1, &stretchVao);
    return true;
}

unsigned RenderService::PaintStage(const StageView& view, glm::ivec2 pixels) {
    StageTarget* stage = nullptr;
    for (StageTarget& candidate : stages) {
        if (candidate.view.Get() == &view) stage = &candidate;
    }
    if (!stage) {
        stages.push_back({Ref<StageView>(const_cast<StageView*>(&view)), std::make_unique<GlFramebuffer>()});
        stage = &stages.back();
    }
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::string error;
    if (!stage->picture->Ensure(pixels, error, true)) {
        if (!stageFailed) LogError("stage view: %s", error.c_str());
        stageFailed = true;
        return 0;
    }
    Engine& engine = Engine::Current();
    glBindFramebuffer(GL_FRAMEBUFFER, stage->picture->Id());
    stageCalls += scene.DrawStage(view, pixels, QualitySettings::Of(engine), engine);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return stage->picture->ColorTexture();
}

glm::ivec2 RenderService::ScreenSize() const { return window.Offscreen() ? target.Size() : window.DrawableSize(); }

void RenderService::Render() {
    if (drawing) DrawFrame();
}

void RenderService::DrawFrame() {
    const auto start = std::chrono::steady_clock::now();
    const glm::ivec2 size = glm::max(ScreenSize(), glm::ivec2(1));
    Engine& engine = Engine::Current();
    const RenderQuality& quality = QualitySettings::Of(engine);
    const RenderView view = viewSource ? viewSource() : RenderView{};
    const glm::ivec2 sceneSize = SceneSize(size);

    // The interface is laid out first, and the stage views it shows are drawn into their pictures then, before the
    // screen's own drawing begins: a tiled GPU (and llvmpipe) then draws the screen in one pass, instead of storing
    // the half-drawn screen to draw a stage and loading it back for the interface.
    std::erase_if(stages, [](const StageTarget& stage) { return !stage.view; });  // the views of a scene that is gone
    stageCalls = 0;
    ui.Paint(size, Time::RealNow());

    int calls = 0;
    std::string error;
    bool small = sceneSize != size;
    if (small && !EnsureStretch(error)) {
        // Drawn at full size instead, which only costs time.
        if (!stretchFailed) LogError("%s", error.c_str());
        stretchFailed = true;
        small = false;
    }
    small = small && lowResScene.Ensure(sceneSize, error);
    // Offscreen, the screen needs a depth buffer only when the scene is drawn on it directly; without one a
    // software renderer copies the stretched picture on its fast path.
    if (window.Offscreen()) {
        const glm::ivec2 screenSize = target.Size();
        if (!target.Ensure(screenSize, error, !small)) {
            LogError("offscreen screen: %s", error.c_str());
            return;
        }
    }
    const GLuint out = window.Offscreen() ? target.Id() : 0;
    if (small) {
        // A whole factor (half size on each side) is doubled pixel for pixel: as sharp as the small picture is, and
        // a plain copy for a software renderer; any other factor is filtered.
        lowResScene.SetNearest(size.x == sceneSize.x * (size.x / sceneSize.x) &&
                               size.y == sceneSize.y * (size.y / sceneSize.y) &&
                               size.x / sceneSize.x == size.y / sceneSize.y);
        glBindFramebuffer(GL_FRAMEBUFFER, lowResScene.Id());
        calls += scene.Draw(sceneSize, quality, view, engine);
        glBindFramebuffer(GL_FRAMEBUFFER, out);
        glViewport(0, 0, size.x, size.y);
        // Every pixel is covered by the picture, so nothing under it needs clearing but a window's depth.
        if (!window.Offscreen()) glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(stretchProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, lowResScene.ColorTexture());
        glBindVertexArray(stretchVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        ++calls;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, out);
        calls += scene.Draw(size, quality, view, engine);
    }
    glViewport(0, 0, size.x, size.y);
    const int uiCalls = ui.Submit();
    calls += uiCalls + stageCalls;
    window.Swap();
    if (window.Offscreen()) {
        // No swap holds an offscreen loop back, and a driver would queue frame after frame (llvmpipe keeps them
        // all in memory). Let one frame be in flight: wait for the one before it, then mark this one.
        if (inFlight) {
            glClientWaitSync(static_cast<GLsync>(inFlight), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
            glDeleteSync(static_cast<GLsync>(inFlight));
        }
        inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }

    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    stats.renderMicros = micros;
    stats.drawCalls = calls;
    stats.uiDrawCalls = uiCalls;
    stats.instances = scene.InstanceCount();
    ++stats.frames;
    stats.totalRenderMicros += micros;
    stats.worstRenderMicros = std::max(stats.worstRenderMicros, micros);
    stats.worstDrawCalls = std::max(stats.worstDrawCalls, calls);
    FrameStats::RecordRender(micros, calls);
}

void RenderService::Finish() const { glFinish(); }

bool RenderService::ReadPixels(std::vector<uint8_t>& rgba, glm::ivec2& size) const {
    if (!window.Offscreen()) return false;
    size = target.Size();
    rgba.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows start at the bottom; pictures start at the top.
    const size_t stride = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < size.y / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * stride;
        uint8_t* b = rgba.data() + static_cast<size_t>(size.y - 1 - y) * stride;
        std::copy(a, a + stride, row.data());
        std::copy(b, b + stride, a);
        std::copy(row.data(), row.data() + stride, b);
    }
    // The framebuffer's alpha holds what blending left there; a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool RenderService::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    std::vector<uint8_t> rgba;
    glm::ivec2 size;
    if (!ReadPixels(rgba, size)) {
        error = "screenshots are taken offscreen only";
        return false;
    }
    return WritePng(file, rgba, size, error);
}

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, glm::ivec2 size,
              std::string& error) {
    if (size.x <= 0 || size.y <= 0 || rgba.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) {
        error = "no picture to write to " + file.string();
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser draws to a page, never offscreen; the page's own screenshot is the picture there.
    error = "no PNG files in the browser build: " + file.string();
    return false;
#else
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size.x);
    image.height = static_cast<png_uint_32>(size.y);
    image.format = PNG_FORMAT_RGBA;
    // Our own stream rather than png_image_write_to_file, which deletes the file it failed to write: named by a
    // tester, that could be a device or a file that was there before (and as root, /dev/full itself).
    std::error_code ignored;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool encoded = png_image_write_to_stdio(&image, out, 0, rgba.data(), 0, nullptr) != 0;
    const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
    const int flushError = errno;
    const bool closed = std::fclose(out) == 0;
    if (encoded && flushed && closed) return true;
    error = "cannot write " + file.string() + ": " +
            (!encoded ? std::string(image.message) : std::strerror(flushError != 0 ? flushError : EIO));
    png_image_free(&image);
    // A half-written picture of our own making is removed; anything that was there before is left as it is.
    if (!existed && std::filesystem::is_regular_file(file, ignored)) std::filesystem::remove(file, ignored);
    return false;
#endif
}

}  // namespace lr
