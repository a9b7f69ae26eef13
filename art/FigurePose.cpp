/*
 * Turns an action and its time into the coloured boxes of a jointed figure. PoseOf first fills a
 * Pose with joint angles for the action; PoseFigure then chains matrices from the body through the
 * hips, knees, torso, shoulders and elbows, and writes one scaled unit box per part, so a part
 * moves with the joints above it. Nothing is kept between calls: the same arguments give the same
 * figure. The position of a name in FigurePoseNames is the number of its action, which is how a
 * pose named in content finds its case here.
 */
#include "art/FigurePose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace lr {
namespace {

// Joint angles in degrees; positive swings a limb forward (toward +z), knees bend back, elbows forward.
struct Pose {
    float lift = 0.0f;      // body raised, figure units
    float lean = 0.0f;      // torso pitched forward, degrees
    float tilt = 0.0f;      // whole body rolled toward +x (its right), degrees
    float spin = 0.0f;      // whole body turned about its hips' x axis (a roll), degrees
    float fall = 0.0f;      // whole body tipped backward onto the ground, 0..1
    // Index 0 is placed at negative x and index 1 at positive x by PoseFigure, in the arrays below
    // too.
    float hip[2] = {0, 0};  // left, right
    float knee[2] = {0, 0};
    float shoulder[2] = {0, 0};
    float elbow[2] = {0, 0};
    float spread = 8.0f;  // arms out from the body, degrees
};

// The phase counts whole cycles: 0.25 gives 1, 0.75 gives -1, and a looping phase that runs past 1
// carries on without a jump.
float Wave(float phase) { return std::sin(phase * glm::two_pi<float>()); }

// Starts from the defaults and sets only what the action changes, so an action without a case
// stands straight with its arms 8 degrees out.
Pose PoseOf(FigureAction action, float phase, float seconds) {
    Pose p;
    const float s = Wave(phase);
    switch (action) {
        case FigureAction::Idle:
            // Runs on seconds, not phase, so one breath takes two seconds however long the state's
            // cycle is.
            p.lift = 0.004f * Wave(seconds * 0.5f);
            p.shoulder[0] = p.shoulder[1] = 4.0f;
            p.elbow[0] = p.elbow[1] = 12.0f;
            break;
        case FigureAction::Run:
            p.lean = 12.0f;
            // The absolute value gives two bounces a cycle, one for each stride.
            p.lift = 0.025f * std::abs(s);
            p.hip[0] = 45.0f * s;
            p.hip[1] = -45.0f * s;
            // Only the leg swung back folds further. At phase 0.25, s is 1: the left hip is at 45
            // with its knee at 25, the right hip at -45 with its knee at 70, and the arms swing
            // against the legs.
            p.knee[0] = 25.0f + 45.0f * std::max(0.0f, -s);
            p.knee[1] = 25.0f + 45.0f * std::max(0.0f, s);
            p.shoulder[0] = -40.0f * s;
            p.shoulder[1] = 40.0f * s;
            p.elbow[0] = p.elbow[1] = 85.0f;
            break;
        case FigureAction::Jump:
            p.lean = 8.0f;
            p.hip[0] = 70.0f;
            p.hip[1] = 20.0f;
            p.knee[0] = 90.0f;
            p.knee[1] = 60.0f;
            p.shoulder[0] = 150.0f;
            p.shoulder[1] = -30.0f;
            p.elbow[0] = p.elbow[1] = 30.0f;
            p.spread = 25.0f;
            break;
        case FigureAction::Air:
            p.hip[0] = 30.0f;
            p.hip[1] = 10.0f;
            p.knee[0] = p.knee[1] = 40.0f;
            p.shoulder[0] = p.shoulder[1] = 120.0f;
            p.spread = 40.0f;
            break;
        case FigureAction::Roll:
            // One full turn over the state; the clamp holds it at 360, which is upright again, if
            // the phase runs on past 1.
            p.spin = 360.0f * std::clamp(phase, 0.0f, 1.0f);
            p.lift = 0.0f;
            p.lean = 50.0f;
            p.hip[0] = p.hip[1] = 110.0f;
            p.knee[0] = p.knee[1] = 130.0f;
            p.shoulder[0] = p.shoulder[1] = 60.0f;
            p.elbow[0] = p.elbow[1] = 90.0f;
            break;
        case FigureAction::DodgeLeft:
        case FigureAction::DodgeRight: {
            const float side = action == FigureAction::DodgeRight ? 1.0f : -1.0f;
            // Half a sine wave: the tilt is 0 at phase 0, 18 degrees at 0.5 and back to 0 at 1, so
            // the figure enters and leaves the dodge upright.
            p.tilt = side * 18.0f * std::sin(std::clamp(phase, 0.0f, 1.0f) * glm::pi<float>());
            p.lean = 10.0f;
            p.hip[0] = 25.0f;
            p.hip[1] = -20.0f;
            p.knee[0] = p.knee[1] = 40.0f;
            p.shoulder[0] = -25.0f;
            p.shoulder[1] = 25.0f;
            p.elbow[0] = p.elbow[1] = 80.0f;
            p.spread = 30.0f;
            break;
        }
        case FigureAction::Stumble:
            p.lean = -15.0f + 10.0f * s;
            p.hip[0] = 35.0f;
            p.hip[1] = -10.0f;
            p.knee[0] = p.knee[1] = 30.0f;
            p.shoulder[0] = 100.0f + 40.0f * s;
            p.shoulder[1] = 60.0f - 40.0f * s;
            p.spread = 45.0f;
            break;
        case FigureAction::Down:
            // The fall is complete at phase 0.4, and the figure lies still for the rest of the
            // state.
            p.fall = std::clamp(phase * 2.5f, 0.0f, 1.0f);
            p.shoulder[0] = p.shoulder[1] = 160.0f;
            p.spread = 35.0f;
            p.hip[0] = 20.0f;
            p.knee[0] = 35.0f;
            break;
        case FigureAction::Grab:
            p.lean = 20.0f;
            p.hip[0] = 30.0f;
            p.hip[1] = -20.0f;
            p.knee[0] = p.knee[1] = 30.0f;
            p.shoulder[0] = p.shoulder[1] = 90.0f;
            p.spread = 12.0f;
            break;
        case FigureAction::Fly:
            p.lean = 35.0f;
            p.lift = 0.02f * s;
            p.hip[0] = p.hip[1] = -15.0f;
            p.knee[0] = p.knee[1] = 30.0f;
            p.shoulder[0] = p.shoulder[1] = -30.0f;
            p.spread = 30.0f;
            break;
        case FigureAction::Board:
            p.lift = 0.08f;
            p.lean = 10.0f;
            p.tilt = 4.0f * s;
            p.hip[0] = 40.0f;
            p.hip[1] = 10.0f;
            p.knee[0] = 70.0f;
            p.knee[1] = 40.0f;
            p.shoulder[0] = 40.0f;
            p.shoulder[1] = -30.0f;
            p.spread = 40.0f;
            break;
    }
    return p;
}

// These four build the chains in PoseFigure. A product applies its rightmost matrix first, so a
// chain reads from the body outward to the part. A positive RotX takes a hanging limb toward -z,
// which is why hips, shoulders and elbows negate their angles while knees and the torso's lean do
// not.
glm::mat4 RotX(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(1, 0, 0)); }
glm::mat4 RotZ(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 0, 1)); }
glm::mat4 Move(glm::vec3 by) { return glm::translate(glm::mat4(1.0f), by); }
glm::mat4 Size(glm::vec3 size) { return glm::scale(glm::mat4(1.0f), size); }

