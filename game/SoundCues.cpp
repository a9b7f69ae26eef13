#include "game/SoundCues.h"

namespace lr::sound {

// The sound components fill these in: the runner's coin source, the sound manager's power-up start and end sources,
// and its item-pickup and crash clips on the effects source.
void Coin() {}
void PowerUpStarted() {}
void PowerUpEnded() {}
void ItemPickup() {}
void Crash() {}

}  // namespace lr::sound
