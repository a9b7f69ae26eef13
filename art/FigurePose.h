#pragma once
// The segmented figures of the runner and the guard: blocks for head, torso, arms and legs, posed by the kind of
// motion their Animator's state names ("pose" in assets/animation/*.json) and how far through it they are. Each
// segment is drawn as an instance of the unit box.
//
// Figure space: standing height 1, feet at the origin, facing +z, x to the figure's right.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <glm/glm.hpp>

namespace lr {

class RenderRegistry;
class Renderable;

// The guard's variant flag for a guard dropped back a few steps: drawn as an outline that the runner's feet show
// through (art/FigureLooks.cpp); its boots are then left to the outline.
inline constexpr uint8_t kGuardDroppedBack = 2;

// The runner's three characters and the guard.
enum class FigureStyle : uint8_t { Runner, Runner2, Runner3, Guard };

// The poses: the readable kinds of motion a figure shows. Content names them (FigurePoseNames).
enum class FigureAction : uint8_t {
    Idle,
    Run,
    Jump,
    Air,  // falling, landing
    Roll,
    DodgeLeft,
    DodgeRight,
    Stumble,
    Down,   // dead or caught: on the ground
    Grab,   // the guard reaching for the runner
    Fly,    // jet pack
    Board,  // hoverboard
};

// The name of each pose as content writes it, in FigureAction order: "idle", "run", "jump", "air", "roll",
// "dodgeLeft", "dodgeRight", "stumble", "down", "grab", "fly", "board".
std::span<const std::string_view> FigurePoseNames();

struct FigureSegment {
    glm::mat4 local{1.0f};  // unit box -> figure space
    glm::vec3 color{1.0f};
};

inline constexpr int kFigureSegments = 15;
using FigureSegments = std::array<FigureSegment, kFigureSegments>;

// Where props sit on a posed figure, in figure space: each frame's origin is the joint or the middle of the part,
// its axes the part's (y up the part, z forward).
struct FigureFrames {
    glm::mat4 body{1.0f};                                 // the whole body at its feet: lifted, tilted, rolled
    glm::mat4 torso{1.0f};                                // at the hips, leaning with the torso
    glm::mat4 foot[2]{glm::mat4(1.0f), glm::mat4(1.0f)};  // left, right: the middle of the shoe
    glm::mat4 hand[2]{glm::mat4(1.0f), glm::mat4(1.0f)};  // left, right: the end of the forearm
};

// Poses the figure. `phase` is the pose's normalised time (0..1, wrapping for loops), `seconds` the time in it;
// `mainColor` colours the shirt or uniform. With `frames`, also where its props sit.
void PoseFigure(FigureStyle style, FigureAction action, float phase, float seconds, glm::vec3 mainColor,
                FigureSegments& out, FigureFrames* frames = nullptr);

// Poses the figure that `renderable` shows or wears a prop of: the pose of the Animator on its object or its nearest
// ancestor (at rest without one), in `registry`'s poses (art/FigureLooks.cpp).
void PoseFigureOf(const RenderRegistry& registry, const Renderable& renderable, FigureStyle style, glm::vec3 mainColor,
                  FigureSegments& out, FigureFrames* frames = nullptr);

}  // namespace lr
