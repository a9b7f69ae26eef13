#include "game/autoplay/RunPilot.h"

#include <algorithm>
#include <cmath>

#include "game/GameController.h"
#include "game/Layers.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "runner/Character.h"
#include "world/BusCarMovementDynamic.h"

namespace lr {
namespace {

constexpr float kLaneX[3] = {-3.0f, 0.0f, 3.0f};
constexpr float kLookAhead = 180.0f;       // units ahead of the runner the pilot reads (6 s at top speed)
constexpr float kRunnerHalfWidth = 0.45f;  // the hit volume's half width, with a little room
constexpr float kRunnerFront = 0.6f;       // from the runner's centre to the front of its hit volume, with room
constexpr float kRunnerBack = 0.6f;
constexpr float kRunnerHeight = 2.0f;      // what stands above this over the feet passes overhead
// A lane change, counted in moments from the press: the runner is clear of the old lane's obstacles after
// kLeaveSteps (its hit volume has moved 1.7 units across, about 0.08 s, plus the frame the key takes to land), and
// meets the new lane's from kMeetStep on (1.3 units across).
constexpr int kLeaveSteps = 2;
constexpr int kMeetStep = 1;
// Jumps and rolls start this long before the obstacle; a jump clears a barrier from about 0.16 s to 0.65 s.
constexpr float kJumpLead = 0.34f;
constexpr float kRollLead = 0.32f;

int LaneIndex(Character::SIDE side) {
    switch (side) {
        case Character::SIDE::Left: return 0;
        case Character::SIDE::Mid: return 1;
        case Character::SIDE::Right: return 2;
    }
    return 1;
}

// The moments (bits) at which a runner at `z` moving at `speed` overlaps [zMin, zMax] coming on at `oncoming`.
std::bitset<RunPilot::kSteps> Moments(float z, float speed, float zMin, float zMax, float oncoming) {
    const float closing = speed + oncoming;
    const float from = (zMin - kRunnerFront - z) / closing;
    const float to = (zMax + kRunnerBack - z) / closing;
    std::bitset<RunPilot::kSteps> bits;
    if (to < 0.0f) return bits;
    const int first = std::max(0, static_cast<int>(std::floor(from / RunPilot::kStepSeconds)));
    const int last = std::min(RunPilot::kSteps - 1, static_cast<int>(std::ceil(to / RunPilot::kStepSeconds)));
    for (int s = first; s <= last; ++s) bits.set(static_cast<size_t>(s));
    return bits;
}

bool Blocked(const std::bitset<RunPilot::kSteps>& mask, int step) {
    return step < RunPilot::kSteps && mask.test(static_cast<size_t>(step));
}

}  // namespace

RunPilot::RunPilot(Engine& owner, InputFeed& input) : engine(owner), feed(input) {
    seen.reserve(512);
    engine.AddService(this);
}

RunPilot::~RunPilot() {
    if (held != Key::Count) feed.KeyUp(held);
    engine.RemoveService(this);
}

void RunPilot::Press(Key key) {
    feed.KeyDown(key);
    held = key;
}

void RunPilot::Look(const Character& runner) {
    const glm::vec3 at = runner.transform().Position();
    const float speed = std::max(GameController::GameSpeed, 1.0f);
    lanes.fill(LaneView{});
    // The ramps ahead in each lane: a wall starting where one ends is the roof it leads onto.
    constexpr int kMaxRamps = 8;
    float rampStart[3][kMaxRamps], rampEnd[3][kMaxRamps];
    int ramps[3] = {0, 0, 0};
    struct Wall {
        float zMin, zMax, oncoming;
        std::bitset<kSteps> moments;
        bool roof;  // reached from a ramp, over the roofs of the walls before it
    };
    constexpr int kMaxWalls = 32;
    Wall wall[3][kMaxWalls];
    int walls[3] = {0, 0, 0};

    seen.clear();
    Physics::OverlapSphere({0.0f, at.y, at.z + kLookAhead * 0.5f - 4.0f}, kLookAhead * 0.5f + 6.0f, seen,
                           LayerBit(kObstacleLayer), false);
    for (const Collider* collider : seen) {
        if (!collider->gameObject().CompareTag("Ramp")) continue;
        const Bounds b = collider->WorldBounds();
        if (b.max.z < at.z - kRunnerBack) continue;
        for (int lane = 0; lane < 3; ++lane) {
            if (std::abs(b.Center().x - kLaneX[lane]) > 1.0f || ramps[lane] == kMaxRamps) continue;
            rampStart[lane][ramps[lane]] = b.min.z;
            rampEnd[lane][ramps[lane]] = b.max.z;
            ++ramps[lane];
            // A ramp is climbed from its foot: never come into its lane beside it.
            lanes[lane].enter |= Moments(at.z, speed, b.min.z - 1.0f, b.max.z, 0.0f);
        }
    }
    for (const Collider* collider : seen) {
        const GameObject& object = collider->gameObject();
        if (object.CompareTag("Ramp")) continue;
        const Bounds b = collider->WorldBounds();
        if (b.max.z < at.z - kRunnerBack) continue;      // passed
        if (b.max.y <= at.y + 0.25f) continue;           // underfoot (a roof the runner is on, a low thing below)
        if (b.min.y >= at.y + kRunnerHeight) continue;   // overhead
        float oncoming = 0.0f;
        if (const auto* vehicle = object.GetComponent<BusCarMovementDynamic>()) {
            // A standing vehicle starts as the runner comes near: count it as coming on from the start.
            oncoming = static_cast<float>(std::abs(vehicle->z));
        }
        const float time = std::max(0.0f, b.min.z - (at.z + kRunnerFront)) / (speed + oncoming);
        const bool high = b.min.y >= at.y + 0.9f;
        const bool low = b.max.y <= at.y + 1.3f;
        const std::bitset<kSteps> moments = Moments(at.z, speed, b.min.z, b.max.z, oncoming);
        for (int lane = 0; lane < 3; ++lane) {
            if (b.max.x < kLaneX[lane] - kRunnerHalfWidth || b.min.x > kLaneX[lane] + kRunnerHalfWidth) continue;
            LaneView& view = lanes[lane];
            view.enter |= moments;
            if (high) {
                view.high = std::min(view.high, time);
            } else if (low) {
                view.low = std::min(view.low, time);
            } else if (walls[lane] < kMaxWalls) {
                wall[lane][walls[lane]++] = {b.min.z, b.max.z, oncoming, moments, false};
            }
        }
    }
    // A wall that starts where a ramp ends is a roof the ramp leads onto, and so is a standing wall that starts
    // where a roof ends (trains coupled behind one another). A runner already in the lane runs over them; none may
    // be entered from beside, from the ramp's foot on.
    for (int lane = 0; lane < 3; ++lane) {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int i = 0; i < walls[lane]; ++i) {
                Wall& w = wall[lane][i];
                if (w.roof || w.oncoming != 0.0f) continue;
                for (int r = 0; r < ramps[lane] && !w.roof; ++r) {
                    if (w.zMin >= rampEnd[lane][r] - 2.0f && w.zMin <= rampEnd[lane][r] + 3.0f) {
                        w.roof = true;
                        lanes[lane].enter |= Moments(at.z, speed, rampStart[lane][r] - 1.0f, w.zMax, 0.0f);
                    }
                }
                for (int j = 0; j < walls[lane] && !w.roof; ++j) {
                    const Wall& before = wall[lane][j];
                    if (j != i && before.roof && w.zMin >= before.zMax - 2.0f && w.zMin <= before.zMax + 1.0f) {
                        w.roof = true;
                    }
                }
                changed = changed || w.roof;
            }
        }
        for (int i = 0; i < walls[lane]; ++i) {
            if (!wall[lane][i].roof) lanes[lane].wall |= wall[lane][i].moments;
        }
    }
}

