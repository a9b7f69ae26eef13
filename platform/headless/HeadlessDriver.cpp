/*
 * Sets up and tears down what an engine run without a window needs. The constructor opens the
 * profile store, swaps in the global overrides for link opening and reported memory, then creates
 * the engine and hands it the services as raw pointers, so the driver stays their owner. Time
 * moves only through Step, which RunFor repeats. The destructor undoes all this, engine first.
 */
#include "platform/headless/HeadlessDriver.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessMixer.h"
#include "platform/headless/RecordingUrlOpener.h"
#include "platform/physics/Physics.h"
#include "platform/services/Device.h"
#include "platform/services/ProfileStore.h"

namespace lr {
namespace {

std::filesystem::path MakeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanerunner-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the string must be writable and afterwards
    // holds the real folder name. On failure the empty path returned keeps ownsFolder false, and
    // the destructor then removes nothing.
    if (!mkdtemp(pattern.data())) {
        LogError("cannot create a temporary profile folder under %s", std::filesystem::temp_directory_path().c_str());
        return {};
    }
    return pattern;
}

}  // namespace

HeadlessDriver::HeadlessDriver(HeadlessConfig headlessConfig) : config(std::move(headlessConfig)) {
    folder = config.profileFolder;
    if (folder.empty()) {
        folder = MakeTemporaryFolder();
        ownsFolder = !folder.empty();
    }
    store = ProfileStore::Open(folder);
    // Only when asked: a tester's --device-memory, set before the driver, holds otherwise.
    if (config.systemMemoryMB > 0) previousMemoryMB = Device::OverrideSystemMemoryMB(config.systemMemoryMB);
    urlOpener = std::make_unique<RecordingUrlOpener>();
    previousUrlOpener = Application::SetUrlOpener(urlOpener.get());
    engineInstance = std::make_unique<Engine>(config.seed);
    engineInstance->SetProfileStore(store.get());
    if (config.services) {
        inputFeed = std::make_unique<InputFeed>();
        physicsWorld = std::make_unique<PhysicsWorld>();
        pointer = std::make_unique<UiPointer>(config.screenSize);
        if (config.audio) {
            mixer = std::make_unique<HeadlessMixer>(config.audioMix);
            audioService = std::make_unique<AudioService>(mixer.get());
        }
        engineInstance->AddService(inputFeed.get());
        engineInstance->AddService(pointer.get());
        engineInstance->AddService(physicsWorld.get());
        if (audioService) engineInstance->AddService(audioService.get());
    }
}

HeadlessDriver::~HeadlessDriver() {
    // The engine holds raw pointers to everything below, so it must go before them. The audio
    // service likewise goes before the mixer it was built on.
    engineInstance.reset();
    audioService.reset();
    mixer.reset();
    inputFeed.reset();
    pointer.reset();
    physicsWorld.reset();
    store.reset();
    Application::SetUrlOpener(previousUrlOpener);
    if (config.systemMemoryMB > 0) Device::OverrideSystemMemoryMB(previousMemoryMB);
    if (ownsFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void HeadlessDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) engineInstance->Frame(config.frameTime);
}

void HeadlessDriver::RunFor(double realSeconds) {
    // The small margin absorbs rounding: sixty frames of 1/60 s may add up to just under 1.0,
    // which would otherwise cost an extra frame.
    const double end = Time::RealNow() + realSeconds - 1e-9;
    while (Time::RealNow() < end && !engineInstance->QuitRequested()) Step();
}

void HeadlessDriver::ReopenProfile() {
    // Detached first, so the engine never holds a pointer to the closed store. Pointers taken from
    // profile() earlier are dead after this.
    engineInstance->SetProfileStore(nullptr);
    store.reset();
    store = ProfileStore::Open(folder);
    engineInstance->SetProfileStore(store.get());
}

}  // namespace lr
