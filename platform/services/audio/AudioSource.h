#pragma once
// A source of sound on a scene object: its own clip, played, paused and stopped, looping or not, and one-shot
// clips laid over it. What it plays is heard through the current audio service (Audio.h); with none it keeps its
// state and is silent.
//
// - Play: starts the source's clip from the beginning, or from where it was paused; a playing clip starts over,
//   except a looping one (a music track), which goes on as it is.
// - Pause: holds the clip (and the source's one-shots) where they are; Play goes on from there.
// - Stop: ends the clip and the one-shots.
// - PlayOneShot: plays a clip once over whatever the source plays, with a volume scale; Stop ends it too.
// - A source with `playOnActivate` plays its clip each time its object becomes active, and every source stops when
//   its object is deactivated or destroyed, so a track can be switched by showing and hiding its object.
//
// A clip of the music kind plays on the one music stream (see AudioService); one-shots are for effects.

#include "platform/core/Component.h"
#include "platform/services/audio/Audio.h"

namespace lr {

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1.0f;  // 0..1, under the master volume
    bool loop = false;
    bool playOnActivate = false;

    void Play();
    void Pause();
    void Stop();
    void PlayOneShot(AudioClip oneShot, float volumeScale = 1.0f);
    // Whether the source's own clip is sounding (not paused, not ended).
    bool IsPlaying() const;
    bool IsPaused() const;
    // Sets `volume` and applies it to what is sounding.
    void SetVolume(float value);

    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroyed() override;

private:
    friend class AudioService;
    // A paused music track's place, while another holds the stream; -1 while it is not paused.
    int64_t pausedMusicFrame = -1;
};

}  // namespace lr
