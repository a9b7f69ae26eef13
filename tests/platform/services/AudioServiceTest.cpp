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
#include "platform/headless/HeadlessMixer.h"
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

// What a sound designer's file must be, checked on every shipped clip as the game decodes it: it plays, it never
// reaches full scale, its loudness sits with the others', and a music track goes round its loop point with no
// bigger step than the music itself takes.
TEST(ShippedSounds, EveryClipIsLevelledWithoutClippingAndEveryTrackLoopsWithoutASeam) {
    struct Figures {
        std::string name;
        double peak, loudness;  // dB of full scale; loudness: RMS of the loudest 100 ms (effects), of all (music)
    };
    std::vector<Figures> effects, tracks;
    auto db = [](double v) { return 20.0 * std::log10(v / 32768.0 + 1e-12); };
    for (auto [folder, kind] : {std::pair{"sounds", ClipKind::Effect}, std::pair{"music", ClipKind::Music}}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LR_ASSET_DIR) / folder)) {
            if (entry.path().extension() != ".ogg") continue;
            SCOPED_TRACE(entry.path().string());
            HeadlessMixer mixer(true);
            std::string error;
            int64_t frames = 0;
            ASSERT_TRUE(mixer.Load(0, kind, entry.path().string(), frames, error)) << error;
            ASSERT_GT(frames, 0);
            Collect out;
            if (kind == ClipKind::Effect) {
                mixer.StartVoice(0, 0, false, 1.0f);
                mixer.Advance(frames, &out);
            } else {
                mixer.StartMusic(0, true, 1.0f, 0);
                mixer.Advance(frames + AudioService::kSampleRate / 10, &out);  // round the loop point
            }
            int peak = 0;
            for (int16_t v : out.data) peak = std::max(peak, std::abs(static_cast<int>(v)));
            // Loudness as the sound maker levels it: RMS after a one-pole high-pass at 120 Hz (so the bass does
            // not rule it), over the loudest 100 ms of an effect or over a whole track.
            const size_t length = static_cast<size_t>(frames);
            const size_t window =
                kind == ClipKind::Effect ? std::min<size_t>(AudioService::kSampleRate / 10, length) : length;
            const double a = std::exp(-2.0 * M_PI * 120.0 / AudioService::kSampleRate);
            std::vector<double> energy(length);
            double l1 = 0, r1 = 0, lo = 0, ro = 0;
            for (size_t i = 0; i < length; ++i) {
                const double l = out.data[2 * i], r = out.data[2 * i + 1];
                lo = a * (lo + l - l1);
                ro = a * (ro + r - r1);
                l1 = l;
                r1 = r;
                energy[i] = 0.5 * (lo * lo + ro * ro);
            }
            double loudest = 0, sum = 0;
            for (size_t i = 0; i < length; ++i) {
                sum += energy[i];
                if (i >= window) sum -= energy[i - window];
                if (i + 1 >= window) loudest = std::max(loudest, sum / static_cast<double>(window));
            }
            Figures f{entry.path().stem().string(), db(peak), db(std::sqrt(loudest))};
            EXPECT_LT(f.peak, -0.5) << "the clip comes too near full scale";
            if (kind == ClipKind::Music) {
                std::vector<int> steps;
                for (size_t i = 1; i < static_cast<size_t>(frames); ++i) {
                    steps.push_back(std::abs(out.data[2 * i] - out.data[2 * i - 2]));
                }
                std::sort(steps.begin(), steps.end());
                const auto at = static_cast<size_t>(frames);
                const int seam = std::abs(out.data[2 * at] - out.data[2 * at - 2]);
                EXPECT_LT(seam, steps[steps.size() * 999 / 1000]) << "the loop point is a step the music never takes";
                tracks.push_back(f);
            } else {
                effects.push_back(f);
            }
        }
    }
    EXPECT_GE(effects.size(), 15u);
    EXPECT_EQ(tracks.size(), 3u);
    for (std::vector<Figures>* group : {&effects, &tracks}) {
        std::vector<double> levels;
        for (const Figures& f : *group) levels.push_back(f.loudness);
        std::sort(levels.begin(), levels.end());
        const double median = levels[levels.size() / 2];
        for (const Figures& f : *group) {
            EXPECT_LT(f.loudness, median + 3.0) << f.name << " is much louder than the rest of its kind";
            EXPECT_GT(f.loudness, median - 10.0) << f.name << " is hardly heard beside the rest of its kind";
        }
    }
}

// The facade and the sources hear the current engine's service, and only while it is among that engine's services;
// one that outlives its engine (the window's is made before it) is heard by no later engine.
TEST(AudioServiceOfTheEngine, IsHeardWhileAmongTheEnginesServicesOnly) {
    AudioService service(nullptr);
    {
        HeadlessDriver driver;  // no services of its own
        EXPECT_EQ(AudioService::Current(), nullptr);
        driver.engine().AddService(&service);
        EXPECT_EQ(AudioService::Current(), &service);
        Audio::SetMasterVolume(0.5f);
        EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0.5f);
        driver.engine().RemoveService(&service);
        EXPECT_EQ(AudioService::Current(), nullptr);
        EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1.0f);
        driver.engine().AddService(&service);
    }
    EXPECT_EQ(AudioService::Current(), nullptr);
    HeadlessDriver next;
    EXPECT_EQ(AudioService::Current(), nullptr);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1.0f);
}

}  // namespace
}  // namespace lr::test
