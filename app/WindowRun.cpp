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
#include "platform/headless/HeadlessMixer.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/SdlMixer.h"
#include "platform/sdl/SystemUrlOpener.h"
#ifdef __EMSCRIPTEN__
#include "platform/sdl/WebPage.h"
#endif
#include "platform/services/ProfileStore.h"
#include "platform/services/ads/Ads.h"
#include "platform/services/ads/SimulatedAdNetwork.h"

namespace lr {
namespace {

// The renderer's figures: on standard output after an offscreen run, whose tester asked for them; in the debug log
// after a game in the window, whose player did not.
void PrintRenderStats(const RenderStats& stats, glm::ivec2 size, bool toLog = false) {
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

// The driver could not link the scene's programs: said in one line, and the run ends as one that could not be done.
int CannotDraw(RenderService& render, RunSession& session, Engine& engine) {
    std::fprintf(stderr, "lanerunner: %s\n", render.Failure().c_str());
    session.Finish();  // its services leave the engine before the engine goes
    engine.RemoveService(&render);
    return 1;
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
    config.systemMemoryMB = options.deviceMemoryMB;
    config.adFaults = options.adFaults;
    config.audioMix = !options.audioOut.empty();
    HeadlessDriver driver(config);
    if (!driver.profile()) return 1;
    if (options.quality >= 0) QualitySettings::Pin(options.quality);
    RenderService render(*window, size);
    if (!render.Init(error)) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 1;
    }
    const bool screenshot = !options.screenshot.empty();
    // A screenshot needs only its own frame; --render draws them all.
    render.SetDrawing(options.render);
    // Each frame is drawn from the loaded scene's camera and bend, found once a scene loads.
    SceneView view;
    render.SetViewSource([&view, &driver] { return view.Follow(driver.engine()); });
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
            if (!render.Failure().empty()) return CannotDraw(render, session, driver.engine());
            if (!session.AfterFrame(0.0)) break;
        }
        render.DrawFrame();
        if (!render.Failure().empty()) return CannotDraw(render, session, driver.engine());
        if (!render.SaveScreenshot(options.screenshot, error)) {
            session.NoteWriteFailure(error);
        } else {
            std::printf("screenshot at %.2f s of game time: %s\n", Time::Now(), options.screenshot.c_str());
        }
    } else {
        while (Time::RealNow() + 1e-9 < options.seconds) {
            const uint64_t start = SDL_GetPerformanceCounter();
            driver.Step();
            if (!render.Failure().empty()) return CannotDraw(render, session, driver.engine());
            const double micros = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1e6 /
                                  static_cast<double>(SDL_GetPerformanceFrequency());
            if (!session.AfterFrame(micros)) break;
        }
        std::printf("ran %llu frames, %.1f s of game time\n", static_cast<unsigned long long>(Time::FrameCount()),
                    Time::Now());
    }
    PrintRenderStats(render.Stats(), size);
    session.Finish();  // its services leave the engine before the engine goes
    driver.engine().RemoveService(&render);
    return 0;
}

// Everything a game in a window holds, from the window to the engine, and one turn of its loop. The desktop keeps
// it on the stack of a loop; in the browser the page's animation frames call it after main has returned, so there
// it lives on the heap.
class WindowGame {
public:
    WindowGame(const Options& gameOptions, const std::filesystem::path& profileFolder, RunSession& runSession)
        : options(gameOptions), folder(profileFolder), session(runSession) {}

    ~WindowGame() { Close(); }
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // The window, the profile, the services and the engine, then the boot scene. False (a message printed) when
    // something cannot be had.
    bool Open(SceneContent content) {
        std::string error;
        GlWindowConfig windowConfig;
        windowConfig.size = glm::ivec2(options.width, options.height);
        windowConfig.fullscreen = options.fullscreen;
        window = GlWindow::Create(windowConfig, error);
        if (!window) {
            std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
            return false;
        }
        // Without a sound card (or with no audio server) the game plays silent: one clear line, never a failure.
        // The headless mixer then stands in, so the sources keep their state and `--audio-out` still gets the mix.
        AudioMixer* mixer = &deviceMixer;
        if (std::string audioError; !deviceMixer.Open(audioError)) {
            std::fprintf(stderr, "lanerunner: %s; playing without sound\n", audioError.c_str());
            silentMixer = std::make_unique<HeadlessMixer>(!options.audioOut.empty());
            mixer = silentMixer.get();
        }
        audio = std::make_unique<AudioService>(mixer);
        store = ProfileStore::Open(folder);
        if (!store) return false;
        std::printf("Lane Runner: %s\nsound: %s\nprofile: %s\n", window->Description().c_str(),
                    silentMixer ? "none" : deviceMixer.Description().c_str(), (folder / "profile.db").c_str());

        // Made before the engine so they outlive it: components write the profile and leave the physics world as
        // the engine destroys them.
        input = std::make_unique<InputFeed>();
        pointer = std::make_unique<UiPointer>(glm::vec2(window->DrawableSize()));
        physics = std::make_unique<PhysicsWorld>();
        render = std::make_unique<RenderService>(*window, window->DrawableSize());
        // The quality is the engine's, and the render service starts at it.
        engine = std::make_unique<Engine>(options.seed);
        if (options.quality >= 0) QualitySettings::Pin(options.quality);
        if (!render->Init(error)) {
            std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
            return false;
        }
        // Each frame is drawn from the loaded scene's camera and bend, found once a scene loads.
        render->SetViewSource([this] { return view.Follow(*engine); });
        // Links from the privacy panel open in the system's browser; pulses rumble where the device can.
        previousOpener = Application::SetUrlOpener(&SystemUrlOpener());
        previousRumble = Haptics::SetDevice(&rumble);
        opened = true;

        engine->SetProfileStore(store.get());
        // The simulated ad network: the desktop has no advertising SDK. The browser has no threads for it.
        SimulatedAdSettings network;
#ifdef __EMSCRIPTEN__
        network.threaded = false;
#endif
        ads = std::make_unique<AdService>(*engine, std::make_unique<SimulatedAdNetwork>(network, options.adFaults));
        engine->AddService(input.get());
        engine->AddService(pointer.get());
        engine->AddService(ads.get());
        engine->AddService(physics.get());
        engine->AddService(audio.get());
        engine->AddService(render.get());
        events = std::make_unique<SdlEvents>(*window, *engine, *input);
        session.Begin(*engine, *input, glm::vec2(window->DrawableSize()));
        RegisterScenes(*engine, std::make_shared<const SceneContent>(std::move(content)));
        engine->LoadScene(kBootScene);
        last = SDL_GetPerformanceCounter();
        return true;
    }

