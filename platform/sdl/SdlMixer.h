#pragma once
// SDL2_mixer as the audio service's backend in the window: effects decoded once into chunks and played on mixer
// channels (one a voice), music streamed from its file with Mix_LoadMUS, volumes and pauses passed straight on.
// The mixing happens on SDL's audio thread; for `--audio-out` the final mix is copied from there into a ring
// (Mix_SetPostMix) and handed to the recorder on the main thread, a frame at a time.
//
// Open fails without a sound device (no card, no audio server): the caller then plays silent.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/audio/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace lr {

class SdlMixer final : public AudioMixer {
public:
    SdlMixer() = default;
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    // Opens the default sound device at the service's rate, 16-bit stereo. False with `error` set when none opens.
    bool Open(std::string& error);
    // The device as SDL names it.
    std::string Description() const;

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

private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
    };
    static void PostMix(void* self, uint8_t* stream, int length);

    bool open = false;
    std::vector<Clip> clips;
    std::array<bool, AudioService::kVoiceCount> voicePaused{};
    bool musicPaused = false;
    bool paused = false;
    // The ring the audio thread fills with what it mixed, while a recorder wants it: interleaved stereo.
    std::atomic<bool> recording{false};
    std::unique_ptr<int16_t[]> ring;
    static constexpr size_t kRingFrames = AudioService::kSampleRate;  // a second
    std::atomic<size_t> written{0};
    std::atomic<size_t> read{0};
};

}  // namespace lr
