/*
 * Plays the button click through ins, which the latest component created takes and gives up when
 * destroyed.
 */
#include "game/SoundManageer.h"

#include "game/ProfileKeys.h"
#include "platform/services/Profile.h"

namespace lr {

void SoundManageer::OnCreate() { ins = this; }

void SoundManageer::OnDestroyed() {
    if (ins == this) ins = nullptr;
}

void SoundManageer::ButtonSound() {
    if (Profile::GetInt(keys::kSoundSetting) == 1 && buttonSound) buttonSound->Play();
}

}  // namespace lr
