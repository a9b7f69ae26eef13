/*
 * Turns a trigger contact into a started power-up. The seven kind flags are reduced to one Kind,
 * and PickedUpBy uses it to choose the runner's call, the panel, the banner and the particles.
 * Manager, runner, camera and menus are each checked for null, so a scene without one of them
 * skips only that share of the work. Removal from the track is the last step of a pickup, because
 * the manager may hand the same object out again, with its flags renewed by CopyKind.
 */
#include "pickups/Pickup.h"

#include "ads/_ads_manager.h"
#include "chase/CameraFollow.h"
#include "pickups/PowerUpsManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Haptics.h"
#include "runner/Character.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// The banner's icon (an index into the manager's powerUpImages) and text of each kind; keys have no banner.
struct Banner {
    // The value -1 goes with a null text and never serves as an index, because PickedUpBy tests
    // the text before it looks at the icon.
    int icon;
    const char* text;
};

// Without a default label, a compiler that warns about unhandled enumerators points here when a
// kind is added.
Banner BannerOf(Pickup::Kind kind) {
    switch (kind) {
        case Pickup::Kind::JetPack: return {4, "FLYING JET PICKED UP"};
        case Pickup::Kind::Hoverboard: return {0, "HOVERBOARD PICKED UP"};
        case Pickup::Kind::PowerShoes: return {3, "POWER SHOES PICKED UP"};
        case Pickup::Kind::DoubleCoins: return {2, "2X COINS PICKED UP"};
        case Pickup::Kind::Magnet: return {1, "MAGNET PICKED UP"};
        // The mystery box has an icon of its own after the jet pack's.
        case Pickup::Kind::MysteryBox: return {5, "MYSTERY BOX PICKED UP"};
        case Pickup::Kind::Keys:
        case Pickup::Kind::None: break;
    }
    return {-1, nullptr};
}

void Play(const Ref<ParticleEffect>& effect) {
    if (effect) effect->Play();
}

}  // namespace

// With both _haveMagnet and _haveJet set the answer is JetPack, because the jet is tested first.
// The order of these tests is the priority, so it must stay in step with the enum.
Pickup::Kind Pickup::FirstKind() const {
    if (_haveJet) return Kind::JetPack;
    if (_haveHoverboard) return Kind::Hoverboard;
    if (_haveSneaker) return Kind::PowerShoes;
    if (_haveDoubleCoins) return Kind::DoubleCoins;
    if (_haveMagnet) return Kind::Magnet;
    if (_haveMystryBox) return Kind::MysteryBox;
    if (_haveKeys) return Kind::Keys;
    return Kind::None;
}

// These strings go out in the "pickup" and "placed" events, so a renamed one changes what readers
// of the log see.
const char* Pickup::KindName(Kind kind) {
    switch (kind) {
        case Kind::JetPack: return "jetPack";
        case Kind::Hoverboard: return "hoverboard";
        case Kind::PowerShoes: return "powerShoes";
        case Kind::DoubleCoins: return "doubleCoins";
        case Kind::Magnet: return "magnet";
        case Kind::MysteryBox: return "mysteryBox";
        case Kind::Keys: return "keys";
        case Kind::None: break;
    }
    return "none";
}

// Each flag is assigned, not merely raised, so a kind set earlier is dropped; Kind::None clears
// all seven.
void Pickup::SetKind(Kind kind) {
    _haveJet = kind == Kind::JetPack;
    _haveHoverboard = kind == Kind::Hoverboard;
    _haveSneaker = kind == Kind::PowerShoes;
    _haveDoubleCoins = kind == Kind::DoubleCoins;
    _haveMagnet = kind == Kind::Magnet;
    _haveMystryBox = kind == Kind::MysteryBox;
    _haveKeys = kind == Kind::Keys;
}

// Copies the raw flags and not just the first kind, so a template with several set keeps them all.
// A new flag must be added here too, or a reused pickup would keep its old value.
void Pickup::CopyKind(const Pickup& other) {
    _haveMagnet = other._haveMagnet;
    _haveJet = other._haveJet;
    _haveHoverboard = other._haveHoverboard;
    _haveSneaker = other._haveSneaker;
    _haveDoubleCoins = other._haveDoubleCoins;
    _haveMystryBox = other._haveMystryBox;
    _haveKeys = other._haveKeys;
}

// Read once at creation: a later change of the device flag does not reach pickups that already
// exist, those waiting in the pool included.
void Pickup::OnCreate() { highDevice = _ads_manager::deviceRamCapability; }

void Pickup::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    if (object.CompareTag("Player")) {
        PickedUpBy(object);
    } else if (object.CompareTag("Nothing")) {
        if (PowerUpsManager::ins) {
            PowerUpsManager::ins->RemovePickup(gameObject());
        } else {
            gameObject().engine().Destroy(&gameObject());
        }
    }
    if (highDevice) Haptics::Peek();
}