struct Palette {
    glm::vec3 top, legs, skin, shoes, hair;
};

}  // namespace

std::span<const std::string_view> FigurePoseNames() {
    // RegisterFigureLooks registers each name with its index, and PoseFigureOf casts that number
    // back to a FigureAction, so the order here has to follow the enum. The assert compares only
    // the count, and counts on Board being the last action.
    static constexpr std::string_view kNames[] = {"idle",       "run",     "jump", "air",  "roll", "dodgeLeft",
                                                  "dodgeRight", "stumble", "down", "grab", "fly",  "board"};
    static_assert(std::size(kNames) == static_cast<size_t>(FigureAction::Board) + 1);
    return kNames;
}

// Works in figure units, about 1 from sole to crown with the feet at the origin; the caller scales
// to the real height. `frames` may be null, and then only the boxes are written.
void PoseFigure(FigureStyle style, FigureAction action, float phase, float seconds, glm::vec3 mainColor,
                FigureSegments& out, FigureFrames* frames) {
    const Pose p = PoseOf(action, phase, seconds);
    const bool guard = style == FigureStyle::Guard;
    // Shirt, legs, skin, shoes, hair (or cap) for each figure; `mainColor` is the shirt or uniform.
    Palette colors{mainColor, {0.2f, 0.27f, 0.5f}, {0.93f, 0.74f, 0.58f}, {0.95f, 0.95f, 0.95f}, {0.25f, 0.14f, 0.08f}};
    glm::vec3 pack{0.9f, 0.3f, 0.15f};
    switch (style) {
        case FigureStyle::Guard:
            colors = {mainColor, mainColor * 0.6f, {0.9f, 0.72f, 0.58f}, {0.08f, 0.08f, 0.1f}, {0.08f, 0.1f, 0.22f}};
            break;
        case FigureStyle::Runner2:  // a cap worn backwards, dark trousers, a yellow pack
            colors = {
                mainColor, {0.12f, 0.12f, 0.14f}, {0.55f, 0.38f, 0.26f}, {0.9f, 0.2f, 0.18f}, {0.85f, 0.15f, 0.15f}};
            pack = {0.98f, 0.8f, 0.15f};
            break;
        case FigureStyle::Runner3:  // long dark hair, grey trousers, a small green satchel
            colors = {
                mainColor, {0.45f, 0.46f, 0.5f}, {0.98f, 0.82f, 0.7f}, {0.3f, 0.75f, 0.95f}, {0.12f, 0.08f, 0.06f}};
            pack = {0.25f, 0.65f, 0.3f};
            break;
        // Keeps the colours and the pack set before the switch.
        case FigureStyle::Runner: break;
    }
    const float girth = guard ? 1.18f : 1.0f;  // the guard is stockier
    // Matches the length of the leg: 0.24 to the knee, 0.215 to the middle of the shoe and 0.03 to
    // its sole make 0.485, so a straight leg just reaches the ground. Change these together.
    const float hipY = 0.48f;
    const float limb = 0.085f;

    // The whole body: lifted, rolled over (spin), tipped onto its back (fall), tilted sideways.
    glm::mat4 body = Move({0.0f, p.lift, 0.0f});
    if (p.spin != 0.0f) body = body * Move({0.0f, 0.3f, 0.0f}) * RotX(p.spin) * Move({0.0f, -0.3f, 0.0f});
    // Tips about the feet, not the hips: at fall 1 the hips end up about 0.48 behind the origin
    // and 0.10 above the ground, 0.06 of that from the raise.
    if (p.fall > 0.0f) body = body * Move({0.0f, 0.06f * p.fall, 0.0f}) * RotX(-85.0f * p.fall);
    if (p.tilt != 0.0f) body = body * RotZ(-p.tilt);
    // Applied before the spin, as it stands last in the product. It brings the hips from 0.48 down
    // to 0.30, the height the spin turns about, so they stay in place while the rest goes round
    // them.
    if (action == FigureAction::Roll) body = body * Move({0.0f, -0.18f, 0.0f});

    int n = 0;
    // Every style has to add the same fifteen boxes: six for the legs, two for the torso, two for
    // the head, four for the arms and one pack or belt. FigureLook draws every entry of the array,
    // so a new style needs its own headwear case below.
    auto add = [&](const glm::mat4& m, glm::vec3 color) { out[static_cast<size_t>(n++)] = {m, color}; };

    // Legs: hip joint, thigh, knee, shin, shoe.
    for (int side = 0; side < 2; ++side) {
        const float x = (side == 0 ? -0.075f : 0.075f) * girth;
        const glm::mat4 hip = body * Move({x, hipY, 0.0f}) * RotX(-p.hip[side]);
        add(hip * Move({0.0f, -0.12f, 0.0f}) * Size({limb * 1.15f * girth, 0.25f, limb * 1.15f * girth}), colors.legs);
        // Built from the hip's joint matrix, not from the thigh's box, so the thigh's Size does
        // not stretch the shin and shoe.
        const glm::mat4 knee = hip * Move({0.0f, -0.24f, 0.0f}) * RotX(p.knee[side]);
        add(knee * Move({0.0f, -0.1f, 0.0f}) * Size({limb, 0.22f, limb}), colors.legs);
        add(knee * Move({0.0f, -0.215f, 0.035f}) * Size({0.1f, 0.06f, 0.17f}), colors.shoes);
        // The shoe's place and turn without its Size, so whatever is attached here keeps its own
        // proportions.
        if (frames) frames->foot[side] = knee * Move({0.0f, -0.215f, 0.035f});
    }
    // Torso, leaning forward about the hips.
    const glm::mat4 torso = body * Move({0.0f, hipY, 0.0f}) * RotX(p.lean);
    if (frames) {
        frames->body = body;
        frames->torso = torso;
    }
    add(torso * Move({0.0f, 0.02f, 0.0f}) * Size({0.25f * girth, 0.09f, 0.16f * girth}), colors.legs);  // pelvis
    add(torso * Move({0.0f, 0.19f, 0.0f}) * Size({0.3f * girth, 0.28f, 0.17f * girth}), colors.top);
    // Head with hair (the runner) or a cap (the guard).
    const glm::mat4 head = torso * Move({0.0f, 0.43f, 0.01f});
    add(head * Size({0.16f, 0.17f, 0.16f}), colors.skin);
    switch (style) {
        case FigureStyle::Guard:
            add(head * Move({0.0f, 0.1f, 0.02f}) * Size({0.19f, 0.05f, 0.24f}), colors.hair);
            break;
        case FigureStyle::Runner2:  // the cap's peak points back
            add(head * Move({0.0f, 0.09f, -0.03f}) * Size({0.18f, 0.05f, 0.23f}), colors.hair);
            break;
        case FigureStyle::Runner3:  // hair down to the shoulders at the back
            add(head * Move({0.0f, 0.0f, -0.035f}) * Size({0.185f, 0.26f, 0.12f}), colors.hair);
            break;
        case FigureStyle::Runner:
            add(head * Move({0.0f, 0.07f, -0.015f}) * Size({0.175f, 0.06f, 0.17f}), colors.hair);
            break;
    }
    // Arms: shoulder, upper arm, elbow, forearm.
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        // The arm swings first and is then spread, with the sign mirroring the spread for the two
        // sides. An arm raised to 90 points along the spread's own axis, so in Grab both reach
        // straight ahead, side by side.
        const glm::mat4 shoulder =
            torso * Move({sign * 0.19f * girth, 0.31f, 0.0f}) * RotZ(sign * p.spread) * RotX(-p.shoulder[side]);
        add(shoulder * Move({0.0f, -0.085f, 0.0f}) * Size({limb * 0.9f, 0.18f, limb * 0.9f}), colors.top);
        const glm::mat4 elbow = shoulder * Move({0.0f, -0.17f, 0.0f}) * RotX(-p.elbow[side]);
        add(elbow * Move({0.0f, -0.08f, 0.0f}) * Size({limb * 0.8f, 0.17f, limb * 0.8f}), colors.skin);
        // Just past the end of the forearm, which stops 0.165 below the elbow.
        if (frames) frames->hand[side] = elbow * Move({0.0f, -0.17f, 0.0f});
    }
    // The runner's backpack; the guard's belt.
    if (guard) {
        // Slightly wider and deeper than the shirt's box, so it shows around it instead of being
        // buried inside.
        add(torso * Move({0.0f, 0.08f, 0.0f}) * Size({0.31f * girth, 0.035f, 0.18f * girth}), {0.1f, 0.08f, 0.06f});
    } else if (style == FigureStyle::Runner3) {
        add(torso * Move({0.1f, 0.06f, -0.1f}) * Size({0.14f, 0.13f, 0.06f}), pack);
    } else {
        // Reaches from -0.16 to -0.08 in z, just into the shirt's back at -0.085, so no gap shows
        // between them.
        add(torso * Move({0.0f, 0.2f, -0.12f}) * Size({0.2f, 0.22f, 0.08f}), pack);
    }
}

}  // namespace lr
