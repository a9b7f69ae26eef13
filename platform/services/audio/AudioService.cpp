/*
 * Keeps the books of what plays and mirrors each change to the mixer when there is one, so a
 * source's state reads the same with or without a backend. Calls on AudioSource look up the
 * current engine's service, which turns them into effect voices or a claim on the single music
 * stream. EndFrame then moves those records forward by the frame's real time and retires what has
 * run out. Voices and the stream refer to their sources by plain pointer and read volume, loop and
 * clip from them live, so a source has to be stopped before it goes away.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/audio/Audio.h"
#include "platform/services/audio/AudioSource.h"

namespace lr {
namespace {

// The engine's audio service: set as it joins the engine's services, cleared as it leaves them.
struct AudioSlot {
    // Not owned. Null once the service has left, while the slot itself stays with the engine.
    AudioService* service = nullptr;
};

std::string_view SourceName(const AudioSource& source) { return source.gameObject().name; }

}  // namespace

AudioService::AudioService(AudioMixer* backend) : mixer(backend) { clips.reserve(64); }

AudioService::~AudioService() {
    // An engine that went first has already let it go (OnRemoved).
    if (engine) engine->RemoveService(this);
}

AudioService* AudioService::Current() {
    // Checked first because sources and the facade may call with no engine at all; the slot is
    // also absent until a service has been added.
    if (!Engine::HasCurrent()) return nullptr;
    const AudioSlot* slot = Engine::Current().FindExtension<AudioSlot>();
    return slot ? slot->service : nullptr;
}

void AudioService::OnAdded(Engine& owner) {
    AudioSlot& slot = owner.Extension<AudioSlot>();
    if (slot.service && slot.service != this) LogWarning("a second audio service replaces the first");
    slot.service = this;
    engine = &owner;
}

void AudioService::OnRemoved(Engine& owner) {
    AudioSlot* slot = owner.FindExtension<AudioSlot>();
    // A service that was replaced may leave later than its successor joined; the comparison keeps
    // it from clearing the successor's entry.
    if (slot && slot->service == this) slot->service = nullptr;
    engine = nullptr;
}

// --- Clips -----------------------------------------------------------------------------------------------------

AudioClip AudioService::Load(std::string_view name, const std::string& path, ClipKind kind) {
    for (size_t i = 0; i < clips.size(); ++i) {
        // The name alone decides: a second request with another path or kind still gets the clip
        // loaded first.
        if (clips[i].name == name) return AudioClip{static_cast<int32_t>(i)};
    }
    if (!mixer) return {};
    // The mixer's slot number is the index the clip is about to take in `clips`. The entry is
    // pushed only after the mixer succeeds, so a failed load leaves no gap and the next load
    // reuses the number.
    const auto id = static_cast<int32_t>(clips.size());
    int64_t frames = 0;
    std::string error;
    if (!mixer->Load(id, kind, path, frames, error)) {
        LogError("sound %s: %s", path.c_str(), error.c_str());
        return {};
    }
    clips.push_back(Clip{std::string(name), path, kind, frames});
    return AudioClip{id};
}

// The view points into the clip table, so copy the name if it must outlast a later Load, which can
// move the table.
std::string_view AudioService::ClipName(AudioClip clip) const {
    return ValidClip(clip) ? std::string_view(clips[static_cast<size_t>(clip.id)].name) : std::string_view();
}

ClipKind AudioService::Kind(AudioClip clip) const {
    // An invalid clip also reports Effect, so callers that act on the kind test ValidClip first.
    return ValidClip(clip) ? clips[static_cast<size_t>(clip.id)].kind : ClipKind::Effect;
}

double AudioService::Length(AudioClip clip) const {
    // The cast keeps fractions of a second: 66150 frames give 1.5, not 1.
    return ValidClip(clip) ? static_cast<double>(clips[static_cast<size_t>(clip.id)].frames) / kSampleRate : 0.0;
}

// --- Master volume and pause -----------------------------------------------------------------------------------

void AudioService::SetMasterVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 at full volume changes nothing and logs nothing.
    if (volume == master) return;
    master = volume;
    EventLog::Emit("volume", {{"value", master}});
    if (!mixer) return;
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = voices[static_cast<size_t>(v)];
        // The mixer gets one finished product: source 0.5, one-shot scale 0.8 and master 0.5 give
        // 0.2. Paused voices are updated as well, so they resume at the new level.
        if (voice.owner) mixer->SetVoiceVolume(v, voice.owner->volume * voice.volume * master);
    }
    if (musicOwner) mixer->SetMusicVolume(musicOwner->volume * master);
}

void AudioService::SetPaused(bool value) {
    if (value == paused) return;
    paused = value;
    EventLog::Emit("audio", {{"paused", paused}});
    // The pause flags of single voices and of the music stay untouched, so what a source had
    // paused itself is still paused when the global pause ends.
    if (mixer) mixer->SetPaused(paused);
}

std::string_view AudioService::PlayingMusic() const {
    if (!musicOwner || musicPaused) return {};
    return ClipName(musicOwner->clip);
}

int AudioService::ActiveVoices() const {
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.owner; }));
}

// --- Each frame ------------------------------------------------------------------------------------------------

void AudioService::EndFrame() {
    // Real time, frame by frame, with the part of an audio frame left over carried to the next.
    const double exact = frameCarry + static_cast<double>(Time::UnscaledDelta()) * kSampleRate;
    // With a frame of 1/16 s, 2756.25 audio frames are due: three engine frames advance 2756 each
    // while the carry grows to 0.75, and the fourth advances 2757 and leaves 0.
    const auto frames = static_cast<int64_t>(std::floor(exact));
    frameCarry = exact - static_cast<double>(frames);
    framesAdvanced += frames;
    if (!paused && frames > 0) {
        for (Voice& voice : voices) {
            if (!voice.owner || voice.paused || voice.loop) continue;
            voice.left -= frames;
            if (voice.left <= 0) voice = Voice{};  // it has played out, on the backend too
        }
        if (musicOwner && !musicPaused) {
            const int64_t length = clips[static_cast<size_t>(musicOwner->clip.id)].frames;
            musicFrame += frames;
            if (musicOwner->loop && length > 0) {
                // The remainder keeps the overshoot: in a track of 1000 frames, 900 plus 250 lands
                // on 150. The length test above avoids a division by zero; a looping track of
                // length 0 ends through the other branch.
                musicFrame %= length;
            } else if (musicFrame >= length) {
                AudioSource* ended = musicOwner;
                // The owner's own pausedMusicFrame has been -1 since it took the stream, so
                // playing it again starts from the beginning.
                musicOwner = nullptr;
                musicFrame = 0;
                EmitMusic(*ended, "off");
            }
        }
    }
    // Called under the global pause and with zero frames too, so the backend and the recorder
    // still get their turn each engine frame.
    if (mixer) mixer->Advance(frames, record);
}

// --- Sources ---------------------------------------------------------------------------------------------------

void AudioService::EmitMusic(const AudioSource& source, const char* state) const {
    EventLog::Emit("music", {{"track", ClipName(source.clip)}, {"state", state}, {"source", SourceName(source)}});
}

int AudioService::FreeVoice() {
    for (int v = 0; v < kVoiceCount; ++v) {
        if (!voices[static_cast<size_t>(v)].owner) return v;
    }
    return -1;
}

void AudioService::StartEffect(const AudioSource& source, int32_t clip, float scale, bool loop, bool main) {
    const int v = FreeVoice();
    // Returns before the log line, so a dropped effect leaves no `sound` entry.
    if (v < 0) return;  // every voice busy: this one is not heard
    Voice& voice = voices[static_cast<size_t>(v)];
    // Only the scale is stored, not the source's volume, so later volume changes can be multiplied
    // in afresh.
    voice = Voice{&source, clip, clips[static_cast<size_t>(clip)].frames, scale, loop, false, main};
    if (mixer) mixer->StartVoice(v, clip, loop, source.volume * scale * master);
    EventLog::Emit("sound", {{"clip", clips[static_cast<size_t>(clip)].name}, {"source", SourceName(source)}});
}

void AudioService::TakeStreamFrom(AudioSource& owner) {
    // A track its source had already paused was logged then, so it gets no second `paused` line.
    const bool wasPlaying = !musicPaused;
    owner.pausedMusicFrame = musicFrame;
    musicOwner = nullptr;
    if (mixer) mixer->StopMusic();
    if (wasPlaying) EmitMusic(owner, "paused");
}

void AudioService::StartMusicFor(AudioSource& source) {
    // Has to come before musicFrame is overwritten, because the old owner's place is saved from
    // it.
    if (musicOwner && musicOwner != &source) TakeStreamFrom(*musicOwner);
    // A source with no saved place holds -1, which becomes frame 0; one displaced at frame 132300
    // goes on from 3 seconds in.
    musicFrame = std::max<int64_t>(source.pausedMusicFrame, 0);
    source.pausedMusicFrame = -1;
    musicOwner = &source;
    musicPaused = false;
    if (mixer) mixer->StartMusic(source.clip.id, source.loop, source.volume * master, musicFrame);
    EmitMusic(source, "on");
}

void AudioService::PlayMain(AudioSource& source) {
    if (!ValidClip(source.clip)) return;
    if (Kind(source.clip) == ClipKind::Music) {
        // The holder of the stream has three cases: paused, it resumes in place; playing without
        // loop, it restarts at frame 0; playing in a loop, it is left alone.
        if (musicOwner == &source) {
            if (musicPaused) {
                musicPaused = false;
                if (mixer) mixer->PauseMusic(false);
                EmitMusic(source, "on");
            } else if (!source.loop) {
                musicFrame = 0;
                if (mixer) mixer->StartMusic(source.clip.id, false, source.volume * master, 0);
                EmitMusic(source, "on");
            }
            return;
        }
        StartMusicFor(source);
        return;
    }
    // A paused source goes on where it was, one-shots and all.
    bool resumed = false;
    for (int v = 0; v < kVoiceCount; ++v) {
        Voice& voice = voices[static_cast<size_t>(v)];
        if (voice.owner != &source || !voice.paused) continue;
        voice.paused = false;
        if (mixer) mixer->PauseVoice(v, false);
        // Only the source's own clip counts as resumed. If just one-shots were paused, they go on
        // and the clip is started as well.
        resumed = resumed || voice.main;
    }
    if (resumed) return;
    for (int v = 0; v < kVoiceCount; ++v) {
        Voice& voice = voices[static_cast<size_t>(v)];
        if (voice.owner != &source || !voice.main) continue;
        if (voice.loop && voice.clip == source.clip.id && source.loop) return;  // a loop goes on as it is
        // Clearing the old main voice before StartEffect keeps one main voice per source and frees
        // a slot for the new one. One-shots play on.
        voice = Voice{};
        if (mixer) mixer->StopVoice(v);
    }
    StartEffect(source, source.clip.id, 1.0f, source.loop, true);
}

void AudioService::PlayOneShot(const AudioSource& source, AudioClip clip, float scale) {
    if (!ValidClip(clip) || Kind(clip) != ClipKind::Effect) return;
    StartEffect(source, clip.id, scale, false, false);
}

void AudioService::Pause(AudioSource& source) {
    if (musicOwner == &source && !musicPaused) {
        // The source keeps the stream while paused, so its place stays in musicFrame;
        // pausedMusicFrame is used only when another track takes over.
        musicPaused = true;
        if (mixer) mixer->PauseMusic(true);
        EmitMusic(source, "paused");
    }
    for (int v = 0; v < kVoiceCount; ++v) {
        Voice& voice = voices[static_cast<size_t>(v)];
        if (voice.owner != &source || voice.paused) continue;
        voice.paused = true;
        if (mixer) mixer->PauseVoice(v, true);
    }
}

void AudioService::Stop(AudioSource& source) {
    if (musicOwner == &source) {
        musicOwner = nullptr;
        musicFrame = 0;
        if (mixer) mixer->StopMusic();
        // A track waiting for the stream is logged as off too, though the mixer has nothing to
        // stop for it. A second Stop finds neither state and logs nothing.
        EmitMusic(source, "off");
    } else if (source.pausedMusicFrame >= 0) {
        EmitMusic(source, "off");
    }
    source.pausedMusicFrame = -1;
    for (int v = 0; v < kVoiceCount; ++v) {
        Voice& voice = voices[static_cast<size_t>(v)];
        if (voice.owner != &source) continue;
        voice = Voice{};
        if (mixer) mixer->StopVoice(v);
    }
}

void AudioService::SetSourceVolume(const AudioSource& source, float volume) {
    if (!mixer) return;
    for (int v = 0; v < kVoiceCount; ++v) {
        const Voice& voice = voices[static_cast<size_t>(v)];
        if (voice.owner == &source) mixer->SetVoiceVolume(v, volume * voice.volume * master);
    }
    if (musicOwner == &source) mixer->SetMusicVolume(volume * master);
}

bool AudioService::IsPlaying(const AudioSource& source) const {
    // The stream decides for its holder; otherwise only the main voice counts, so a source with
    // just one-shots sounding is not playing. The global pause is not considered.
    if (musicOwner == &source) return !musicPaused;
    return std::any_of(voices.begin(), voices.end(),
                       [&](const Voice& v) { return v.owner == &source && v.main && !v.paused; });
}

bool AudioService::IsPaused(const AudioSource& source) const {
    if (musicOwner == &source) return musicPaused;
    // A track displaced by another counts as paused, even though its source no longer holds the
    // stream.
    if (source.pausedMusicFrame >= 0) return true;
    return std::any_of(voices.begin(), voices.end(),
                       [&](const Voice& v) { return v.owner == &source && v.main && v.paused; });
}

// --- The facade ------------------------------------------------------------------------------------------------
// Each call reads the current engine's service afresh.

void Audio::SetMasterVolume(float volume) {
    if (AudioService* audio = AudioService::Current()) audio->SetMasterVolume(volume);
}

float Audio::MasterVolume() {
    const AudioService* audio = AudioService::Current();
    return audio ? audio->MasterVolume() : 1.0f;
}

void Audio::SetPaused(bool value) {
    if (AudioService* audio = AudioService::Current()) audio->SetPaused(value);
}

bool Audio::Paused() {
    const AudioService* audio = AudioService::Current();
    return audio && audio->Paused();
}

std::string_view Audio::ClipName(AudioClip clip) {
    const AudioService* audio = AudioService::Current();
    return audio ? audio->ClipName(clip) : std::string_view();
}

// --- AudioSource -----------------------------------------------------------------------------------------------

void AudioSource::Play() {
    AudioService* audio = AudioService::Current();
    if (audio && IsActiveAndEnabled()) audio->PlayMain(*this);
}

void AudioSource::Pause() {
    if (AudioService* audio = AudioService::Current()) audio->Pause(*this);
}

void AudioSource::Stop() {
    // No check for an active object, unlike Play, since deactivation and destruction both end
    // here.
    if (AudioService* audio = AudioService::Current()) audio->Stop(*this);
}

void AudioSource::PlayOneShot(AudioClip oneShot, float volumeScale) {
    AudioService* audio = AudioService::Current();
    if (audio && IsActiveAndEnabled()) audio->PlayOneShot(*this, oneShot, volumeScale);
}

bool AudioSource::IsPlaying() const {
    const AudioService* audio = AudioService::Current();
    return audio && audio->IsPlaying(*this);
}

bool AudioSource::IsPaused() const {
    const AudioService* audio = AudioService::Current();
    return audio && audio->IsPaused(*this);
}

void AudioSource::SetVolume(float value) {
    // Stored even with no service, so the next start uses it.
    volume = std::clamp(value, 0.0f, 1.0f);
    if (AudioService* audio = AudioService::Current()) audio->SetSourceVolume(*this, volume);
}

void AudioSource::OnActivate() {
    pausedMusicFrame = -1;  // a clone or a reactivated object starts afresh
    if (playOnActivate) Play();
}

void AudioSource::OnDeactivate() { Stop(); }

// Clears the service's pointers to this source before it is gone; after an earlier OnDeactivate
// there is nothing left to do.
void AudioSource::OnDestroyed() { Stop(); }

}  // namespace lr
