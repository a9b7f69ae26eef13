// The window's mixer on SDL2_mixer: a missing device is one reason in the game's own words while the audio
// libraries SDL loads (ALSA prints a screenful when there is no sound card) say nothing on standard error; on SDL's
// dummy device it reads every shipped clip at the lengths the headless mixer reads, and the mix it plays reaches
// the recorder.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/headless/HeadlessMixer.h"
#include "platform/sdl/SdlMixer.h"
#include "platform/services/audio/Audio.h"

namespace lr::test {
namespace {

// What `run` writes to file descriptor 2.
template <class F>
std::string Stderr(F&& run) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

struct DriverHint {
    explicit DriverHint(const char* driver) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    }
    ~DriverHint() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

TEST(SdlMixer, AMissingDeviceIsAReasonAndTheLibrariesStayQuiet) {
    struct Case {
        const char* driver;
        bool opens;  // whether a device opens whatever the machine has
        bool fails;  // whether it fails whatever the machine has
    };
    const Case cases[] = {
        {"dummy", true, false},
        {"nonexistent", false, true},
        {"alsa", false, false},  // no sound card on a build machine: ALSA's own messages
        {"pulseaudio", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        DriverHint hint(c.driver);
        std::string problem;
        bool opened = false;
        const std::string printed = Stderr([&] {
            SdlMixer mixer;
            opened = mixer.Open(problem);
        });
        EXPECT_EQ(printed, "");
        if (c.opens) {
            EXPECT_TRUE(opened) << problem;
        }
        if (c.fails) {
            EXPECT_FALSE(opened);
            EXPECT_NE(problem.find("no audio"), std::string::npos) << problem;
        }
    }
}

std::vector<std::filesystem::path> ShippedClips(const char* folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LR_ASSET_DIR) / folder)) {
        if (entry.path().extension() == ".ogg") files.push_back(entry.path());
    }
    return files;
}

TEST(SdlMixer, ReadsEveryShippedClipAtTheLengthTheHeadlessMixerReads) {
    DriverHint hint("dummy");
    SdlMixer device;
    std::string error;
    ASSERT_TRUE(device.Open(error)) << error;
    HeadlessMixer headless(false);
    int32_t slot = 0;
    for (auto [folder, kind] : {std::pair{"sounds", ClipKind::Effect}, std::pair{"music", ClipKind::Music}}) {
        const std::vector<std::filesystem::path> files = ShippedClips(folder);
        EXPECT_FALSE(files.empty()) << folder;
        for (const std::filesystem::path& file : files) {
            SCOPED_TRACE(file.string());
            int64_t sdlFrames = 0, headlessFrames = 0;
            ASSERT_TRUE(device.Load(slot, kind, file.string(), sdlFrames, error)) << error;
            ASSERT_TRUE(headless.Load(slot, kind, file.string(), headlessFrames, error)) << error;
            EXPECT_GT(headlessFrames, 0);
            // The two decoders may differ by a Vorbis block's worth of padding, never by more.
            EXPECT_NEAR(static_cast<double>(sdlFrames), static_cast<double>(headlessFrames), 2048.0);
            ++slot;
        }
    }
}

struct Collect final : AudioRecorder {
    void Write(const int16_t* samples, size_t frames) override {
        data.insert(data.end(), samples, samples + 2 * frames);
    }
    std::vector<int16_t> data;
};

TEST(SdlMixer, WhatTheDevicePlaysReachesTheRecorder) {
    DriverHint hint("dummy");
    SdlMixer device;
    std::string error;
    ASSERT_TRUE(device.Open(error)) << error;
    int64_t frames = 0;
    const std::string coin = (std::filesystem::path(LR_ASSET_DIR) / "sounds" / "coin.ogg").string();
    ASSERT_TRUE(device.Load(0, ClipKind::Effect, coin, frames, error)) << error;
    Collect recorder;
    device.Advance(0, &recorder);  // from here on the device's mix is kept
    device.StartVoice(0, 0, true, 1.0f);
    int peak = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peak == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device.Advance(0, &recorder);
        for (int16_t s : recorder.data) peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    device.StopVoice(0);
    EXPECT_GT(recorder.data.size(), 0u);
    EXPECT_GT(peak, 1000) << "the coin should be heard in the device's mix";
}

}  // namespace
}  // namespace lr::test
