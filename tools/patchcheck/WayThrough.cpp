#include "tools/patchcheck/WayThrough.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace lr {
namespace {

constexpr float kLanes[3] = {-3.0f, 0.0f, 3.0f};
// A moving vehicle's start trigger is a volume 0.5 deep centred on its z; the runner sets it off on touching it.
constexpr float kTriggerHalfDepth = 0.25f;
// A moving vehicle stops when the volume in front of it (from 0.05 to 0.55 ahead of its front) meets an obstacle.
constexpr float kVehicleFrontReach = 0.55f;
// Heights within this of a surface count as standing on it; it only absorbs rounding.
constexpr float kStandTolerance = 1e-3f;
// A lane change closer than this to its lane counts as arrived.
constexpr float kArrived = 0.01f;
// Obstacles this close to the hit volume along z are looked at in a step.
constexpr float kNearMargin = 0.05f;
// A free stretch must reach this many steps beyond the point where every runner state has settled before the
// search folds its states into the three settled ones (so a move begun just before the fold is not missed).
constexpr int kFoldMargin = 15;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// An obstacle's collider as the search sees it.
struct Solid {
    float lane = 0.0f;
    float halfWidth = 0.0f;
    float bottom = 0.0f, top = 0.0f;
    float z0 = 0.0f, z1 = 0.0f;  // at its starting place
    bool wedge = false;          // a ramp: solid under a surface rising from the track at z0 to top at z1
    bool roof = false;           // a standing train: its top can be run on
    bool moving = false;
    bool stopsVehicles = true;                        // everything but a bush stops a moving vehicle that reaches it
    int startStep = std::numeric_limits<int>::max();  // first step at which a moving vehicle has driven
    float travelPerStep = 0.0f;
    float maxTravel = 0.0f;
};

// A solid near the runner at one step, where it is at that step.
struct Near {
    int solid;
    float z0, z1;
};

// One runner state after a physics step.
struct State {
    float x = 0.0f, y = 0.0f, vy = 0.0f;
    int8_t target = 1;  // lane heading for, 0 left .. 2 right
    int8_t roll = 0;    // halved steps of the roll still to come; 0 none; -1 the step after a roll ends
    bool airborne = false;
    bool landed = false;  // landed this step: the ground check has not seen it yet, so no jump
    uint8_t lanes = 0;    // start lanes from which this state is reached
};

enum class Move { None, Left, Right, Jump, Roll };
constexpr Move kMoves[] = {Move::None, Move::Left, Move::Right, Move::Jump, Move::Roll};

// States of one step, merged by a key that rounds them to a fine grid (0.05 across, 0.025 up, 0.25 in vertical
// speed); states that round alike are the same state to the search.
class StateSet {
public:
    // Empties the set; the table is kept, and its slots are told apart from old ones by a generation number.
    void Clear() {
        states.clear();
        if (slots.empty()) slots.assign(1024, Slot{});
        ++generation;
    }
    void Insert(const State& s) {
        if (states.size() * 2 >= slots.size()) Grow();
        const uint64_t key = Key(s);
        const size_t mask = slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.generation != generation) {
                slot = {key, generation, static_cast<uint32_t>(states.size())};
                states.push_back(s);
                return;
            }
            if (slot.key == key) {
                states[slot.index].lanes |= s.lanes;
                return;
            }
        }
    }
    std::vector<State> states;

