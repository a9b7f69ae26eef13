#pragma once
// The track's geometry as the art draws it, for the pieces that fit around it (the land's opening under the bed).

namespace lr {

// Track segments are built for this patch geometry: the bed is kTrackWidth wide and kTrackThickness deep, a segment
// is kTrackSegment long along z, lanes at x = -3, 0, 3.
inline constexpr float kTrackWidth = 9.0f;
inline constexpr float kTrackThickness = 1.0f;
inline constexpr float kTrackSegment = 6.0f;
// Track segments farther from the camera than this are drawn with the far mesh ("trackFar").
inline constexpr float kTrackDetailDistance = 60.0f;

}  // namespace lr
