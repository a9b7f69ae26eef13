#include "platform/render/LandCulling.h"

#include <algorithm>
#include <cmath>

namespace lr {
namespace {

// A box is hidden past the crest only when its highest line of sight passes this much under the crest's (a tenth
// of a unit of height a hundred units ahead): what grazes the crest is drawn.
constexpr float kSlopeMargin = 1e-3f;
// Under the land, a box must be this far below its top.
constexpr float kDepthMargin = 0.01f;
// Nothing this close ahead of the eye is hidden past the crest; the land there is under the camera.
constexpr float kNearest = 1.0f;

}  // namespace

void LandCulling::Set(const LandView& view) {
    eyeY = view.eye.y;
    eyeZ = view.eye.z;
    pivotAhead = view.pivotZ - view.eye.z;
    drop = std::max(view.drop, 0.0f);
    groundY = view.landY - drop * view.pieceLength * view.pieceLength * 0.25f;
    halfWidth = view.halfWidth;
    nearZ = view.nearZ;
    farZ = view.farZ;
    active = eyeY > groundY + kDepthMargin && std::abs(view.eye.x) < halfWidth && eyeZ > nearZ && eyeZ < farZ;
    crest = active && drop > 1e-7f;
    if (!crest) return;
    // The slope to the land, (groundY - drop (s - pivot)² - eyeY) / s, is greatest where the line of sight touches
    // the bent land: s² = pivot² + (eyeY - groundY) / drop.
    const float touch = std::sqrt(pivotAhead * pivotAhead + (eyeY - groundY) / drop);
    crestAhead = std::min(touch, farZ - eyeZ);
    crest = crestAhead > kNearest;
}

bool LandCulling::OnLand(const glm::vec3& lo, const glm::vec3& hi) const {
    return lo.x > -halfWidth && hi.x < halfWidth && lo.z > nearZ && hi.z < farZ;
}

float LandCulling::Slope(float y, float ahead) const {
    const float past = std::max(ahead - pivotAhead, 0.0f);
    return (y - drop * past * past - eyeY) / ahead;
}

bool LandCulling::Hides(const glm::vec3& lo, const glm::vec3& hi) const {
    if (!active || !OnLand(lo, hi)) return false;
    // Under the land: the line from the eye (above it) to any point of the box goes through the land (the box and
    // the land under it bend alike).
    if (hi.y < groundY - kDepthMargin) return true;
    if (!crest) return false;
    const float near = lo.z - eyeZ;
    const float far = hi.z - eyeZ;
    if (near < kNearest) return false;
    // The steepest line of sight over the land in front of the box: to the crest, or to the land just before the
    // box when the box is nearer than the crest (the slope to the land grows all the way to the crest).
    const float over = Slope(groundY, std::min(crestAhead, near));
    // The steepest line of sight to the box is to its top, at one of its ends, at the pivot, or where the slope to
    // its bent top stops growing (the same turning point as the land's).
    const float top = hi.y;
    const float turn = std::sqrt(std::max(pivotAhead * pivotAhead + (eyeY - top) / drop, 0.0f));
    float steepest = std::max(Slope(top, near), Slope(top, far));
    steepest = std::max(steepest, Slope(top, std::clamp(pivotAhead, near, far)));
    steepest = std::max(steepest, Slope(top, std::clamp(turn, near, far)));
    return steepest < over - kSlopeMargin;
}

}  // namespace lr