private:
    // The key is kept in its slot, so a probe reads one place in memory.
    struct Slot {
        uint64_t key = 0;
        uint32_t generation = 0;
        uint32_t index = 0;
    };
    static uint64_t Key(const State& s) {
        // Rounds half away from zero as std::lround does (in double a float plus a half is exact), without the
        // library call, which was a tenth of the search.
        const auto q = [](float v, float scale, int64_t offset) {
            const float scaled = v * scale;
            const auto rounded = static_cast<int64_t>(static_cast<double>(scaled) + std::copysign(0.5, scaled));
            return static_cast<uint64_t>(std::clamp<int64_t>(rounded + offset, 0, 4095));
        };
        return static_cast<uint64_t>(s.target) | q(s.x + 3.0f, 20.0f, 0) << 2 |
               static_cast<uint64_t>(s.roll + 1) << 14 | static_cast<uint64_t>(s.airborne) << 20 |
               static_cast<uint64_t>(s.landed) << 21 | q(s.y, 40.0f, 0) << 22 |
               (s.airborne ? q(s.vy, 4.0f, 2048) : 0) << 34;
    }
    static size_t Hash(uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<size_t>(key);
    }
    void Grow() {
        std::vector<Slot> old(slots.size() * 2, Slot{});
        old.swap(slots);
        const size_t mask = slots.size() - 1;
        for (const Slot& from : old) {
            if (from.generation != generation) continue;
            size_t i = Hash(from.key) & mask;
            while (slots[i].generation == generation) i = (i + 1) & mask;
            slots[i] = from;
        }
    }
    std::vector<Slot> slots;
    uint32_t generation = 0;
};

class Search {
public:
    Search(const std::vector<ObstacleDef>& obstacles, const RunSpeed& speed, const RunnerModel& model)
        : runner(model),
          advance(speed.forward * model.step),
          dodge(std::clamp(model.step * speed.dodge, 0.0f, 1.0f)),
          rollSteps(std::max(1, static_cast<int>(std::floor(model.rollTime / model.step + 1e-4f)))),
          moveSteps(std::max(1, static_cast<int>(std::lround(model.moveInterval / model.step)))) {
        for (const ObstacleDef& def : obstacles) solids.push_back(SolidOf(def));
        for (size_t i = 0; i < solids.size(); ++i) {
            if (solids[i].moving) PlanVehicle(obstacles[i], solids[i]);
        }
        float clearZ = 0.0f;
        for (const Solid& s : solids) clearZ = std::max(clearZ, s.z1);
        endStep = solids.empty() ? 0 : static_cast<int>(std::ceil((clearZ + runner.halfSize) / advance)) + 1;
        ListNearSolids();
        jumpSteps = FallSteps(runner.groundLift, runner.jumpPower, 0) + 1;
        lateralSteps = 0;
        for (float d = 6.0f; d > kArrived; d *= 1.0f - dodge) ++lateralSteps;
    }

    WayThroughResult Run() {
        WayThroughResult result;
        std::vector<int> furthest(3, -1);
        StateSet current, next;
        current.Clear();
        for (int lane = 0; lane < 3; ++lane) {
            State s;
            s.x = kLanes[lane];
            s.target = static_cast<int8_t>(lane);
            s.lanes = static_cast<uint8_t>(1 << lane);
            if (!Hits(s, 0)) current.Insert(s);
        }
        int k = 0;
        while (!current.states.empty() && k < endStep) {
            for (const State& s : current.states) {
                for (int lane = 0; lane < 3; ++lane) {
                    if (s.lanes & (1 << lane)) furthest[lane] = k;
                }
            }
            if (Fold(current, k)) continue;
            next.Clear();
            // Moves are tried at every moveSteps-th step only; between those the runner carries on.
            const size_t moves = k % moveSteps == 0 ? std::size(kMoves) : 1;
            for (const State& s : current.states) {
                for (size_t m = 0; m < moves; ++m) {
                    const Move move = kMoves[m];
                    State n;
                    if (Advance(s, move, k, n)) next.Insert(n);
                }
            }
            std::swap(current, next);
            ++k;
        }
        int through = 0;
        if (k >= endStep) {
            for (const State& s : current.states) through |= s.lanes;
        }
        result.blockedLanes = kAllStartLanes & ~through;
        if (result.blockedLanes != 0) Locate(result, furthest);
        return result;
    }

