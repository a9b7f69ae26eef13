/*
 * Wraps Bullet's pair algorithms so that a long box reaches them as a short piece near the other
 * shape, keeping single-precision contacts accurate. Register puts a create function over Bullet's
 * own for each listed pair of shape types; when the dispatcher meets such a pair, that function
 * builds the inner Bullet algorithm and a wrapper owning it. On each processCollision the wrapper
 * picks the box, clips it and forwards the call, while time of impact and manifold queries go
 * straight to the inner algorithm.
 */
#include "platform/physics/LongBoxes.h"

#include <new>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

namespace lr::physics {

// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(ClippedBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

ClippedBoxAlgorithm::~ClippedBoxAlgorithm() {
    // The inner algorithm lives in a dispatcher block, so it is destroyed by hand before the block
    // is given back.
    inner->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(inner);
}

void ClippedBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo& info, btManifoldResult* result) {
    int side = clipSide;
    if (side < 0) {
        const btVector3 half0 = static_cast<const btBoxShape*>(body0->getCollisionShape())->getHalfExtentsWithMargin();
        const btVector3 half1 = static_cast<const btBoxShape*>(body1->getCollisionShape())->getHalfExtentsWithMargin();
        // Compares the longest half extents; a tie clips body0.
        side = half0[half0.maxAxis()] >= half1[half1.maxAxis()] ? 0 : 1;
    }
    const btCollisionObjectWrapper* boxWrap = side == 0 ? body0 : body1;
    const btCollisionObjectWrapper* otherWrap = side == 0 ? body1 : body0;
    const btTransform& boxPose = boxWrap->getWorldTransform();
    btVector3 lo, hi;
    otherWrap->getCollisionShape()->getAabb(boxPose.inverseTimes(otherWrap->getWorldTransform()), lo, hi);
    const btVector3 size = hi - lo;
    btVector3 clipHalf, clipCenter;
    const btVector3 half = static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithMargin();
    // Bounds of 999.5 to 1000.5 on x with a largest size of 2 give a margin of 4, so a box of half
    // length 20000 becomes 995.5 to 1004.5: half 4.5, centre 1000.
    if (!ClipBox(half, lo, hi, kClipMargin + size[size.maxAxis()], clipHalf, clipCenter)) {
        inner->processCollision(body0, body1, info, result);
        return;
    }
    btBoxShape clipped(clipHalf);
    FitMargin(clipped, clipHalf);
    const btTransform clipPose = boxPose * btTransform(btQuaternion::getIdentity(), clipCenter);
    // Keeps the real collision object, so contacts still belong to it. The wrapper refers to
    // clipped and clipPose, which must outlive the inner call.
    btCollisionObjectWrapper clipWrap(boxWrap->m_parent, &clipped, boxWrap->getCollisionObject(), clipPose,
                                      boxWrap->m_partId, boxWrap->m_index);
    // The body order must stay as it was when the inner algorithm was created.
    if (side == 0) {
        inner->processCollision(&clipWrap, body1, info, result);
    } else {
        inner->processCollision(body0, &clipWrap, info, result);
    }
}

btScalar ClippedBoxAlgorithm::calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                                    const btDispatcherInfo& info, btManifoldResult* result) {
    return inner->calculateTimeOfImpact(body0, body1, info, result);
}

void ClippedBoxAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    inner->getAllContactManifolds(manifolds);
}

btCollisionAlgorithm* ClippedBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    btCollisionAlgorithm* innerAlgorithm = wrapped->CreateCollisionAlgorithm(info, body0, body1);
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ClippedBoxAlgorithm));
    return new (memory) ClippedBoxAlgorithm(info, innerAlgorithm, side);
}

void ClippedBoxPairs::Register(btDefaultCollisionConfiguration& configuration, btCollisionDispatcher& dispatcher) {
    struct ClippedPair {
        int type0, type1, side;
    };
    const ClippedPair clipped[kCount] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, 1},
                                         {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, 0},
                                         {SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, 1},
                                         {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, 0},
                                         {BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, -1}};
    for (int i = 0; i < kCount; ++i) {
        // Taken from the configuration, not the dispatcher, so it is Bullet's own function and
        // never one of these wrappers.
        funcs[i].wrapped = configuration.getCollisionAlgorithmCreateFunc(clipped[i].type0, clipped[i].type1);
        funcs[i].side = clipped[i].side;
        // The dispatcher keeps this pointer, so funcs must stay in place while it is in use.
        dispatcher.registerCollisionCreateFunc(clipped[i].type0, clipped[i].type1, &funcs[i]);
    }
}

}  // namespace lr::physics
