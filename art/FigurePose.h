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

// Poses the figure. `phase` is the pose's normalised time (0..1, wrapping for loops), `seconds` the time in it;
// `mainColor` colours the shirt or uniform.
void PoseFigure(FigureStyle style, FigureAction action, float phase, float seconds, glm::vec3 mainColor,
                FigureSegments& out);

}  // namespace lr