    // One runner from `lane` making only the scripted moves, each where its front reaches the move's z.
    ScriptedRunResult Script(const std::vector<MoveAt>& moves, int lane) const {
        ScriptedRunResult result;
        State s;
        s.x = kLanes[lane];
        s.target = static_cast<int8_t>(lane);
        if (const int hit = HitSolid(s, 0); hit >= 0) {
            result.hit = hit;
            return result;
        }
        size_t next = 0;
        for (int k = 0; k < endStep; ++k) {
            Move move = Move::None;
            if (next < moves.size() && Z(k) + runner.halfSize >= moves[next].z) {
                move = MoveOf(moves[next].move);
                result.made = static_cast<int>(++next);
            }
            // A move that is not possible then (a jump in the air, a lane change off the track's edge) is not made.
            if (!Begin(move, k, false, s)) move = Move::None;
            if (const int hit = Step(k, s); hit >= 0) {
                result.hit = hit;
                result.hitZ = Z(k + 1) + runner.halfSize;
                return result;
            }
        }
        return result;
    }

private:
    float Z(int k) const { return static_cast<float>(k) * advance; }

    static Move MoveOf(RunnerMove move) {
        switch (move) {
            case RunnerMove::Left: return Move::Left;
            case RunnerMove::Right: return Move::Right;
            case RunnerMove::Jump: return Move::Jump;
            case RunnerMove::Roll: return Move::Roll;
        }
        return Move::None;
    }

    static Solid SolidOf(const ObstacleDef& def) {
        Solid s;
        const KindShape shape = ShapeOf(def.kind);
        const float length = def.length > 0.0f ? def.length : shape.length;
        s.lane = def.lane;
        s.halfWidth = shape.width * 0.5f;
        s.z0 = def.z;
        s.z1 = def.z + length;
        if (def.kind == ObstacleKind::Ramp) {
            // The ramp's collider is a tilted slab; the search takes the whole wedge under its top face as solid,
            // so nothing can pass under a ramp's high end.
            s.wedge = true;
            s.bottom = 0.0f;
            s.top = shape.bottom + shape.height;
            return s;
        }
        const ObstacleBox box = BoxOf(def);
        s.bottom = box.center.y - box.size.y * 0.5f;
        s.top = box.center.y + box.size.y * 0.5f;
        s.halfWidth = box.size.x * 0.5f;
        s.roof = def.kind == ObstacleKind::Train;
        s.moving = IsVehicle(def.kind);
        s.stopsVehicles = def.kind != ObstacleKind::Bush;
        return s;
    }

    // When and how far a moving vehicle drives. It starts when the runner's hit volume reaches its trigger and
    // drives until its time is up or its front volume meets an obstacle standing in its lane (bushes do not stop
    // it). One frame of driving is added to every step, as the vehicle moves after the physics of its frame.
    void PlanVehicle(const ObstacleDef& def, Solid& vehicle) const {
        vehicle.travelPerStep = def.speed * runner.step;
        vehicle.maxTravel = def.timeLimit > 0.0f ? def.speed * def.timeLimit : std::numeric_limits<float>::max();
        for (const Solid& other : solids) {
            if (&other == &vehicle || other.moving || !other.stopsVehicles || other.lane != vehicle.lane ||
                other.z1 > vehicle.z0 + 1e-3f) {
                continue;
            }
            vehicle.maxTravel = std::min(vehicle.maxTravel, std::max(0.0f, vehicle.z0 - other.z1 - kVehicleFrontReach));
        }
        const float reach = def.triggerZ - kTriggerHalfDepth - runner.halfSize;
        vehicle.startStep = std::max(0, static_cast<int>(std::floor(reach / advance)) + 1);
        while (vehicle.startStep > 0 && Z(vehicle.startStep - 1) > reach) --vehicle.startStep;
    }

    float Travel(const Solid& s, int k) const {
        if (!s.moving || k < s.startStep) return 0.0f;
        return std::min(static_cast<float>(k - s.startStep + 1) * s.travelPerStep, s.maxTravel);
    }

