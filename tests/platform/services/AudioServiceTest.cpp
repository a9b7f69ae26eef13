// The audio service and its sources on the headless mixer: what plays, pauses and stops, the one music stream,
// the master volume and the global pause, the event lines, and the mix itself, sample for sample.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/services/audio/Audio.h"
#include "platform/services/audio/AudioSource.h"

namespace lr::test {
namespace {

std::string Asset(const char* relative) { return (std::filesystem::path(LR_ASSET_DIR) / relative).string(); }

struct Collect final : AudioRecorder {
    void Write(const int16_t* samples, size_t frames) override {
        data.insert(data.end(), samples, samples + 2 * frames);
    }
    // The largest sample between two moments, seconds.
    int Peak(double from, double to) const {
        const auto a = static_cast<size_t>(from * AudioService::kSampleRate) * 2;
        const auto b = std::min(data.size(), static_cast<size_t>(to * AudioService::kSampleRate) * 2);
        int peak = 0;
        for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(data[i])));
        return peak;
    }
    std::vector<int16_t> data;
};

class AudioServiceTest : public ::testing::Test {
protected:
    explicit AudioServiceTest(bool mix = true) : driver(Config(mix)) {
        audio().SetRecorder(&recorder);
        EventLog::OpenSink([](std::string_view line, void* self) { static_cast<AudioServiceTest*>(self)->Line(line); },
                           this);
        coin = audio().Load("coin", Asset("sounds/coin.ogg"), ClipKind::Effect);
        menu = audio().Load("menu", Asset("music/menu.ogg"), ClipKind::Music);
        gameplay = audio().Load("gameplay", Asset("music/gameplay.ogg"), ClipKind::Music);
    }
    ~AudioServiceTest() override {
        EventLog::Close();
        audio().SetRecorder(nullptr);
    }
    static HeadlessConfig Config(bool mix) {
        HeadlessConfig config;
        config.services = true;
        config.audioMix = mix;
        return config;
    }
    void Line(std::string_view line) {
        for (const char* type : {"\"sound\"", "\"music\"", "\"volume\"", "\"audio\""}) {
            if (line.find(type) != std::string_view::npos) lines.emplace_back(line.substr(line.find("\"type\"")));
        }
    }

    AudioService& audio() { return *driver.audio(); }
    AudioSource* Source(const char* name, AudioClip clip, bool loop = false) {
        auto* source = driver.engine().CreateObject(name)->AddComponent<AudioSource>();
        source->clip = clip;
        source->loop = loop;
        return source;
    }
    // Runs whole frames for `seconds` of real time.
    void Run(double seconds) { driver.Step(static_cast<int>(std::lround(seconds / driver.FrameTime()))); }
    double Now() const { return static_cast<double>(recorder.data.size() / 2) / AudioService::kSampleRate; }

    Collect recorder;
    HeadlessDriver driver;
    std::vector<std::string> lines;
    AudioClip coin, menu, gameplay;
};

TEST_F(AudioServiceTest, ClipsLoadOnceWithTheirLengthsAndAMissingFileGivesAnEmptyClip) {
    ASSERT_TRUE(coin);
    EXPECT_EQ(audio().Load("coin", Asset("sounds/coin.ogg"), ClipKind::Effect), coin);
    EXPECT_EQ(audio().ClipName(coin), "coin");
    EXPECT_NEAR(audio().Length(coin), 0.5, 0.01);
    EXPECT_NEAR(audio().Length(menu), 36.9, 0.1);
    EXPECT_FALSE(audio().Load("nothing", Asset("sounds/no-such-file.ogg"), ClipKind::Effect));
    EXPECT_FALSE(audio().Load("json", Asset("scenes/game.json"), ClipKind::Effect));
}

TEST_F(AudioServiceTest, AnEffectPlaysOnceForItsLengthAndIsHeardFromTheFrameItStarts) {
    AudioSource* source = Source("Effects", coin);
    Run(0.5);
    const double start = Now();
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Run(0.3);
    EXPECT_TRUE(source->IsPlaying());
    Run(0.3);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(recorder.Peak(0.0, start), 0);
    EXPECT_GT(recorder.Peak(start, start + 0.1), 5000);
    EXPECT_EQ(recorder.Peak(start + 0.55, Now()), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{R"("type":"sound","clip":"coin","source":"Effects"})"}));
}

TEST_F(AudioServiceTest, PauseHoldsAPlayGoesOnAndStopEndsEverythingIncludingOneShots) {
    AudioSource* source = Source("Effects", coin);
    source->Play();
    source->PlayOneShot(coin, 0.5f);
    Run(0.1);
    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    EXPECT_FALSE(source->IsPlaying());
    const double pausedAt = Now();
    Run(1.0);
    EXPECT_EQ(recorder.Peak(pausedAt, Now()), 0);
    EXPECT_EQ(audio().ActiveVoices(), 2);
    source->Play();  // on from where it was: 0.4 s of the coin still to come
    Run(0.3);
    EXPECT_TRUE(source->IsPlaying());
    Run(0.2);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    source->PlayOneShot(coin);
    source->Stop();
    EXPECT_EQ(audio().ActiveVoices(), 0);
}