    // One turn of the loop: the window's events, one engine frame with the real time since the last. False once
    // the player quit or the run's limits are reached.
    bool Frame() {
        if (!events->Poll()) return false;
        const uint64_t now = SDL_GetPerformanceCounter();
        const double seconds = static_cast<double>(now - last) * tick;
        last = now;
        pointer->SetScreenSize(glm::vec2(window->DrawableSize()));
        engine->Frame(seconds);
        if (!render->Failure().empty()) {
            std::fprintf(stderr, "lanerunner: %s\n", render->Failure().c_str());
            failed = true;
            return false;
        }
        const double micros = static_cast<double>(SDL_GetPerformanceCounter() - now) * tick * 1e6;
        return session.AfterFrame(micros);
    }

    // Real seconds spent since the current frame began (for the loop's own pacing).
    double SinceFrameStart() const { return static_cast<double>(SDL_GetPerformanceCounter() - last) * tick; }

    // The session's services leave the engine before the engine goes; then the engine, and the rest after it.
    void Close() {
        if (!opened) return;
        opened = false;
        if (engine) {
            session.Finish();
            engine->RemoveService(render.get());
            events.reset();
            engine.reset();
            ads.reset();
        }
        Application::SetUrlOpener(previousOpener);
        Haptics::SetDevice(previousRumble);
        PrintRenderStats(render->Stats(), window->DrawableSize(), true);
    }

    ProfileStore* Profile() const { return store.get(); }
    // The game stopped because it could not be drawn (said on standard error).
    bool Failed() const { return failed; }

private:
    const Options& options;
    std::filesystem::path folder;
    RunSession& session;
    std::unique_ptr<GlWindow> window;
    // The sound device, or the headless mixer in its place; made before the engine so they outlive it (sources
    // stop as the engine destroys them).
    SdlMixer deviceMixer;
    std::unique_ptr<HeadlessMixer> silentMixer;
    std::unique_ptr<AudioService> audio;
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<InputFeed> input;
    std::unique_ptr<UiPointer> pointer;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<RenderService> render;
    SdlHapticDevice rumble;
    UrlOpener* previousOpener = nullptr;
    HapticDevice* previousRumble = nullptr;
    std::unique_ptr<Engine> engine;
    SceneView view;
    std::unique_ptr<AdService> ads;  // after the engine: its adverts leave the network as the engine goes
    std::unique_ptr<SdlEvents> events;
    uint64_t last = 0;
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    bool opened = false;
    bool failed = false;
};

int RunWindow(const Options& options, SceneContent content, const std::filesystem::path& folder, RunSession& session) {
    WindowGame game(options, folder, session);
    if (!game.Open(std::move(content))) return 1;
    while (game.Frame()) {
        // Without vsync (some X servers, software GL) keep to about 120 frames a second.
        const double spent = game.SinceFrameStart();
        if (spent < 1.0 / 120.0) SDL_Delay(static_cast<Uint32>((1.0 / 120.0 - spent) * 1000.0));
    }
    game.Close();
    return game.Failed() ? 1 : 0;
}

#ifdef __EMSCRIPTEN__
// What the page's frames run: the game with the options and the session it refers to, alive until the loop ends.
struct BrowserGame {
    BrowserGame(const Options& gameOptions, const std::filesystem::path& folder, std::unique_ptr<RunSession> owned)
        : options(gameOptions), session(std::move(owned)), game(options, folder, *session) {}
    Options options;
    std::unique_ptr<RunSession> session;
    WindowGame game;
};
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
int StartInBrowser(const Options& options, SceneContent content, const std::filesystem::path& profileFolder,
                   std::unique_ptr<RunSession> session) {
    auto run = std::make_unique<BrowserGame>(options, profileFolder, std::move(session));
    if (!run->game.Open(std::move(content))) return 1;
    WebPage::KeepInBrowserStorage(*run->game.Profile());
    WebPage::RunFrames([](void* game) { return static_cast<BrowserGame*>(game)->game.Frame(); },
                       [](void* game) { delete static_cast<BrowserGame*>(game); }, run.release());
    return 0;
}
#endif

int RunWithRenderer(const Options& options, SceneContent content, const std::filesystem::path& profileFolder,
                    RunSession& session) {
    if (options.headless || !options.screenshot.empty()) {
        return RunOffscreen(options, std::move(content), profileFolder, session);
    }
    return RunWindow(options, std::move(content), profileFolder, session);
}

}  // namespace lr
