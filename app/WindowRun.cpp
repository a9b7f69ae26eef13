#include "app/WindowRun.h"

#include <cstdio>
#include <memory>
#include <string>

#include <SDL.h>

#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/gui/UiPointer.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderStats.h"
#include "platform/sdl/AudioProbe.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/SystemUrlOpener.h"
#include "platform/services/ProfileStore.h"

namespace lr {
namespace {

// The renderer's figures: on standard output after an offscreen run, whose tester asked for them; in the debug log
// after a game in the window, whose player did not.
void PrintRenderStats(glm::ivec2 size, bool toLog = false) {
    const RenderStats& stats = RenderStats::Last();
    char line[256];
    std::snprintf(line, sizeof line,
                  "rendered %llu frames at %dx%d: %.0f us a frame on average (worst %.0f), %d draw calls (worst %d)",
                  static_cast<unsigned long long>(stats.frames), size.x, size.y, stats.AverageRenderMicros(),
                  stats.worstRenderMicros, stats.drawCalls, stats.worstDrawCalls);
    if (toLog) {
        LogDebug("%s", line);
    } else {
        std::printf("%s\n", line);
    }
}

int RunOffscreen(const Options& options, SceneContent content, const std::filesystem::path& folder,
                 RunSession& session) {
    const glm::ivec2 size(options.width, options.height);
    std::string error;
    GlWindowConfig windowConfig;
    windowConfig.size = size;
    windowConfig.offscreen = true;
    std::unique_ptr<GlWindow> window = GlWindow::Create(windowConfig, error);
    if (!window) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 1;
    }
    HeadlessConfig config;
    config.seed = options.seed;
    config.frameTime = options.frameTime;
    config.profileFolder = folder;
    config.services = true;
    config.screenSize = glm::vec2(size);
    HeadlessDriver driver(config);
    if (!driver.profile()) return 1;
    if (options.quality >= 0) QualitySettings::SetQualityLevel(options.quality);
    RenderService render(*window, size);
    if (!render.Init(error)) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 1;
    }
    const bool screenshot = !options.screenshot.empty();
    // A screenshot needs only its own frame; --render draws them all.
    render.SetDrawing(options.render);
    driver.engine().AddService(&render);
    std::printf("Lane Runner: headless, drawing offscreen at %dx%d with %s, seed %u\n", size.x, size.y,
                window->Description().c_str(), options.seed);

    session.Begin(driver.engine(), *driver.input(), glm::vec2(size));
    RegisterScenes(driver.engine(), std::make_shared<const SceneContent>(std::move(content)));
    driver.engine().LoadScene(kBootScene);
    if (screenshot) {
        // Game time, so the picture shows the same moment whatever the frame time; the frame clock bounds the wait
        // (the game's clock stands still while it is paused), and the session's frame limit bounds it too.
        const double limit = ScreenshotWaitLimit(options);
        while (Time::Now() + 1e-9 < options.screenshotAt && Time::RealNow() < limit) {
            driver.Step();
            if (!session.AfterFrame(0.0)) break;
        }
        render.DrawFrame();
        if (!render.SaveScreenshot(options.screenshot, error)) {
            session.NoteWriteFailure(error);
        } else {
            std::printf("screenshot at %.2f s of game time: %s\n", Time::Now(), options.screenshot.c_str());
        }
    } else {
        while (Time::RealNow() + 1e-9 < options.seconds) {
            const uint64_t start = SDL_GetPerformanceCounter();
            driver.Step();
            const double micros = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1e6 /
                                  static_cast<double>(SDL_GetPerformanceFrequency());
            if (!session.AfterFrame(micros)) break;
        }
        std::printf("ran %llu frames, %.1f s of game time\n", static_cast<unsigned long long>(Time::FrameCount()),
                    Time::Now());
    }
    PrintRenderStats(size);
    session.Finish();  // its services leave the engine before the engine goes
    driver.engine().RemoveService(&render);
    return 0;
}

int RunWindow(const Options& options, SceneContent content, const std::filesystem::path& folder, RunSession& session) {
    std::string error;
    GlWindowConfig windowConfig;
    windowConfig.size = glm::ivec2(options.width, options.height);
    windowConfig.fullscreen = options.fullscreen;
    std::unique_ptr<GlWindow> window = GlWindow::Create(windowConfig, error);
    if (!window) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 1;
    }
    // Without a sound card (or with no audio server) the game plays silent: one clear line, never a failure.
    if (const std::string audio = ProbeAudio(); !audio.empty()) {
        std::fprintf(stderr, "lanerunner: %s; playing without sound\n", audio.c_str());
    }
    std::unique_ptr<ProfileStore> store = ProfileStore::Open(folder);
    if (!store) return 1;
    std::printf("Lane Runner: %s\nprofile: %s\n", window->Description().c_str(), (folder / "profile.db").c_str());

    // Declared before the engine so they outlive it: components write the profile and leave the physics world as
    // the engine destroys them.
    InputFeed input;
    UiPointer pointer(glm::vec2(window->DrawableSize()));
    PhysicsWorld physics;
    if (options.quality >= 0) QualitySettings::SetQualityLevel(options.quality);
    RenderService render(*window, window->DrawableSize());
    if (!render.Init(error)) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 1;
    }
    // Links from the privacy panel open in the system's browser; pulses rumble where the device can.
    UrlOpener* const previousOpener = Application::SetUrlOpener(&SystemUrlOpener());
    SdlHapticDevice rumble;
    HapticDevice* const previousRumble = Haptics::SetDevice(&rumble);
    {
        Engine engine(options.seed);
        engine.SetProfileStore(store.get());
        engine.AddService(&input);
        engine.AddService(&pointer);
        engine.AddService(&physics);
        engine.AddService(&render);
        SdlEvents events(*window, engine, input);
        session.Begin(engine, input, glm::vec2(window->DrawableSize()));
        RegisterScenes(engine, std::make_shared<const SceneContent>(std::move(content)));
        engine.LoadScene(kBootScene);

        uint64_t last = SDL_GetPerformanceCounter();
        const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
        while (events.Poll()) {
            const uint64_t now = SDL_GetPerformanceCounter();
            const double seconds = static_cast<double>(now - last) * tick;
            last = now;
            pointer.SetScreenSize(glm::vec2(window->DrawableSize()));
            engine.Frame(seconds);
            const double micros = static_cast<double>(SDL_GetPerformanceCounter() - now) * tick * 1e6;
            if (!session.AfterFrame(micros)) break;
            // Without vsync (some X servers, software GL) keep to about 120 frames a second.
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) * tick;
            if (spent < 1.0 / 120.0) SDL_Delay(static_cast<Uint32>((1.0 / 120.0 - spent) * 1000.0));
        }
        session.Finish();  // its services leave the engine before the engine goes
        engine.RemoveService(&render);
    }
    Application::SetUrlOpener(previousOpener);
    Haptics::SetDevice(previousRumble);
    PrintRenderStats(window->DrawableSize(), true);
    return 0;
}

}  // namespace

int RunWithRenderer(const Options& options, SceneContent content, const std::filesystem::path& profileFolder,
                    RunSession& session) {
    if (options.headless || !options.screenshot.empty()) {
        return RunOffscreen(options, std::move(content), profileFolder, session);
    }
    return RunWindow(options, std::move(content), profileFolder, session);
}

}  // namespace lr