TEST_F(AudioServiceTest, OneMusicTrackAtATimeAndATrackThatLostTheStreamGoesOnWhereItStood) {
    AudioSource* menuSource = Source("MenuMusic", menu, true);
    AudioSource* gameSource = Source("GameplayMusic", gameplay, true);
    menuSource->Play();
    Run(2.0);
    gameSource->Play();
    EXPECT_EQ(audio().PlayingMusic(), "gameplay");
    EXPECT_TRUE(menuSource->IsPaused());
    menuSource->Play();  // a looping track that is playing goes on; this one takes the stream back
    EXPECT_EQ(audio().PlayingMusic(), "menu");
    EXPECT_TRUE(gameSource->IsPaused());
    menuSource->Play();
    EXPECT_EQ(audio().PlayingMusic(), "menu");
    gameSource->Stop();
    menuSource->Pause();
    EXPECT_EQ(audio().PlayingMusic(), "");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"("type":"music","track":"menu","state":"on","source":"MenuMusic"})",
                         R"("type":"music","track":"menu","state":"paused","source":"MenuMusic"})",
                         R"("type":"music","track":"gameplay","state":"on","source":"GameplayMusic"})",
                         R"("type":"music","track":"gameplay","state":"paused","source":"GameplayMusic"})",
                         R"("type":"music","track":"menu","state":"on","source":"MenuMusic"})",
                         R"("type":"music","track":"gameplay","state":"off","source":"GameplayMusic"})",
                         R"("type":"music","track":"menu","state":"paused","source":"MenuMusic"})",
                     }));
}

TEST_F(AudioServiceTest, ATrackResumedFromThePauseSoundsAsIfItHadNeverStopped) {
    // The same two seconds of the menu track, once straight through and once with a pause and another track
    // between its first and its second second.
    AudioSource* menuSource = Source("MenuMusic", menu, true);
    AudioSource* gameSource = Source("GameplayMusic", gameplay, true);
    menuSource->Play();
    Run(2.0);
    menuSource->Stop();
    const std::vector<int16_t> straight(recorder.data.begin(), recorder.data.end());
    recorder.data.clear();
    menuSource->Play();
    Run(1.0);
    gameSource->Play();
    Run(0.5);
    menuSource->Play();
    Run(1.0);
    const size_t second = static_cast<size_t>(AudioService::kSampleRate) * 2;
    ASSERT_GE(recorder.data.size(), 5 * second / 2);
    EXPECT_TRUE(
        std::equal(straight.begin(), straight.begin() + static_cast<std::ptrdiff_t>(second), recorder.data.begin()));
    EXPECT_TRUE(std::equal(straight.begin() + static_cast<std::ptrdiff_t>(second), straight.end(),
                           recorder.data.begin() + static_cast<std::ptrdiff_t>(3 * second / 2)));
}

TEST_F(AudioServiceTest, DeactivatingTheObjectStopsItsSourceAndActivatingPlaysOneThatPlaysOnActivation) {
    AudioSource* source = Source("GameplayMusic", gameplay, true);
    source->playOnActivate = true;
    GameObject& object = source->gameObject();
    object.SetActive(false);
    EXPECT_EQ(audio().PlayingMusic(), "");
    object.SetActive(true);
    EXPECT_EQ(audio().PlayingMusic(), "gameplay");
    object.SetActive(false);
    EXPECT_EQ(audio().PlayingMusic(), "");
    source->Play();  // an inactive source plays nothing
    EXPECT_EQ(audio().PlayingMusic(), "");
}

TEST_F(AudioServiceTest, TheMasterVolumeScalesTheMixAndTheGlobalPauseSilencesAndHoldsIt) {
    AudioSource* source = Source("Effects", coin, true);
    source->Play();
    Run(1.0);
    const int full = recorder.Peak(0.0, 1.0);
    audio().SetMasterVolume(0.5f);
    Run(1.0);
    EXPECT_NEAR(recorder.Peak(1.0, 2.0), full / 2, full / 50);
    audio().SetMasterVolume(0.0f);
    Run(0.5);
    EXPECT_EQ(recorder.Peak(2.05, 2.5), 0);
    audio().SetMasterVolume(1.0f);
    Audio::SetPaused(true);
    const int64_t advanced = audio().FramesAdvanced();
    Run(1.0);
    EXPECT_EQ(recorder.Peak(2.55, 3.5), 0);
    EXPECT_GT(audio().FramesAdvanced(), advanced);  // real time goes on, the sound does not
    Audio::SetPaused(false);
    Run(1.0);
    EXPECT_NEAR(recorder.Peak(3.5, 4.5), full, full / 50);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("\"volume\"") != std::string::npos; }),
              3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"("type":"audio","paused":true})"), lines.end());
}

TEST_F(AudioServiceTest, ASeededRunMixesTheSameSamplesWhateverTheFrameTimeSplits) {
    // Real time is counted in audio frames with the fraction carried, so a frame time that is not a whole number
    // of audio frames mixes the same sound as one that is.
    AudioSource* source = Source("MenuMusic", menu, true);
    source->Play();
    Run(1.0);
    const std::vector<int16_t> sixty(recorder.data.begin(), recorder.data.end());
    source->Stop();
    recorder.data.clear();
    driver.SetFrameTime(1.0 / 48.0 + 1e-5);
    source->Play();
    Run(1.0);
    const size_t compare = std::min(sixty.size(), recorder.data.size());
    ASSERT_GT(compare, static_cast<size_t>(AudioService::kSampleRate));
    EXPECT_TRUE(std::equal(sixty.begin(), sixty.begin() + static_cast<std::ptrdiff_t>(compare), recorder.data.begin()));
}

class AudioStateOnlyTest : public AudioServiceTest {
protected:
    AudioStateOnlyTest() : AudioServiceTest(false) {}
};

TEST_F(AudioStateOnlyTest, WithoutMixingTheSourcesKeepTheSameStateAndNothingIsWritten) {
    AudioSource* source = Source("Effects", coin);
    source->Play();
    Run(0.4);
    EXPECT_TRUE(source->IsPlaying());
    Run(0.2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(recorder.data.empty());
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace lr::test
