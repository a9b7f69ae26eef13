#pragma once
// The game's effect sounds as the power-ups and coins ask for them. Each cue plays its sound once the sound
// components are in the scene; until then it does nothing. Callers check "soundsetting" themselves where the
// sound is a setting's to silence (every cue but the pickup's item sound).

namespace lr::sound {

// The runner's coin sound, at each coin collected.
void Coin();
// A power-up starts on the runner.
void PowerUpStarted();
// A power-up ends.
void PowerUpEnded();
// The item sound of a power-up pickup, played without a setting check.
void ItemPickup();
// The crash of a hit the hoverboard takes.
void Crash();

}  // namespace lr::sound
