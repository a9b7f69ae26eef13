/*
 * Switches the three music tracks and plays one-shot effects on the sources the scene has set; a
 * call whose source is unset does nothing. The static music calls go through main, which the
 * instance last created or activated takes. Each of them sets all three tracks, so the result does
 * not depend on which was heard before.
 */
#include "game/SoundManager.h"

#include "game/ProfileKeys.h"
#include "platform/core/GameObject.h"
#include "platform/services/Profile.h"

namespace lr {

void SoundManager::OnCreate() { main = this; }

void SoundManager::OnActivate() { main = this; }

void SoundManager::OnDestroyed() {
    // Another instance may have taken main since; it must stay in place.
    if (main == this) main = nullptr;
}

void SoundManager::OnFirstFrame() {
    if (AudioSource* own = gameObject().GetComponent<AudioSource>()) {
        own->clip = _music;
        // The source gets its clip but is paused at once, so the music does not start from here.
        own->Pause();
    }
}

void SoundManager::OnPause(bool paused) {
    // The system has sent the game to the background (or brought it back): nothing is heard meanwhile, and every
    // sound goes on from where it was.
    Audio::SetPaused(paused);
}

void SoundManager::Music(bool p) {
    if (gameplaySoundAudioSource) gameplaySoundAudioSource->gameObject().SetActive(p);
}

void SoundManager::PlayStartingMusic(bool p) {
    if (!menuSoundAudioSource) return;
    if (p) {
        menuSoundAudioSource->Play();
    } else {
        menuSoundAudioSource->Pause();
    }
}

void SoundManager::PlayEndingMusic(bool p) {
    if (!endingSoundAudioSource) return;
    if (p) {
        endingSoundAudioSource->Play();
    } else {
        endingSoundAudioSource->Pause();
    }
}

void SoundManager::PlaySimpleClip(AudioClip clip) {
    if (Effectsource) Effectsource->PlayOneShot(clip);
}

void SoundManager::CompleteMission() {
    if (UISource) UISource->PlayOneShot(MissionComp);
}

// A stored value other than 1 counts as off.
bool SoundManager::MusicSetting() { return Profile::GetInt(keys::kMusicSetting) == 1; }

bool SoundManager::SoundSetting() { return Profile::GetInt(keys::kSoundSetting) == 1; }

void SoundManager::GameplayMusic() {
    if (!main) return;
    main->Music(true);
    main->PlayEndingMusic(false);
    main->PlayStartingMusic(false);
}

void SoundManager::MusicDown() {
    if (!main) return;
    main->Music(false);
    main->PlayEndingMusic(false);
    main->PlayStartingMusic(false);
}

void SoundManager::EndingMusic() {
    if (!main) return;
    main->Music(false);
    main->PlayEndingMusic(true);
    main->PlayStartingMusic(false);
}

}  // namespace lr
