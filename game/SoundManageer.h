#pragma once
// The click of the interface's buttons. The operations that stand for a button press call ButtonSound, which
// plays the click only while the player's "soundsetting" is 1. One lives in a game scene; SoundManageer::ins
// points at it.

#include "platform/core/Component.h"
#include "platform/services/audio/AudioSource.h"

namespace lr {

class SoundManageer : public Component {
public:
    static inline SoundManageer* ins = nullptr;

    Ref<AudioSource> buttonSound;

    void ButtonSound();

    void OnCreate() override;
    void OnDestroyed() override;
};

}  // namespace lr