    void ListNearSolids() {
        nearStart.assign(static_cast<size_t>(endStep) + 2, 0);
        for (int k = 0; k <= endStep; ++k) {
            nearStart[static_cast<size_t>(k)] = static_cast<int>(nears.size());
            const float from = Z(k) - runner.halfSize - kNearMargin;
            const float to = Z(k) + runner.halfSize + kNearMargin;
            for (size_t i = 0; i < solids.size(); ++i) {
                const float travel = Travel(solids[i], k);
                const float z0 = solids[i].z0 - travel, z1 = solids[i].z1 - travel;
                if (z1 > from && z0 < to) nears.push_back({static_cast<int>(i), z0, z1});
            }
        }
        nearStart[static_cast<size_t>(endStep) + 1] = static_cast<int>(nears.size());
        busyBefore.assign(static_cast<size_t>(endStep) + 2, 0);
        for (int k = 0; k <= endStep; ++k) {
            const bool busy = nearStart[static_cast<size_t>(k) + 1] > nearStart[static_cast<size_t>(k)];
            busyBefore[static_cast<size_t>(k) + 1] = busyBefore[static_cast<size_t>(k)] + (busy ? 1 : 0);
        }
    }

    // No obstacle near the runner at any step from `from` to `to` (clamped to the search).
    bool Free(int from, int to) const {
        from = std::clamp(from, 0, endStep);
        to = std::clamp(to, 0, endStep);
        return busyBefore[static_cast<size_t>(to) + 1] == busyBefore[static_cast<size_t>(from)];
    }

    // Steps until a runner at height y with vertical speed vy (rolling for `roll` more steps) is on flat ground.
    int FallSteps(float y, float vy, int roll) const {
        int steps = 0;
        while (y > 0.0f && steps < 1000) {
            vy += roll > 0 ? -(runner.rollPull + runner.gravity * runner.step)
                           : -(runner.gravity + runner.airPull) * runner.step;
            y += vy * runner.step;
            roll = roll > 0 ? roll - 1 : 0;
            ++steps;
        }
        return steps;
    }

    // The height of what the runner stands on at step k: the track, or a train roof or ramp under its footprint
    // that it is already on or above (`from` is its height before the step). A roof or ramp the runner is below
    // is a wall, not a floor.
    float Support(int k, float x, float from) const {
        const float zc = Z(k);
        float best = 0.0f;
        for (int n = nearStart[static_cast<size_t>(k)]; n < nearStart[static_cast<size_t>(k) + 1]; ++n) {
            const Near& at = nears[static_cast<size_t>(n)];
            const Solid& s = solids[static_cast<size_t>(at.solid)];
            if (!s.roof && !s.wedge) continue;
            if (std::fabs(x - s.lane) >= runner.halfSize + s.halfWidth) continue;
            if (zc + runner.halfSize <= at.z0 || zc - runner.halfSize >= at.z1) continue;
            if (s.roof) {
                if (from >= s.top - kStandTolerance) best = std::max(best, s.top);
                continue;
            }
            const float rear = RampHeight(s, at, zc - runner.halfSize);
            if (from >= rear - kStandTolerance) best = std::max(best, RampHeight(s, at, zc + runner.halfSize));
        }
        return best;
    }

    static float RampHeight(const Solid& s, const Near& at, float z) {
        const float t = std::clamp((z - at.z0) / (at.z1 - at.z0), 0.0f, 1.0f);
        return Lerp(s.bottom, s.top, t);
    }

    // Whether the hit volume of state s touches an obstacle at step k.
    bool Hits(const State& s, int k) const { return HitSolid(s, k) >= 0; }

