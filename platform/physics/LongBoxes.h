#pragma once
// Private to the physics library: long boxes seen only near the other shape.
//
// Bullet's GJK works relative to the midpoint of the two shapes' origins. A capsule standing on a floor box 40,000
// units long is then computed some 20,000 units from the origin, where single precision leaves about a millimetre:
// contacts come out tilted (a resting capsule drifts) and sphere casts miss. Both the narrowphase and the casts
// therefore see only the part of a box near the other shape: a box clipped to the other's bounds plus a wide
// margin, centred close to it. Its faces near the other shape are the real box's faces; the cut faces lie further
// away than any contact or penetration that matters.

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <btBulletCollisionCommon.h>

namespace lr::physics {

constexpr btScalar kClipMargin = 2.0f;   // beyond the other shape's bounds, world units
constexpr btScalar kClipReach = 0.1f;    // closer than this to the box on every axis, the other may touch it
constexpr btScalar kClipMinHalf = 4.0f;  // boxes no larger than this on every axis are used as they are

// Bullet keeps a box's collision margin inside its extents; a box thinner than twice the margin needs a smaller one.
inline void FitMargin(btBoxShape& box, const btVector3& half) {
    const btScalar thinnest = half[half.minAxis()];
    if (thinnest < btScalar(2) * box.getMargin()) box.setMargin(thinnest * btScalar(0.5));
}

// The part of a box (half extents `half`, in its own frame) near the bounds [lo, hi] given in the same frame.
// False when the bounds are too far from the box for any contact, or the box is small enough as it is.
inline bool ClipBox(const btVector3& half, const btVector3& lo, const btVector3& hi, btScalar margin,
                    btVector3& clipHalf, btVector3& clipCenter) {
    if (half.x() <= kClipMinHalf && half.y() <= kClipMinHalf && half.z() <= kClipMinHalf) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (lo[axis] > half[axis] + kClipReach || hi[axis] < -half[axis] - kClipReach) return false;
        const btScalar from = std::max(-half[axis], lo[axis] - margin);
        const btScalar to = std::min(half[axis], hi[axis] + margin);
        clipHalf[axis] = (to - from) * btScalar(0.5);
        clipCenter[axis] = (to + from) * btScalar(0.5);
    }
    return true;
}

// Runs Bullet's own algorithm for a pair with a box, handing it the clipped box.
class ClippedBoxAlgorithm final : public btCollisionAlgorithm {
public:
    // `side`: 0 or 1 clips that side; -1 (two boxes) clips the larger one.
    ClippedBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* wrapped, int side)
        : btCollisionAlgorithm(info), inner(wrapped), clipSide(side) {}
    ~ClippedBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                   btManifoldResult* result) override;
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* wrapped = nullptr;
        int side = 0;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    btCollisionAlgorithm* inner;
    int clipSide;
};

// The pairs of shapes that have a box on a side and the side to clip, registered with the world's dispatcher.
struct ClippedBoxPairs {
    static constexpr int kCount = 5;
    ClippedBoxAlgorithm::CreateFunc funcs[kCount];

    void Register(btDefaultCollisionConfiguration& configuration, btCollisionDispatcher& dispatcher);
};

}  // namespace lr::physics
