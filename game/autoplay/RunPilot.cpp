#include "game/autoplay/RunPilot.h"

#include <algorithm>
#include <cmath>

#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/Layers.h"
#include "game/ProfileKeys.h"
#include "pickups/Coins.h"
#include "pickups/Pickup.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/services/Profile.h"
#include "runner/Character.h"
#include "world/BusCarMovementDynamic.h"
#include "world/DisableBusCarMovement.h"

namespace lr {
namespace {

using Moments = std::bitset<RunPilot::kSteps>;

constexpr float kLaneX[3] = {-3.0f, 0.0f, 3.0f};
constexpr float kLookAhead = 180.0f;       // units ahead of the runner the pilot reads (6 s at top speed)
constexpr float kRunnerHalfWidth = 0.45f;  // the hit volume's half width, with a little room
constexpr float kRunnerFront = 0.6f;       // from the runner's centre to the front of its hit volume, with room
constexpr float kRunnerBack = 0.6f;
// Heights above the track: what starts above kOverhead passes over a runner on the track; a wall no taller than
// kRoofTop can be run on; a runner whose ground is above kUpOnRoofs is up on the roofs (they are at 3.2).
constexpr float kOverhead = 2.0f;
constexpr float kRoofTop = 3.6f;
constexpr float kUpOnRoofs = 2.6f;
// A lane change, counted in moments from the press: the runner is clear of the old lane's obstacles after
// kLeaveSteps (its hit volume has moved 1.7 units across, about 0.08 s, plus the frame the key takes to land), and
// meets the new lane's from kMeetStep on (1.3 units across).
constexpr int kLeaveSteps = 2;
constexpr int kMeetStep = 1;
// Jumps and rolls start this long before the obstacle; a jump clears a barrier from about 0.16 s to 0.65 s.
constexpr float kJumpLead = 0.34f;
constexpr float kRollLead = 0.32f;
// What a plan gains for each moment it meets a coin or a pickup: together never as much as one moment alive (a
// sight of 120 moments holds fewer than 100 coin moments and a pickup spans a handful), so collecting never costs
// the runner its life; a coin row is worth a lane change (kMoveCost in Plan), a pickup more so.
constexpr float kCoinGain = 0.004f;
constexpr float kPickupGain = 0.05f;
// A plan worth less than this many moments dies within 5 s: the time for a board, if the stock has one.
constexpr float kTrapped = static_cast<float>(RunPilot::kSteps) - 20.0f;
// Live game seconds into a run after which the pilot spends a board anyway, once.
constexpr double kBoardAfter = 60.0;
// Seconds before the end of a jet flight from which the pilot picks its landing lane.
constexpr float kLandingLead = 1.2f;
// Where the pilot taps: low on the left, where the play screen has no control (input pixels, y up).
constexpr glm::vec2 kTapAt{120.0f, 200.0f};

int LaneIndex(Character::SIDE side) {
    switch (side) {
        case Character::SIDE::Left: return 0;
        case Character::SIDE::Mid: return 1;
        case Character::SIDE::Right: return 2;
    }
    return 1;
}

// The moments at which a runner at `z` moving at `speed` overlaps [zMin, zMax] coming on at `oncoming`.
Moments Meeting(float z, float speed, float zMin, float zMax, float oncoming) {
    Moments bits;
    const float closing = speed + oncoming;
    const float from = (zMin - kRunnerFront - z) / closing;
    const float to = (zMax + kRunnerBack - z) / closing;
    if (to < 0.0f) return bits;
    const int first = std::max(0, static_cast<int>(std::floor(from / RunPilot::kStepSeconds)));
    const int last = std::min(RunPilot::kSteps - 1, static_cast<int>(std::ceil(to / RunPilot::kStepSeconds)));
    for (int s = first; s <= last; ++s) bits.set(static_cast<size_t>(s));
    return bits;
}

bool At(const Moments& mask, int step) { return step < RunPilot::kSteps && mask.test(static_cast<size_t>(step)); }

// How fast a vehicle comes on toward the runner, and (in `startsIn`) in how many seconds: one driving now comes on
// at its speed; one standing still sets off when the runner reaches its start trigger (a sibling in the patch's
// obstacle group), or never once the runner has passed that trigger, since it has stopped for good.
float VehicleSpeed(const BusCarMovementDynamic& vehicle, float runnerZ, float runnerSpeed, float& startsIn) {
    startsIn = 0.0f;
    const float drive = static_cast<float>(std::abs(vehicle.z));
    if (vehicle.Enabled()) return drive;
    const GameObject* group = vehicle.gameObject().Parent();
    if (!group) return drive;
    for (const GameObject* sibling : group->Children()) {
        const auto* start = sibling->GetComponent<DisableBusCarMovement>();
        if (!start || start->vehicleMovemntScript.Get() != &vehicle) continue;
        const float triggerZ = sibling->transform.Position().z;
        if (triggerZ < runnerZ) return 0.0f;
        startsIn = (triggerZ - runnerZ) / runnerSpeed;
        return drive;
    }
    return drive;
}

}  // namespace

RunPilot::RunPilot(Engine& owner, InputFeed& input) : engine(owner), feed(input) {
    seen.reserve(2048);
    engine.AddService(this);
}

RunPilot::~RunPilot() {
    if (held != Key::Count) feed.KeyUp(held);
    engine.RemoveService(this);
}

void RunPilot::Press(ControlAction action) {
    // The player's own key for the move, as a player who changed the keys would press.
    const PlayerControls& controls = PlayerControls::Get();
    Key key = controls.KeyFor(action, 0);
    if (key == PlayerControls::kNone) key = controls.KeyFor(action, 1);
    if (key == PlayerControls::kNone) return;
    feed.KeyDown(key);
    held = key;
}

void RunPilot::Look(const Character& runner) {
    const glm::vec3 at = runner.transform().Position();
    // The surface the runner runs on (the track, a ramp, a roof), not its feet of the moment: a roll presses the
    // body into the ground, and a jump comes down where it left.
    if (!runner.InRoll) groundY = runner.IsGrounded() ? at.y : std::min(groundY, at.y);
    // On the jet pack, and until its feet are on the ground again after it.
    if (runner._haveJet) {
        flying = true;
    } else if (runner.IsGrounded()) {
        flying = false;
    }
    // On the jet pack the runner covers the track three times as fast. In the flight's last moments the plan is
    // for the landing: at the game's speed again, from where the flight will end.
    float speed = std::max(GameController::GameSpeed * (runner._haveJet ? runner.JetSpeedMultiple : 1.0f), 1.0f);
    float z = at.z;
    if (runner._haveJet) {
        const float left = JetSecondsLeft();
        if (left <= kLandingLead) {
            z += left * speed * (1.0f - 1.0f / std::max(runner.JetSpeedMultiple, 1.0f));
            speed = std::max(GameController::GameSpeed, 1.0f);
        }
    }
    lanes.fill(LaneView{});

    seen.clear();
    Physics::OverlapSphere({0.0f, 0.0f, at.z + kLookAhead * 0.5f - 4.0f}, kLookAhead * 0.5f + 6.0f, seen,
                           LayerBit(kObstacleLayer) | LayerBit(kCollectibleLayer), true);
    for (const Collider* collider : seen) {
        const GameObject& object = collider->gameObject();
        Bounds b = collider->WorldBounds();
        if (object.layer == kCollectibleLayer) {
            See(object, b, z, speed);
            continue;
        }
        if (collider->IsTrigger()) continue;  // an obstacle that no longer counts (a bush or barrier met low)
        if (b.max.z < at.z - kRunnerBack || b.min.y >= kOverhead) continue;  // passed, or overhead
        if (object.CompareTag("Ramp")) {
            for (int lane = 0; lane < 3; ++lane) {
                if (std::abs(b.Center().x - kLaneX[lane]) > 1.0f) continue;
                lanes[lane].ramp |= Meeting(z, speed, b.min.z, b.max.z, 0.0f);
                // A ramp is climbed from its foot: never come into its lane beside it.
                lanes[lane].enter |= Meeting(z, speed, b.min.z - 1.0f, b.max.z, 0.0f);
            }
            continue;
        }
        float oncoming = 0.0f;
        float startsIn = 0.0f;  // seconds until a standing vehicle sets off
        bool standing = false;  // a vehicle standing now: a wall where it stands, whenever it may set off
        if (const auto* vehicle = object.GetComponent<BusCarMovementDynamic>()) {
            oncoming = VehicleSpeed(*vehicle, z, speed, startsIn);
            standing = !vehicle->Enabled();
        }
        const Moments where = standing ? Meeting(z, speed, b.min.z, b.max.z, 0.0f) : Moments();
        // A vehicle that sets off later meets the runner as one that set off now from further away would.
        const float lead = oncoming * startsIn;
        b.min.z += lead;
        b.max.z += lead;
        const float time = std::max(0.0f, b.min.z - (z + kRunnerFront)) / (speed + oncoming);
        const bool high = b.min.y >= 0.9f;
        const bool low = b.max.y <= 1.3f;
        const Moments meeting = Meeting(z, speed, b.min.z, b.max.z, oncoming);
        for (int lane = 0; lane < 3; ++lane) {
            if (b.max.x < kLaneX[lane] - kRunnerHalfWidth || b.min.x > kLaneX[lane] + kRunnerHalfWidth) continue;
            LaneView& view = lanes[lane];
            view.enter |= meeting | where;
            view.solid |= where;
            if (flying && (high || low)) {
                // Coming down from a flight there is no jumping or rolling: what it meets is a wall.
                view.solid |= meeting;
            } else if (high) {
                view.high = std::min(view.high, time);
            } else if (low) {
                view.low = std::min(view.low, time);
            } else if (oncoming > 0.0f) {
                view.moving |= meeting;
            } else if (b.max.y > kRoofTop) {
                view.tall |= meeting;
            } else {
                view.solid |= meeting;
            }
        }
    }
}

void RunPilot::See(const GameObject& object, const Bounds& b, float z, float speed) {
    if (b.max.z < z - kRunnerBack) return;
    bool pickup = false;
    if (const auto* coin = object.GetComponent<Coins>()) {
        if (coin->Collected()) return;
    } else if (object.GetComponent<Pickup>()) {
        pickup = true;
    } else {
        return;
    }
    const Moments meeting = Meeting(z, speed, b.min.z, b.max.z, 0.0f);
    const float x = b.Center().x;
    for (int lane = 0; lane < 3; ++lane) {
        if (std::abs(x - kLaneX[lane]) > 1.0f) continue;
        LaneView& view = lanes[lane];
        if (pickup) {
            view.pickup |= meeting;
        } else if (b.Center().y > kUpOnRoofs) {
            view.roofCoins |= meeting;
        } else {
            view.coins |= meeting;
        }
    }
}

int RunPilot::Plan(int current, bool up) {
    // best[s][lane][h]: how many moments a runner in `lane` at moment s, on the track (h 0) or up on the roofs
    // (h 1), stays alive, less a small cost for each move that grows with how late it comes: a needless move never
    // pays, and a move that has to come comes early, with room to spare.
    //
    // On the track a runner dies in a wall or an oncoming vehicle; a ramp takes it up. Up top it stays up while
    // there is a roof or a ramp under it, dies only in a wall too tall to run on, and comes down where the roofs
    // end. A move to a neighbour: the runner must live in its old lane until it has left it; on the track the new
    // lane must be clear to enter from the moment the runner meets it; up top it steps onto a roof there, or down
    // onto a clear track.
    constexpr float kMoveCost = 0.1f;
    constexpr float kLatenessCost = 0.002f;
    // The masks the search tests, made once.
    Moments deadOnTrack[3], deadUp[3], roofUnder[3], noEntry[3];
    for (int lane = 0; lane < 3; ++lane) {
        const LaneView& v = lanes[lane];
        deadOnTrack[lane] = (v.solid | v.tall | v.moving) & ~v.ramp;
        deadUp[lane] = v.tall;
        roofUnder[lane] = (v.solid | v.ramp) & ~v.tall;
        noEntry[lane] = v.enter | deadOnTrack[lane];
    }
    auto dead = [&](int s, int lane, int h) { return At(h == 1 ? deadUp[lane] : deadOnTrack[lane], s); };
    // What a moment in a lane collects (nothing while flying: the coins and pickups are far below).
    const bool collecting = Character::main && !Character::main->_haveJet;
    auto gain = [&](int s, int lane, int h) {
        if (!collecting) return 0.0f;
        const LaneView& v = lanes[lane];
        if (h == 1) return At(v.roofCoins, s) ? kCoinGain : 0.0f;
        return (At(v.coins, s) ? kCoinGain : 0.0f) + (At(v.pickup, s) ? kPickupGain : 0.0f);
    };
    auto heightAfter = [&](int s, int lane, int h) {
        return At(lanes[lane].ramp, s) || (h == 1 && At(lanes[lane].solid, s)) ? 1 : 0;
    };
    float best[kSteps + 1][3][2];
    for (int lane = 0; lane < 3; ++lane) best[kSteps][lane][0] = best[kSteps][lane][1] = static_cast<float>(kSteps);
    int firstMove = current;
    for (int s = kSteps - 1; s >= 0; --s) {
        for (int lane = 0; lane < 3; ++lane) {
            for (int h = 0; h < 2; ++h) {
                if (dead(s, lane, h)) {
                    best[s][lane][h] = static_cast<float>(s);
                    continue;
                }
                const int stayH = s + 1 < kSteps ? heightAfter(s + 1, lane, h) : h;
                const float here = gain(s, lane, h);
                float value = best[s + 1][lane][stayH] + here;
                int choice = lane;
                for (int to : {lane - 1, lane + 1}) {
                    if (to < 0 || to > 2) continue;
                    bool alive = true;
                    bool roofs = h == 1;  // up top, and a roof (or ramp) under every moment of the step across
                    bool track = true;    // the new lane clear to enter on the track
                    for (int k = 0; k <= kLeaveSteps && alive; ++k) {
                        alive = !dead(s + k, lane, h);
                        if (k < kMeetStep) continue;
                        roofs = roofs && At(roofUnder[to], s + k);
                        track = track && !At(noEntry[to], s + k);
                    }
                    if (!alive || !(roofs || track)) continue;
                    const int arrive = std::min(s + kLeaveSteps, kSteps);
                    const float moved =
                        best[arrive][to][roofs ? 1 : 0] + here - kMoveCost - kLatenessCost * static_cast<float>(s);
                    if (moved > value) {
                        value = moved;
                        choice = to;
                    }
                }
                best[s][lane][h] = value;
                if (s == 0 && lane == current && h == (up ? 1 : 0)) {
                    firstMove = choice;
                    planValue = value;
                }
            }
        }
    }
    return firstMove;
}

int RunPilot::NearestEnd(int current) const {
    size_t first[3];
    for (int l = 0; l < 3; ++l) {
        const Moments dead = (lanes[l].solid | lanes[l].tall | lanes[l].moving) & ~lanes[l].ramp;
        first[l] = kSteps;
        for (size_t s = 0; s < kSteps; ++s) {
            if (dead.test(s)) {
                first[l] = s;
                break;
            }
        }
    }
    int lane = current;  // ties stay put
    for (int l = 0; l < 3; ++l) {
        if (first[l] < first[lane]) lane = l;
    }
    return lane == current ? current : (lane > current ? current + 1 : current - 1);
}

void RunPilot::EndFrame() {
    const FrameStats::PilotScope timed;  // the run report keeps the player's thinking out of the game's frame
    const GameController* controller = GameController::manager;
    Character* runner = Character::main;
    // The run's clock: it counts while the run is live and starts again in a scene where play has not been pressed
    // yet (each run after a reload). The tutorial run has no length: the pilot plays it to its end.
    if (!controller || !controller->onlyOnce) {
        runClock = 0.0;
        boardSpent = false;
    } else if (controller->isInGame && !controller->isPaused && runner && !runner->Dead &&
               Profile::GetInt(keys::kTutorialPlayed) == 1) {
        runClock += Time::Delta();
    }
    if (held != Key::Count) {
        feed.KeyUp(held);
        held = Key::Count;
        return;  // a key goes up for a frame before the next goes down
    }
    if (tapStep > 0) {
        DoubleTapStep();
        return;
    }
    laneCooldown = std::max(0.0f, laneCooldown - static_cast<float>(Time::Delta()));
    if (!controller || !runner || !controller->isInGame || controller->isPaused || runner->Dead || !runner->CanInput ||
        Time::Scale() == 0.0f) {
        return;
    }
    // Held by a tutorial lesson: give the move it waits for, as a player following the hint would.
    if (runner->isStopController || runner->stopInputForTutorial) {
        const ControlAction awaited = controller->tutRight  ? ControlAction::Right
                                      : controller->tutLeft ? ControlAction::Left
                                      : controller->tutUp   ? ControlAction::Jump
                                      : controller->tutDown ? ControlAction::Roll
                                                            : ControlAction::Count;
        if (awaited != ControlAction::Count) Press(awaited);
        return;
    }
    // The scene is read and the plan made every third frame (the plan's moments are three frames long); in
    // between, the times to the next jump and roll count down.
    const bool looking = --framesToLook <= 0;
    if (looking) {
        Look(*runner);
        framesToLook = kFramesPerLook;
    } else {
        for (LaneView& view : lanes) {
            view.low -= static_cast<float>(Time::Delta());
            view.high -= static_cast<float>(Time::Delta());
        }
    }

    // Plans go from the lane the runner heads for, even while it is still on its way there: a second move of a
    // plan comes as soon as the first has taken the runner out of its old lane.
    const int current = LaneIndex(runner->m_Side);
    // Up on the roofs while the surface it runs on is at roof height (a jump from the track does not count): a
    // runner that stepped off a roof is falling, and steps from roof to roof are behind it.
    const bool up = groundY > kUpOnRoofs;
    if (LetGo()) {
        // Past the run length: no more dodging. On the track it heads for the lane where a wall or a vehicle comes
        // first, so the run ends within seconds; up on the roofs it runs on until it comes down or hits one.
        if (looking && laneCooldown == 0.0f && !up) {
            const int next = NearestEnd(current);
            if (next != current) {
                Press(next > current ? ControlAction::Right : ControlAction::Left);
                laneCooldown = 0.1f;
            }
        }
        return;
    }
    // On the jet pack nothing can hit the runner: it keeps its lane until the flight's last moments, then picks the
    // lane to come down in.
    if (runner->_haveJet && JetSecondsLeft() > kLandingLead) return;
    if (looking && laneCooldown == 0.0f) {
        const int next = Plan(current, up);
        if (WantsBoard(*runner)) {
            boardSpent = true;
            tapStep = 4;
            DoubleTapStep();
            return;
        }
        if (next != current) {
            Press(next > current ? ControlAction::Right : ControlAction::Left);
            laneCooldown = 0.1f;
            return;
        }
    }
    if (up) return;  // nothing to jump or roll under up on the roofs
    const LaneView& here = lanes[current];
    if (here.high < kRollLead && !runner->InRoll) {
        Press(ControlAction::Roll);
    } else if (here.low < kJumpLead && here.high > here.low && runner->IsGrounded() && !runner->InJump) {
        Press(ControlAction::Jump);
    }
}

float RunPilot::JetSecondsLeft() {
    const PowerUpsManager* powerUps = PowerUpsManager::ins;
    if (!powerUps || !powerUps->jetsImage) return 0.0f;
    return powerUps->jetsImage->fillAmount * powerUps->jetsTime;
}

bool RunPilot::WantsBoard(const Character& runner) const {
    if (boardSpent || !_ads_manager::deviceRamCapability || Profile::GetInt(keys::kTotalHoverBoard) <= 0) return false;
    if (runner._haveMagnet || runner._haveJet || runner._haveHoverboard || runner._have2XCoins || runner._haveSneaker) {
        return false;
    }
    const PowerUpsManager* powerUps = PowerUpsManager::ins;
    if (powerUps && (powerUps->ifPowerUpActivated || powerUps->isPowerupPresentInEnv)) return false;
    return planValue < kTrapped || runClock >= kBoardAfter;
}

void RunPilot::DoubleTapStep() {
    // Down, up, down, up: a frame each, so the recogniser sees two taps well inside its window.
    if (tapStep % 2 == 0) {
        feed.TouchDown(0, kTapAt);
    } else {
        feed.TouchUp(0, kTapAt);
    }
    --tapStep;
}

}  // namespace lr
