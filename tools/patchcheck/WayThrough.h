#pragma once
// The way-through search of the content checker: given the obstacles a patch shows together (one group and the
// `always` group), does the runner have a way from the start of the patch to its end at a given game speed?
//
// The search moves the runner as runner/Character.cpp does, one physics step at a time, and tries every move the
// player can make every `moveInterval` seconds: a lane change either way (also before the last one has arrived), a
// jump from the ground, a roll (from the air it pulls the runner down). A way that only moves timed more finely than
// that would find is not counted: a player cannot rely on hitting it. A contact is any overlap of the hit volume's
// bounding box with an obstacle's collider, except standing on a train roof or a ramp. Moving vehicles drive toward the
// runner once it reaches their start trigger.
//
// Units: world units, seconds, units per second. Patch space as in world/PatchContent.h.

#include <vector>

#include "world/PatchContent.h"

namespace lr {

// The runner as the search moves it. The defaults are the game's: the scene settings of assets/scenes/game.json
// (runner section) and the constants of the runner's physics step.
struct RunnerModel {
    float step = 0.02f;        // physics step, seconds
    float halfSize = 0.45f;    // hit volume radius: half its size across and along the track
    float height = 1.75f;      // hit volume height when standing
    float centreY = 1.025f;    // hit volume centre above the feet when standing: its bottom is 0.15 up
                               // (a roll halves both centre and height: 0.075 to 0.95 above the feet)
    float startSpeed = 7.0f;   // forward speed at the start of a run (FwdSpeed)
    float speedDodge = 10.0f;  // lane-change rate at the start of a run, per second
    float jumpPower = 7.0f;    // upward speed of a jump
    float gravity = 9.81f;     // the physics world's gravity
    float airPull = 7.0f;      // the runner's own extra downward force while airborne (its mass is 1)
    float rollPull = 35.0f;    // downward impulse of each physics step of a roll: airPull × gravityMultiplayer
    float groundLift = 1.8f;   // a jump first lifts the runner by this from at most liftThreshold high...
    float highLift = 0.85f;    // ...and by this from higher up (a ramp or a roof)
    float liftThreshold = 0.5f;
    float rollTime = 0.45f;  // seconds of a roll
    // How often the player's moves are tried: every this many seconds of a run. A way through that needs its
    // moves timed more finely than this is not one a player can count on; it also keeps the search small.
    float moveInterval = 0.06f;
    float spawnZ = 2.0f;  // where a run starts on the first opening patch (position)
};

// One game speed of a run and the lane-change rate that comes with it.
struct RunSpeed {
    float forward = 7.0f;  // units per second
    float dodge = 10.0f;   // SpeedDodge, per second
};

// Every speed a run goes through: the run controller's ramp from the start speed in steps of 0.8 while below 18
// (the lane-change rate rising by 1.4 with each step while it is at most 16), and one step beyond the last as a
// margin.
std::vector<RunSpeed> RunSpeeds(const RunnerModel& runner);

// Start lanes of the search, as bits: the left lane (x -3) is bit 0, the middle bit 1, the right bit 2.
inline constexpr int kAllStartLanes = 7;

struct WayThroughResult {
    int blockedLanes = 0;      // start lanes from which no path gets through; 0 when every lane has a way
    float blockedFrom = 0.0f;  // patch z where the obstacles that stop every such path begin
    float blockedTo = 0.0f;    // patch z of the runner's front when the last of those paths dies
    bool Passable() const { return blockedLanes == 0; }
};

// Searches for a way through `obstacles` from z 0 (from each lane, on the ground, at rest in it) to the point where
// the runner has passed every obstacle, at one speed. Obstacles are taken as the parser gives them (lengths filled
// in). Bounded: steps × a few thousand runner states at most, usually far fewer.
WayThroughResult FindWayThrough(const std::vector<ObstacleDef>& obstacles, const RunSpeed& speed,
                                const RunnerModel& runner = {});

// A move of the player, made at a point of the track: where the runner's front (its hit volume's) reaches `z`.
enum class RunnerMove { Left, Right, Jump, Roll };
struct MoveAt {
    float z = 0.0f;
    RunnerMove move = RunnerMove::Jump;
};

struct ScriptedRunResult {
    int hit = -1;       // index in the obstacles of the one the runner runs into; -1 when it gets past them all
    float hitZ = 0.0f;  // patch z of the runner's front when it does
    int made = 0;       // moves of the script made by then
    bool Passed() const { return hit < 0; }
};

// One runner from z 0 in `lane` (0 left, 1 middle, 2 right; on the ground, at rest in it) that makes only the moves
// of `moves` (in the order of their z) and none of its own, at one speed, with the same steps as the search. A move
// that is not possible where it comes (a jump in the air) is not made.
ScriptedRunResult RunScripted(const std::vector<ObstacleDef>& obstacles, const std::vector<MoveAt>& moves, int lane,
                              const RunSpeed& speed, const RunnerModel& runner = {});

}  // namespace lr