    // The obstacle the hit volume of state s touches at step k, or -1.
    int HitSolid(const State& s, int k) const {
        const float zc = Z(k);
        // The hit volume's span above the feet; a roll halves its centre and its height, as the runner does.
        const float scale = s.roll > 0 ? 0.5f : 1.0f;
        const float centre = runner.centreY * scale, halfHeight = runner.height * scale * 0.5f;
        const float bottom = s.y + centre - halfHeight, top = s.y + centre + halfHeight;
        for (int n = nearStart[static_cast<size_t>(k)]; n < nearStart[static_cast<size_t>(k) + 1]; ++n) {
            const Near& at = nears[static_cast<size_t>(n)];
            const Solid& solid = solids[static_cast<size_t>(at.solid)];
            if (std::fabs(s.x - solid.lane) >= runner.halfSize + solid.halfWidth) continue;
            if (zc + runner.halfSize <= at.z0 || zc - runner.halfSize >= at.z1) continue;
            if (solid.wedge) {
                if (s.y < RampHeight(solid, at, zc + runner.halfSize) - kStandTolerance) return at.solid;
                continue;
            }
            if (bottom < solid.top && top > solid.bottom) return at.solid;
        }
        return -1;
    }

    // One physics step from state s at step k with the player's move; false when the move is not possible then,
    // or not worth trying, or the runner meets an obstacle.
    bool Advance(const State& s, Move move, int k, State& n) const {
        n = s;
        return Begin(move, k, true, n) && Step(k, n) < 0;
    }

    // The player's move on state n at step k; false when it is not possible then, or (with `prune`) not worth
    // trying. A move that is not possible leaves n as it was.
    bool Begin(Move move, int k, bool prune, State& n) const {
        switch (move) {
            case Move::None: break;
            case Move::Left:
                // From the left lane a swipe left is an edge stumble: never a way through.
                if (n.target == 0) return false;
                --n.target;
                break;
            case Move::Right:
                if (n.target == 2) return false;
                ++n.target;
                break;
            case Move::Jump:
                if (n.airborne || n.landed) return false;
                // A jump whose whole flight passes over open track changes nothing: running on does better.
                if (prune && Free(k, k + jumpSteps + 1)) return false;
                n.y += n.y <= runner.liftThreshold ? runner.groundLift : runner.highLift;
                n.vy = runner.jumpPower;
                n.airborne = true;
                // A jump ends a roll; the roll's end comes a frame later, and only then can the next roll start.
                if (n.roll > 0) n.roll = -1;
                break;
            case Move::Roll:
                if (n.roll != 0) return false;
                if (prune && !n.airborne && Free(k, k + rollSteps + 2)) return false;
                n.roll = static_cast<int8_t>(rollSteps);
                break;
        }
        return true;
    }

    // The physics step from step k to k + 1 of state n; the obstacle the runner meets in it, or -1.
    int Step(int k, State& n) const {
        const int k1 = k + 1;
        n.x += (kLanes[n.target] - n.x) * dodge;
        const float before = n.y;
        const float floor = Support(k1, n.x, before);
        if (!n.airborne && floor < before - kStandTolerance) n.airborne = true;  // off a roof's or ramp's end
        if (n.airborne) {
            // A roll's impulse replaces the runner's own downward force; gravity acts either way.
            n.vy += n.roll > 0 ? -(runner.rollPull + runner.gravity * runner.step)
                               : -(runner.gravity + runner.airPull) * runner.step;
            n.y += n.vy * runner.step;
            if (n.y <= floor) {
                n.y = floor;
                n.vy = 0.0f;
                n.airborne = false;
                n.landed = true;
            }
        } else {
            n.y = floor;  // up a ramp, or on
            n.landed = false;
        }
        if (const int hit = HitSolid(n, k1); hit >= 0) return hit;
        if (n.roll > 0) {
            if (--n.roll == 0) n.roll = -1;
        } else if (n.roll < 0) {
            n.roll = 0;
        }
        return -1;
    }

