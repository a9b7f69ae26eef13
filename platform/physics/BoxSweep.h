#pragma once
// Private to the physics library: a sphere swept against a box in closed form, for the common case of a cast that
// comes down on the flat part of one face (the runner's feet over a floor, a roof or a ramp).
//
// Bullet sees a box as its core (the half extents less the collision margin) grown by the margin, so its faces are
// flat only within the core's extents and its edges are rounded. While the sphere's centre stays over the flat part
// of the face it approaches, from outside the box, the first contact is with that face, at the point under the
// centre: the time of impact is the distance to the face plane over the speed toward it, the normal the face's.
// Bullet's own sweep (conservative advancement from the closest points) reaches the same contact in one step
// there. Every other case (edges and corners, a start touching or inside the box, a box Bullet could not see the
// same way) is left to Bullet's general sweep; a sweep that passes well clear of the box is a miss for both.

#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <LinearMath/btTransform.h>

namespace lr::physics {

struct BoxSweepHit {
    btScalar fraction = 0;  // of the sweep, 0..1
    btVector3 point;        // on the box's face, world
    btVector3 normal;       // the face's outward normal, world
};

enum class BoxSweepResult { Miss, Hit, Unsure };

// A sphere of `radius` whose centre moves from `from` to `to` (world) against `box` at `pose`.
inline BoxSweepResult SweepSphereAgainstBox(const btVector3& from, const btVector3& to, btScalar radius,
                                            const btBoxShape& box, const btTransform& pose, BoxSweepHit& hit) {
    // Bullet stops its advancement within this distance of a surface, and reports a start this close as touching.
    constexpr double kTouching = 0.002;
    // A sweep that stays further than this from the box's bounds cannot meet it in either computation.
    constexpr double kClear = 0.01;
    const btVector3 halfWithMargin = box.getHalfExtentsWithMargin();
    const btVector3 core = box.getHalfExtentsWithoutMargin();
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3& centre = pose.getOrigin();
    double start[3], move[3], half[3], flat[3];
    for (int axis = 0; axis < 3; ++axis) {
        // The box's own axes are the basis's columns; the differences are exact in double.
        double s = 0.0, m = 0.0;
        for (int row = 0; row < 3; ++row) {
            const double column = basis[row][axis];
            s += column * (static_cast<double>(from[row]) - static_cast<double>(centre[row]));
            m += column * (static_cast<double>(to[row]) - static_cast<double>(from[row]));
        }
        start[axis] = s;
        move[axis] = m;
        half[axis] = halfWithMargin[axis];
        flat[axis] = core[axis];
    }
    // Well clear of the bounds grown by the radius along the whole sweep: a miss.
    double enter = 0.0, leave = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double reach = half[axis] + radius + kClear;
        if (std::abs(move[axis]) < 1e-12) {
            if (std::abs(start[axis]) > reach) return BoxSweepResult::Miss;
            continue;
        }
        double t0 = (-reach - start[axis]) / move[axis];
        double t1 = (reach - start[axis]) / move[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return BoxSweepResult::Miss;
    }
    // The centre must be outside the face's flat part on exactly one axis (the face it comes down on) and stay over
    // it on the other two from start to contact.
    int face = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(start[axis]) <= flat[axis]) continue;
        if (face >= 0) return BoxSweepResult::Unsure;
        face = axis;
    }
    if (face < 0) return BoxSweepResult::Unsure;
    const double side = start[face] > 0.0 ? 1.0 : -1.0;
    const double gap = side * start[face] - half[face] - radius;  // from the sphere to the face plane
    const double approach = -side * move[face];                   // toward the face over the whole sweep
    if (gap <= kTouching || !(approach > 0.0)) return BoxSweepResult::Unsure;
    const double t = gap / approach;
    if (t > 1.0) {
        // Over the flat part all the way down to the end, it would still be short of the face.
        for (int axis = 0; axis < 3; ++axis) {
            if (axis != face && std::abs(start[axis] + move[axis]) > flat[axis]) return BoxSweepResult::Unsure;
        }
        return BoxSweepResult::Miss;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (axis != face && std::abs(start[axis] + t * move[axis]) > flat[axis]) return BoxSweepResult::Unsure;
    }
    double normal[3];
    for (int row = 0; row < 3; ++row) normal[row] = side * basis[row][face];
    hit.fraction = static_cast<btScalar>(t);
    for (int row = 0; row < 3; ++row) {
        const double at = static_cast<double>(from[row]) +
                          t * (static_cast<double>(to[row]) - static_cast<double>(from[row])) - radius * normal[row];
        hit.point[row] = static_cast<btScalar>(at);
        hit.normal[row] = static_cast<btScalar>(normal[row]);
    }
    return BoxSweepResult::Hit;
}

}  // namespace lr::physics