int RunPilot::Plan(int current) const {
    // best[s][lane]: the most moments a runner in `lane` at moment s stays out of walls, times 8, less its moves.
    // A move from `lane` at s to a neighbour: the old lane must have no wall until the runner has left it, and
    // the new lane must be clear to enter from the moment the runner meets it; it then stays in the new lane.
    int best[kSteps + 1][3];
    for (int lane = 0; lane < 3; ++lane) best[kSteps][lane] = kSteps * 8;
    int firstMove[3] = {current, current, current};
    for (int s = kSteps - 1; s >= 0; --s) {
        for (int lane = 0; lane < 3; ++lane) {
            if (Blocked(lanes[lane].wall, s)) {
                best[s][lane] = s * 8;
                continue;
            }
            int value = best[s + 1][lane];
            int choice = lane;
            for (int to : {lane - 1, lane + 1}) {
                if (to < 0 || to > 2) continue;
                bool clear = true;
                for (int k = 0; k <= kLeaveSteps && clear; ++k) {
                    clear = !Blocked(lanes[lane].wall, s + k) &&
                            (k < kMeetStep || (!Blocked(lanes[to].enter, s + k) && !Blocked(lanes[to].wall, s + k)));
                }
                if (!clear) continue;
                const int arrive = std::min(s + kLeaveSteps, kSteps);
                const int moved = best[arrive][to] - 1;
                if (moved > value) {
                    value = moved;
                    choice = to;
                }
            }
            best[s][lane] = value;
            if (s == 0) firstMove[lane] = choice;
        }
    }
    return firstMove[current];
}

void RunPilot::EndFrame() {
    if (held != Key::Count) {
        feed.KeyUp(held);
        held = Key::Count;
        return;  // a key goes up for a frame before the next goes down
    }
    laneCooldown = std::max(0.0f, laneCooldown - static_cast<float>(Time::Delta()));
    const GameController* controller = GameController::manager;
    Character* runner = Character::main;
    if (!controller || !runner || !controller->isInGame || controller->isPaused || runner->Dead ||
        !runner->CanInput || Time::Scale() == 0.0f) {
        return;
    }
    Look(*runner);

    const int current = LaneIndex(runner->m_Side);
    const float x = runner->transform().Position().x;
    const bool settled = std::abs(x - kLaneX[current]) < 0.5f;
    if (settled && laneCooldown == 0.0f) {
        const int next = Plan(current);
        if (next != current) {
            Press(next > current ? Key::Right : Key::Left);
            laneCooldown = 0.1f;
            return;
        }
    }
    const LaneView& here = lanes[current];
    if (here.high < kRollLead && !runner->InRoll) {
        Press(Key::Down);
    } else if (here.low < kJumpLead && here.high > here.low && runner->IsGrounded() && !runner->InJump) {
        Press(Key::Up);
    }
}

}  // namespace lr
