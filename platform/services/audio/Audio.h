#pragma once
// The audio service: clips, voices, one music stream, a master volume and a global pause, for the sources of the
// scene (AudioSource.h). It is an engine service, made and installed by the app or the headless driver with a
// backend mixer: SDL2_mixer in the window (platform/sdl/SdlMixer.h), a software mixer headless
// (platform/headless/HeadlessMixer.h). Game code reaches it through the static Audio facade and AudioSource; with no
// service every call is silent and harmless.
//
// Time: the service counts audio frames (one sample a channel) at kSampleRate. Each engine frame it advances by the
// frame's real time (audio is heard in real time, whatever the time scale), carrying the fraction of a frame
// over, so a run at a fixed frame time plays and mixes the same frames every time. It keeps the state of every
// voice itself (what plays, paused, frames left), so both backends tell the game the same story: when a one-shot
// has ended, which track is playing, where a paused track stands.
//
// Effects are decoded once, when a clip is first loaded; music is streamed from its file. One music track is heard
// at a time: a track that starts takes the stream from the one that had it, which is left paused where it stood and
// takes the stream back, from there, if it is played again.
//
// The event log gets a `sound` line for every effect played (clip, source), a `music` line whenever a track is
// switched on, paused or off, and `volume` and `audio` lines for the master volume and the global pause.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace lr {

class AudioSource;

// A sound the game can play, as the service loaded it. Copied freely; an empty clip plays nothing.
struct AudioClip {
    int32_t id = -1;  // index in the service's clip table
    explicit operator bool() const { return id >= 0; }
    bool operator==(const AudioClip&) const = default;
};

enum class ClipKind : uint8_t {
    Effect,  // decoded whole when loaded, played on a voice; many at once
    Music,   // streamed from its file on the one music stream
};

// Where mixed sound goes besides the speakers: the `--audio-out` file, or a test's buffer. Interleaved 16-bit
// stereo at Audio::kSampleRate.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;
    virtual void Write(const int16_t* samples, size_t frames) = 0;
};

// The backend's half of the seam: decodes, streams and mixes. Voices are numbered 0..kVoiceCount-1; volumes are
// linear, 0..1, with the master volume already applied.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Reads a clip from `path` into slot `clip`: an effect decoded whole, a music track opened for streaming. Sets
    // its length in frames at kSampleRate; false with `error` set when the file cannot be read.
    virtual bool Load(int32_t clip, ClipKind kind, const std::string& path, int64_t& frames, std::string& error) = 0;
    virtual void StartVoice(int voice, int32_t clip, bool loop, float volume) = 0;
    virtual void StopVoice(int voice) = 0;
    virtual void PauseVoice(int voice, bool paused) = 0;
    virtual void SetVoiceVolume(int voice, float volume) = 0;
    // The music stream: `fromFrame` frames into the track.
    virtual void StartMusic(int32_t clip, bool loop, float volume, int64_t fromFrame) = 0;
    virtual void StopMusic() = 0;
    virtual void PauseMusic(bool paused) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    // Everything silent while set, each voice and the stream keeping its own state.
    virtual void SetPaused(bool paused) = 0;
    // Once an engine frame, with the frames of real time that passed: a software mixer mixes them now, a device's
    // mixer (which mixes on its own thread) hands on what it has played. Either passes the mix to `recorder` when
    // there is one.
    virtual void Advance(int64_t frames, AudioRecorder* recorder) = 0;
};

class AudioService final : public EngineService {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kVoiceCount = 24;

    // A service over `mixer` (null: no backend; nothing is heard and clips cannot be loaded, but sources still
    // keep their state). It is its engine's audio while it is among the engine's services; a second one added to
    // the same engine replaces the first, with a warning. One still among an engine's services leaves them when it
    // is destroyed.
    explicit AudioService(AudioMixer* mixer);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;
    // The current engine's audio service, or null.
    static AudioService* Current();

    // Loads a clip once: a second request for the same `name` returns the first clip. `path` is the file, `name`
    // the clip's name in the event log (the file's name without its folder and extension is usual). A file that
    // cannot be read is logged once and gives an empty clip.
    AudioClip Load(std::string_view name, const std::string& path, ClipKind kind);
    std::string_view ClipName(AudioClip clip) const;
    ClipKind Kind(AudioClip clip) const;
    // Length of a clip in seconds (0 for an empty one).
    double Length(AudioClip clip) const;

    // The master volume, 0..1, over every voice and the music.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return master; }
    // The global pause: nothing is heard and nothing advances while it is set.
    void SetPaused(bool paused);
    bool Paused() const { return paused; }

    // The recorder that gets the mix (null: none). It must outlive the service or be removed first.
    void SetRecorder(AudioRecorder* recorder) { record = recorder; }

    // The track that holds the music stream and is playing (empty: none), for tests and the run's checks.
    std::string_view PlayingMusic() const;
    // Effect voices sounding now.
    int ActiveVoices() const;
    // Frames of real time advanced so far.
    int64_t FramesAdvanced() const { return framesAdvanced; }

    void OnAdded(Engine& engine) override;
    void OnRemoved(Engine& engine) override;
    void EndFrame() override;

private:
    friend class AudioSource;

    struct Clip {
        std::string name;
        std::string path;
        ClipKind kind = ClipKind::Effect;
        int64_t frames = 0;
    };
    struct Voice {
        const AudioSource* owner = nullptr;  // null: free
        int32_t clip = -1;
        int64_t left = 0;  // frames left to play (looping voices never run out)
        float volume = 1.0f;
        bool loop = false;
        bool paused = false;
        bool main = false;  // the source's own clip (Play), not a one-shot
    };

    // What sources ask for.
    void PlayMain(AudioSource& source);
    void PlayOneShot(const AudioSource& source, AudioClip clip, float volume);
    void Pause(AudioSource& source);
    void Stop(AudioSource& source);
    void SetSourceVolume(const AudioSource& source, float volume);
    bool IsPlaying(const AudioSource& source) const;
    bool IsPaused(const AudioSource& source) const;

    void StartMusicFor(AudioSource& source);
    // The stream's owner is left paused where it stands.
    void TakeStreamFrom(AudioSource& owner);
    void StartEffect(const AudioSource& source, int32_t clip, float volume, bool loop, bool main);
    int FreeVoice();
    void EmitMusic(const AudioSource& source, const char* state) const;
    bool ValidClip(AudioClip clip) const { return clip.id >= 0 && static_cast<size_t>(clip.id) < clips.size(); }

    AudioMixer* mixer;
    std::vector<Clip> clips;
    std::array<Voice, kVoiceCount> voices{};
    AudioSource* musicOwner = nullptr;  // the source whose track holds the stream
    int64_t musicFrame = 0;             // where the stream stands in its track
    bool musicPaused = false;
    float master = 1.0f;
    bool paused = false;
    double frameCarry = 0.0;  // part of an audio frame not yet advanced
    int64_t framesAdvanced = 0;
    AudioRecorder* record = nullptr;
    Engine* engine = nullptr;  // whose services it is among
};

// The game's face of the current audio service; with none, reads give defaults and writes do nothing.
class Audio {
public:
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    static void SetPaused(bool paused);
    static bool Paused();
    static std::string_view ClipName(AudioClip clip);
};

}  // namespace lr
