/*
 * Plays voices and music through SDL2_mixer and, while a recorder is given, copies the finished
 * mix out to it. Clip ids index one table, which Load fills and the start calls read; until Open
 * has succeeded, the playing calls change pause flags at most. Pauses are remembered per voice,
 * for the music and for the whole mixer, so that lifting the global pause can restore the
 * individual ones. The audio thread fills the ring in PostMix and the main thread drains it in
 * Advance, and they share it through atomics without a lock.
 */
#include "platform/sdl/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/QuietStderr.h"

namespace lr {
namespace {

// Clamping comes first, so 0.5 gives 64 of SDL2_mixer's 128 steps and 1.7 gives 128.
int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

SdlMixer::~SdlMixer() {
    if (!open) return;
    // The hook is removed before the ring goes away with this object, and playback is halted
    // before the clips it reads are freed.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Clip& clip : clips) {
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
        if (clip.music) Mix_FreeMusic(clip.music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixer::Open(std::string& error) {
    QuietStderr quiet;  // ALSA and the audio servers talk on standard error when there is nothing to open
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio (") + SDL_GetError() + ")";
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // Exactly the service's format: SDL converts for a device that wants another, so the recording is the mix.
    if (Mix_OpenAudioDevice(AudioService::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        // The steps already done are undone here and open stays false, so the destructor does not
        // undo them again.
        error = std::string("no audio device (") + Mix_GetError() + ")";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(AudioService::kVoiceCount);
    clips.reserve(64);
    ring = std::make_unique<int16_t[]>(kRingFrames * 2);
    // Hooked only once the ring exists, because the audio thread may enter PostMix from here on.
    Mix_SetPostMix(&SdlMixer::PostMix, this);
    open = true;
    return true;
}

std::string SdlMixer::Description() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL2_mixer on ") + (driver ? driver : "an unknown driver");
}

bool SdlMixer::Load(int32_t clip, ClipKind kind, const std::string& path, int64_t& frames, std::string& error) {
    if (!open) {
        error = "no audio device";
        return false;
    }
    // Ids may come in any order: loading 5 into an empty table makes six slots, and the start
    // calls ignore those still null.
    if (static_cast<size_t>(clip) >= clips.size()) clips.resize(static_cast<size_t>(clip) + 1);
    Clip& slot = clips[static_cast<size_t>(clip)];
    if (kind == ClipKind::Music) {
        slot.music = Mix_LoadMUS(path.c_str());
        if (!slot.music) {
            error = Mix_GetError();
            return false;
        }
        frames = static_cast<int64_t>(std::llround(Mix_MusicDuration(slot.music) * AudioService::kSampleRate));
        return true;
    }
    slot.chunk = Mix_LoadWAV(path.c_str());  // any format SDL2_mixer reads, decoded whole to the device's format
    if (!slot.chunk) {
        error = Mix_GetError();
        return false;
    }
    // alen counts bytes and a 16-bit stereo frame takes 4, so 4096 bytes are 1024 frames.
    frames = static_cast<int64_t>(slot.chunk->alen / (2 * sizeof(int16_t)));
    return true;
}

void SdlMixer::StartVoice(int voice, int32_t clip, bool loop, float volume) {
    if (!open || clip < 0 || static_cast<size_t>(clip) >= clips.size() || !clips[static_cast<size_t>(clip)].chunk) {
        return;
    }
    Mix_Volume(voice, MixVolume(volume));
    Mix_PlayChannel(voice, clips[static_cast<size_t>(clip)].chunk, loop ? -1 : 0);
    voicePaused[static_cast<size_t>(voice)] = false;
    // Started during a global pause, the voice is held at once; its own flag is clear, so
    // SetPaused(false) releases it.
    if (paused) Mix_Pause(voice);
}

void SdlMixer::StopVoice(int voice) {
    if (open) Mix_HaltChannel(voice);
    voicePaused[static_cast<size_t>(voice)] = false;
}

void SdlMixer::PauseVoice(int voice, bool value) {
    voicePaused[static_cast<size_t>(voice)] = value;
    // Under a global pause only the flag changes, and SetPaused(false) acts on it later.
    if (!open || paused) return;
    if (value) {
        Mix_Pause(voice);
    } else {
        Mix_Resume(voice);
    }
}

void SdlMixer::SetVoiceVolume(int voice, float volume) {
    if (open) Mix_Volume(voice, MixVolume(volume));
}

void SdlMixer::StartMusic(int32_t clip, bool loop, float volume, int64_t fromFrame) {
    if (!open || clip < 0 || static_cast<size_t>(clip) >= clips.size() || !clips[static_cast<size_t>(clip)].music) {
        return;
    }
    Mix_VolumeMusic(MixVolume(volume));
    const double at = static_cast<double>(fromFrame) / AudioService::kSampleRate;
    Mix_FadeInMusicPos(clips[static_cast<size_t>(clip)].music, loop ? -1 : 0, 0, at);
    musicPaused = false;
    if (paused) Mix_PauseMusic();
}

void SdlMixer::StopMusic() {
    if (open) Mix_HaltMusic();
    musicPaused = false;
}

void SdlMixer::PauseMusic(bool value) {
    musicPaused = value;
    if (!open || paused) return;
    if (value) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void SdlMixer::SetMusicVolume(float volume) {
    if (open) Mix_VolumeMusic(MixVolume(volume));
}

void SdlMixer::SetPaused(bool value) {
    paused = value;
    if (!open) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
        return;
    }
    // Channels are resumed one by one, since resuming them all would also wake voices paused on
    // their own.
    for (int v = 0; v < AudioService::kVoiceCount; ++v) {
        if (!voicePaused[static_cast<size_t>(v)]) Mix_Resume(v);
    }
    if (!musicPaused) Mix_ResumeMusic();
}

void SdlMixer::PostMix(void* self, uint8_t* stream, int length) {
    auto& mixer = *static_cast<SdlMixer*>(self);
    if (!mixer.recording.load(std::memory_order_relaxed)) return;
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    const size_t frames = static_cast<size_t>(length) / (2 * sizeof(int16_t));
    size_t w = mixer.written.load(std::memory_order_relaxed);
    // Both counters run on in frames and wrap only when indexing, so w - r is the fill: 0 is
    // empty, kRingFrames is full. The acquire pairs with the release in Advance, so a slot is
    // reused only after its Write call has returned.
    const size_t r = mixer.read.load(std::memory_order_acquire);
    // A main thread that has fallen a second behind loses the oldest sound rather than stalling the device.
    const size_t room = kRingFrames - (w - r);
    const size_t take = std::min(frames, room);
    for (size_t i = 0; i < take; ++i, ++w) {
        const size_t at = (w % kRingFrames) * 2;
        mixer.ring[at] = samples[2 * i];
        mixer.ring[at + 1] = samples[2 * i + 1];
    }
    // Stored after the copy with release, so a reader that sees the new count also sees its
    // samples.
    mixer.written.store(w, std::memory_order_release);
}

void SdlMixer::Advance(int64_t /*frames*/, AudioRecorder* recorder) {
    // The device keeps its own time; what it has mixed since the last frame goes to the recorder.
    recording.store(recorder != nullptr, std::memory_order_relaxed);
    if (!recorder || !open) return;
    size_t r = read.load(std::memory_order_relaxed);
    const size_t w = written.load(std::memory_order_acquire);
    while (r < w) {
        const size_t start = r % kRingFrames;
        // A span that crosses the ring's end goes out in two writes: with 300 frames waiting and
        // 100 left before the end, 100 are written, then 200 from the start.
        const size_t count = std::min(w - r, kRingFrames - start);
        recorder->Write(ring.get() + start * 2, count);
        r += count;
    }
    read.store(r, std::memory_order_release);
}

}  // namespace lr
