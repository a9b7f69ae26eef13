#pragma once
// The game's sounds: the three music tracks (menu, gameplay, ending), the sources that play one-shot effects and
// the library of effect clips other components take from it. It decides nothing on its own: the run controller,
// revive and pause, the runner, the guard and the menu controller call it, each after checking the player's
// "musicsetting" or "soundsetting" (only the power-up pickup's item sound plays without a check). One lives in a
// game scene; SoundManager::main points at it.
//
// The gameplay track is switched by activating and deactivating the object of its source (the source plays when
// activated and stops when deactivated); the menu and ending tracks are played and paused.
//
// While the application is paused by the system (sent to the background), all audio is paused.

#include "platform/core/Component.h"
#include "platform/services/audio/AudioSource.h"

namespace lr {

class SoundManager : public Component {
public:
    static inline SoundManager* main = nullptr;

    AudioClip ItemPickup;                                // the power-up manager's pickup, on Effectsource
    AudioClip catchPlayer, GuardStartRun, stumbleGuard;  // the guard's catch, start shout and stumble
    AudioClip crash;                                     // a crash the hoverboard takes, on Effectsource
    AudioClip shakeCan, CanSpray;                        // the runner's spray-can moments, on Effectsource
    AudioClip SaveDeath;                                 // the runner saved by a revive, on Effectsource
    AudioClip MissionComp;                               // a mission completed, on UISource
    Ref<AudioSource> Effectsource;                       // one-shot effects
    Ref<AudioSource> UISource;                           // interface effects
    AudioClip _music;                                    // given to the source on this object on its first frame
    Ref<AudioSource> menuSoundAudioSource;
    Ref<AudioSource> gameplaySoundAudioSource;  // switched by activating and deactivating its object
    Ref<AudioSource> endingSoundAudioSource;    // the death panel's track
    Ref<AudioSource> powerUpStrtaedSound, powerUpEndedSound;

    // The gameplay track on (its object activated) or off (deactivated).
    void Music(bool p);
    // The menu track played (true) or paused (false).
    void PlayStartingMusic(bool p);
    // The ending track played (true) or paused (false).
    void PlayEndingMusic(bool p);
    // Plays `clip` once on Effectsource.
    void PlaySimpleClip(AudioClip clip);
    // Plays MissionComp once on UISource.
    void CompleteMission();

    // The player's switches: "musicsetting" and "soundsetting" hold 1.
    static bool MusicSetting();
    static bool SoundSetting();
    // The music rules the callers keep, on the live sound manager if there is one (the callers check the setting):
    // a run starts or goes on: gameplay on, ending and menu paused;
    static void GameplayMusic();
    // the runner is down or the revive offer is up: gameplay off, ending and menu paused;
    static void MusicDown();
    // the death panel: gameplay off, ending played, menu paused.
    static void EndingMusic();

    void OnCreate() override;
    void OnActivate() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnPause(bool paused) override;
};

}  // namespace lr
