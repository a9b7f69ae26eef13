#pragma once
// The headless twin of the SDL mixer: the audio service's backend with no sound device. It reads the same Ogg
// Vorbis files (with stb_vorbis, the decoder SDL2_mixer itself carries) and, when asked to mix, mixes in memory exactly
// the frames the service advances each engine frame, so a run at a fixed frame time with a seed makes the same sound,
// sample for sample, every time.
//
// Without mixing it only reads each clip's length (the service needs it to know when a one-shot has ended), which
// costs nothing per frame: the tests and the plain headless game run that way. With mixing, effects are decoded
// whole when loaded and held as stereo floats; music is streamed from its file a block at a time. Clips at another
// rate than the service's are resampled (linearly), mono ones are heard on both sides.
//
// The mix is the sum of the voices and the music, each times its volume, rounded to 16 bits and clamped; the
// global pause gives silence and holds every voice where it is.

#include <array>
#include <memory>
#include <vector>

#include "platform/services/audio/Audio.h"

namespace lr {

class HeadlessMixer final : public AudioMixer {
public:
    explicit HeadlessMixer(bool mixes);
    ~HeadlessMixer() override;
    HeadlessMixer(const HeadlessMixer&) = delete;
    HeadlessMixer& operator=(const HeadlessMixer&) = delete;

    bool Mixing() const { return mixing; }

    bool Load(int32_t clip, ClipKind kind, const std::string& path, int64_t& frames, std::string& error) override;
    void StartVoice(int voice, int32_t clip, bool loop, float volume) override;
    void StopVoice(int voice) override;
    void PauseVoice(int voice, bool paused) override;
    void SetVoiceVolume(int voice, float volume) override;
    void StartMusic(int32_t clip, bool loop, float volume, int64_t fromFrame) override;
    void StopMusic() override;
    void PauseMusic(bool paused) override;
    void SetMusicVolume(float volume) override;
    void SetPaused(bool paused) override;
    void Advance(int64_t frames, AudioRecorder* recorder) override;

    struct Stream;

private:
    struct Clip {
        ClipKind kind = ClipKind::Effect;
        std::vector<float> samples;      // an effect: stereo, interleaved, at the service's rate
        std::unique_ptr<Stream> stream;  // a music track: its open file
    };
    struct Voice {
        int32_t clip = -1;
        size_t position = 0;  // frames into the clip
        float volume = 1.0f;
        bool loop = false;
        bool paused = false;
    };

    void MixVoices(size_t frames);
    void MixMusic(size_t frames);

    bool mixing;
    std::vector<Clip> clips;
    std::array<Voice, AudioService::kVoiceCount> voices{};
    Stream* music = nullptr;  // the stream of the track on the music stream
    bool musicLoop = false;
    bool musicPaused = false;
    float musicVolume = 1.0f;
    bool paused = false;
    std::vector<float> mix;    // one frame's mix, stereo floats
    std::vector<int16_t> out;  // and as 16-bit samples
};

}  // namespace lr