void Pickup::PickedUpBy(GameObject& runnerObject) {
    PowerUpsManager* manager = PowerUpsManager::ins;
    // The manager's next OnFrame takes this flag up and starts the slow motion and the banner's
    // timers.
    if (manager) manager->isPowerUpPickedUp = true;
    Character* runner = runnerObject.GetComponent<Character>();
    // Taken once, before the switch: the mystery box and keys branches clear their own flag, so a
    // later FirstKind() could answer None and lose the banner and the particles.
    const Kind kind = FirstKind();
    EventLog::Emit("pickup", {{"kind", KindName(kind)}});
    auto show = [](const Ref<GameObject>& panel) {
        if (panel) panel->SetActive(true);
    };
    switch (kind) {
        case Kind::JetPack:
            if (runner) runner->EnableJet();
            if (manager) show(manager->jetsUI);
            if (runner) runner->_haveJet = true;
            if (CameraFollow::ins) CameraFollow::ins->_status = CameraFollow::CameraStatus::OnJet;
            break;
        case Kind::Hoverboard:
            if (runner) runner->EnableHoverboards();
            if (manager) show(manager->hoverboardUI);
            if (runner) runner->_haveHoverboard = true;
            break;
        case Kind::PowerShoes:
            if (manager) {
                // CountDown runs the shoes bar down only while this flag is set; the double coins
                // and magnet flags below work the same way.
                manager->isShoes = true;
                show(manager->shoesUI);
            }
            if (runner) {
                runner->EnableSneakers();
                runner->_haveSneaker = true;
            }
            break;
        case Kind::DoubleCoins:
            if (manager) {
                manager->is2XCoins = true;
                show(manager->coins2XUI);
            }
            if (runner) {
                runner->Enable2XCoins();
                runner->_have2XCoins = true;
            }
            break;
        case Kind::Magnet:
            if (manager) {
                manager->isMagnet = true;
                show(manager->magnetUI);
            }
            if (runner) {
                runner->EnableMagnet();
                runner->_haveMagnet = true;
            }
            break;
        case Kind::MysteryBox:
            _haveMystryBox = false;
            // While this is set, Placement draws another template in place of the mystery box, if
            // there is more than one.
            if (UIManager::ins) UIManager::ins->isMysteryBoxPickedUp = true;
            break;
        case Kind::Keys:
            _haveKeys = false;
            if (UIManager::ins) UIManager::ins->isKeysPickedUp = true;
            break;
        case Kind::None: break;
    }
    // Lets Placement count down again, unless ifPowerUpActivated still holds it back.
    if (manager) manager->isPowerupPresentInEnv = false;

    const Banner banner = BannerOf(kind);
    if (manager && banner.text) {
        show(manager->pickedUpImage);
        const auto& icons = manager->powerUpImages;
        int icon = banner.icon;
        // With five icons, the mystery box's 5 is out of range and becomes 4. With only three, the
        // power shoes' 3 also becomes 4, which the next line finds out of range, so the banner
        // shows its text without an icon.
        if (icon >= static_cast<int>(icons.size()) || !icons[static_cast<size_t>(icon)]) icon = 4;  // the jet's
        if (icon < static_cast<int>(icons.size())) show(icons[static_cast<size_t>(icon)]);
        if (manager->powerUpName) manager->powerUpName->SetText(banner.text);
    }

    if (runner) {
        // On a low-end phone only double coins and the mystery box play an effect; the other kinds
        // play theirs behind highDevice.
        switch (kind) {
            case Kind::JetPack:
            case Kind::Hoverboard:
            case Kind::PowerShoes:
                if (highDevice) {
                    Play(runner->coinParticle);
                    Play(runner->particleSystemOnRemaingPowerup);
                }
                break;
            case Kind::DoubleCoins:
                Play(runner->coins2XPickedUpParticleSystem);
                if (highDevice) {
                    Play(runner->coinParticle);
                    Play(runner->coins2XPickedUpParticleSystem);
                }
                break;
            case Kind::Magnet:
                if (highDevice) {
                    Play(runner->coinParticle);
                    Play(runner->MagnetPickedUpParticleSystem);
                }
                break;
            case Kind::MysteryBox:
                Play(runner->particleSystemOnRemaingPowerup);
                if (highDevice) {
                    Play(runner->powerUpEnded);
                    Play(runner->coinParticle);
                    Play(runner->particleSystemOnRemaingPowerup);
                }
                break;
            case Kind::Keys:
                if (highDevice) {
                    Play(runner->powerUpEnded);
                    Play(runner->coinParticle);
                    Play(runner->particleSystemOnRemaingPowerup);
                }
                break;
            case Kind::None: break;
        }
    }

    if (manager && manager->pickedUpImage) {
        // For kinds with a banner the panel was made active above, before its animation starts.
        // ReverseAnimatorOnPublic later plays it back out.
        if (Animator* animator = manager->pickedUpImage->GetComponent<Animator>()) animator->Play("PowerUpPicked");
    }
    if (manager) {
        manager->RemovePickup(gameObject());
    } else {
        gameObject().engine().Destroy(&gameObject());
    }
}

}  // namespace lr
