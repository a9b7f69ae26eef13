#pragma once
// What the land hides, so it is not drawn: a software rasteriser walks every pixel of a thing the land covers and
// only then finds it hidden.
//
// - Past the crest. The world is drawn bent down with the square of the distance ahead of a pivot, so from the
//   camera the land rises to a crest and falls away behind it, like a hill seen from its top: whatever past the
//   crest stays below the line of sight over it is hidden by the land in front.
// - Under the land: a thing wholly below the land's top, seen from above it.
//
// The land bends the same all the way across (the bend depends on z alone), so whether the land hides a point is
// a question in the plane of height and distance ahead: the line from the eye to the point must pass under the
// land somewhere before it. Everything is given before the bend; the bend is worked out here.

#include <glm/vec3.hpp>

namespace lr {

struct LandView {
    glm::vec3 eye{0.0f};  // the camera's position
    float pivotZ = 0.0f;  // where the bend starts (points at or behind it are not moved)
    float drop = 0.0f;    // how far a point sinks per squared unit of distance past the pivot (≤ 0: no crest)
    float landY = 0.0f;   // the lowest top of the land and of what closes it, before the bend
    // Where the land lies: x in ±halfWidth, z from nearZ to farZ.
    float halfWidth = 0.0f;
    float nearZ = 0.0f, farZ = 0.0f;
    // The longest straight piece of the land's and bed's surfaces along z: the drawn surface is straight between
    // its corners, so it sags below the true bend by up to drop × length² / 4 in the middle of a piece.
    float pieceLength = 0.0f;
};

class LandCulling {
public:
    void Set(const LandView& view);
    // True when the land hides a box with world bounds lo..hi (before the bend).
    bool Hides(const glm::vec3& lo, const glm::vec3& hi) const;
    bool Active() const { return active; }

private:
    bool OnLand(const glm::vec3& lo, const glm::vec3& hi) const;
    // The slope (height over distance ahead of the eye) of the line from the eye to a point of height y at a distance
    // `ahead`, once the point is bent.
    float Slope(float y, float ahead) const;

    bool active = false;  // the eye is over the land
    bool crest = false;   // and the land bends down ahead
    float eyeY = 0.0f, eyeZ = 0.0f;
    float pivotAhead = 0.0f;  // the pivot's distance ahead of the eye
    float drop = 0.0f;
    float groundY = 0.0f;  // landY less the sag of the longest piece
    float halfWidth = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    float crestAhead = 0.0f;  // where the line of sight touches the land, or the land's end if nearer
};

}  // namespace lr
