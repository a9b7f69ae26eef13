#pragma once
// Whether the machine can play sound: opens SDL's default audio device and closes it again. Without a sound card
// or an audio server the game plays silent, with one line from the caller; the audio libraries' own messages are
// kept off standard error.

#include <string>

namespace lr {

// Empty when a device opened, else what failed ("no audio device (ALSA: ...)").
std::string ProbeAudio();

}  // namespace lr
