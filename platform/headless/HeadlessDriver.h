#pragma once
// The headless driver: runs the engine with no window and no audio device, at a fixed frame time and with a seed,
// so a run is reproducible. Its audio service runs on the headless mixer: by default it only keeps the sources'
// state (no decoding, nothing per frame); with `audioMix` it mixes every frame in memory for a recorder. Tests,
// benchmarks, soak runs and the `--headless` game all drive the game through it.

#include <cstdint>
#include <filesystem>
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/gui/UiPointer.h"

namespace lr {

class AudioService;
class HeadlessMixer;
class InputFeed;
class PhysicsWorld;
class ProfileStore;
class RecordingUrlOpener;
class UrlOpener;

struct HeadlessConfig {
    uint32_t seed = 1;
    double frameTime = 1.0 / 60.0;  // real seconds per frame
    // Folder of the profile store; empty means a fresh temporary folder, removed with the driver.
    std::filesystem::path profileFolder;
    // Creates the physics world and the input service as engine services (the game needs both; engine tests
    // that bring their own leave this off).
    bool services = false;
    // Memory the device reports while the driver lives, in megabytes (0: leave it as it is, the machine's own or
    // an override set before the driver).
    int systemMemoryMB = 0;
    // The screen the widgets are laid out on and input positions refer to, pixels (with `services`).
    glm::vec2 screenSize{540.0f, 960.0f};
    // The audio service (with `services`; off: no service, every source is silent, for the benchmarks' baseline).
    bool audio = true;
    // The audio service decodes and mixes (for `--audio-out` and the sound tests); off, it only keeps state.
    bool audioMix = false;
};

class HeadlessDriver {
public:
    explicit HeadlessDriver(HeadlessConfig config = {});
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    Engine& engine() { return *engineInstance; }
    ProfileStore* profile() { return store.get(); }
    PhysicsWorld* physics() { return physicsWorld.get(); }
    InputFeed* input() { return inputFeed.get(); }
    // Links the game asked the system browser to open; headless, none is opened.
    RecordingUrlOpener& urls() { return *urlOpener; }
    UiPointer* uiPointer() { return pointer.get(); }
    // The audio service and its mixer (with `services`).
    AudioService* audio() { return audioService.get(); }
    const std::filesystem::path& ProfileFolder() const { return folder; }
    double FrameTime() const { return config.frameTime; }
    void SetFrameTime(double seconds) { config.frameTime = seconds; }

    // Runs `frames` frames of the fixed frame time.
    void Step(int frames = 1);
    // Runs whole frames until at least `realSeconds` of real time have passed.
    void RunFor(double realSeconds);
    // Runs frames until `done()` holds or `maxRealSeconds` pass; returns whether it held.
    template <class Predicate>
    bool RunUntil(Predicate done, double maxRealSeconds) {
        const double end = Time::RealNow() + maxRealSeconds;
        while (!done()) {
            if (Time::RealNow() >= end || engineInstance->QuitRequested()) return false;
            Step();
        }
        return true;
    }

    // Closes and reopens the profile store, as a new launch of the game would.
    void ReopenProfile();

private:
    HeadlessConfig config;
    std::filesystem::path folder;
    bool ownsFolder = false;
    // Declared before the engine, so they outlive it: components leave the world and write the profile as the
    // engine destroys them.
    std::unique_ptr<ProfileStore> store;
    std::unique_ptr<PhysicsWorld> physicsWorld;
    std::unique_ptr<InputFeed> inputFeed;
    std::unique_ptr<RecordingUrlOpener> urlOpener;
    std::unique_ptr<HeadlessMixer> mixer;
    std::unique_ptr<AudioService> audioService;
    UrlOpener* previousUrlOpener = nullptr;
    int previousMemoryMB = 0;  // the memory override the driver's own replaced
    std::unique_ptr<UiPointer> pointer;
    std::unique_ptr<Engine> engineInstance;
};

}  // namespace lr
