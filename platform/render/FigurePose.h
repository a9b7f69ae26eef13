#pragma once
// The segmented figures of the runner and the guard: blocks for head, torso, arms and legs, posed from the name of
// the animation pose their Animator shows and how far through it they are. No OpenGL here; the renderer draws
// each segment as a box instance.
//
// Figure space: standing height 1, feet at the origin, facing +z, x to the figure's right.

#include <array>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

namespace lr {

// The runner's three characters and the guard.
enum class FigureStyle : uint8_t { Runner, Runner2, Runner3, Guard };

// The readable kinds of motion the poses fall into.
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

// The action a pose name reads as ("run_2" runs, "Roll_hoverboard" rolls, "Guard_jump" jumps, "death_bounce" is
// down). Unknown names stand idle.
FigureAction ActionOfPose(std::string_view pose);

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