    // Where every runner state can settle in any lane, on the ground and at rest, before the next obstacle comes
    // near, the states are folded into those three settled ones a little further on (each reached from every start
    // lane that reached any state): the search stays small over open track.
    bool Fold(StateSet& set, int& k) const {
        if (!Free(k, k + lateralSteps + kFoldMargin)) return false;
        int settle = lateralSteps + 1;  // a second lane change starts a step after the first
        uint8_t lanes = 0;
        for (const State& s : set.states) {
            lanes |= s.lanes;
            int vertical = s.airborne ? FallSteps(s.y, s.vy, s.roll) : 0;
            if (s.roll != 0) vertical = std::max(vertical, std::max<int>(s.roll, 0) + 1);
            settle = std::max(settle, vertical + 1);
        }
        if (!Free(k, k + settle + kFoldMargin)) return false;
        set.Clear();
        for (int lane = 0; lane < 3; ++lane) {
            State s;
            s.x = kLanes[lane];
            s.target = static_cast<int8_t>(lane);
            s.lanes = lanes;
            set.Insert(s);
        }
        k = std::min(k + settle, endStep);
        return true;
    }

    // The stretch where the paths from the blocked lanes die: from the start of the obstacles that follow the last
    // open track before the furthest point reached, to the runner's front one step beyond that point.
    void Locate(WayThroughResult& result, const std::vector<int>& furthest) const {
        int last = -1;
        for (int lane = 0; lane < 3; ++lane) {
            if (result.blockedLanes & (1 << lane)) last = std::max(last, furthest[static_cast<size_t>(lane)]);
        }
        const int death = std::clamp(last + 1, 0, endStep);
        int open = death;
        while (open >= 0 && nearStart[static_cast<size_t>(open) + 1] > nearStart[static_cast<size_t>(open)]) --open;
        float from = std::numeric_limits<float>::max();
        for (int k = std::max(open + 1, 0); k <= death; ++k) {
            for (int n = nearStart[static_cast<size_t>(k)]; n < nearStart[static_cast<size_t>(k) + 1]; ++n) {
                from = std::min(from, nears[static_cast<size_t>(n)].z0);
            }
        }
        result.blockedTo = Z(death) + runner.halfSize;
        result.blockedFrom = std::min(from, result.blockedTo);
    }

    const RunnerModel& runner;
    float advance;  // forward distance of one step
    float dodge;    // share of the distance to the lane covered in one step
    int rollSteps;
    int moveSteps;
    int jumpSteps = 0;
    int lateralSteps = 0;
    int endStep = 0;  // by this step the runner has passed every obstacle
    std::vector<Solid> solids;
    std::vector<Near> nears;      // solids near the runner, step by step
    std::vector<int> nearStart;   // first entry of each step in `nears`
    std::vector<int> busyBefore;  // steps with a solid near, counted up to each step
};

}  // namespace

std::vector<RunSpeed> RunSpeeds(const RunnerModel& runner) {
    // The run controller's ramp, in the same single-precision steps.
    constexpr float kCeiling = 18.0f, kSpeedStep = 0.8f, kDodgeStep = 1.4f, kDodgeLimit = 16.0f, kMargin = 0.2f;
    std::vector<RunSpeed> speeds;
    RunSpeed speed{runner.startSpeed, runner.speedDodge};
    speeds.push_back(speed);
    while (speed.forward < kCeiling) {
        speed.forward += kSpeedStep;
        if (speed.dodge <= kDodgeLimit) speed.dodge += kDodgeStep;
        speeds.push_back(speed);
    }
    speeds.push_back({speed.forward + kMargin, speed.dodge});
    return speeds;
}

WayThroughResult FindWayThrough(const std::vector<ObstacleDef>& obstacles, const RunSpeed& speed,
                                const RunnerModel& runner) {
    return Search(obstacles, speed, runner).Run();
}

ScriptedRunResult RunScripted(const std::vector<ObstacleDef>& obstacles, const std::vector<MoveAt>& moves, int lane,
                              const RunSpeed& speed, const RunnerModel& runner) {
    return Search(obstacles, speed, runner).Script(moves, std::clamp(lane, 0, 2));
}

}  // namespace lr
