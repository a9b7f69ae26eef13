#pragma once
// A power-up pickup on the track. Touched by the runner, it starts its power-up (or, for a mystery box or keys,
// raises the menus' flag for the end of the run), shows the power-up's panel and the pickup banner, and leaves the
// track. Its template sets one kind flag; with more than one set, the first in the order of `Kind` counts.
//
// A companion trigger across the track just past it (DestroyPowerUpIfNotPicked, on a child) removes it when the
// runner passes it by, so that the power-up manager can place the next one.

#include "platform/core/Component.h"

namespace lr {

class Pickup : public Component {
public:
    // The kinds, in the order the flags are looked at.
    enum class Kind { JetPack, Hoverboard, PowerShoes, DoubleCoins, Magnet, MysteryBox, Keys, None };

    bool _haveMagnet = false, _haveJet = false, _haveHoverboard = false, _haveSneaker = false, _haveDoubleCoins = false,
         _haveMystryBox = false, _haveKeys = false;

    // The first kind flag that is set.
    Kind FirstKind() const;
    // The kind's name in the event log and in content ("jetPack" ...).
    static const char* KindName(Kind kind);
    // Sets exactly this kind's flag.
    void SetKind(Kind kind);
    // Takes the kind flags of `other` (a pooled pickup made fresh from its template).
    void CopyKind(const Pickup& other);

    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void PickedUpBy(GameObject& runnerObject);
    bool highDevice = true;
};

}  // namespace lr
