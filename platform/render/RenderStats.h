#pragma once
// Figures of the last rendered frame and of the run so far, for the run report and the benchmark. Kept by the
// render service (RenderService::Stats) at the end of each frame it draws; plain data, no OpenGL.

#include <cstdint>

namespace lr {

struct RenderStats {
    // The last frame.
    double renderMicros = 0.0;  // CPU time spent recording the frame: scene, particles and UI (GL calls included)
    int drawCalls = 0;          // glDraw* calls, UI included
    int instances = 0;          // mesh instances drawn in the 3D scene
    int uiDrawCalls = 0;        // of drawCalls, those of the user interface
    // Since the renderer started.
    uint64_t frames = 0;
    double totalRenderMicros = 0.0;
    double worstRenderMicros = 0.0;
    int worstDrawCalls = 0;

    double AverageRenderMicros() const { return frames ? totalRenderMicros / static_cast<double>(frames) : 0.0; }
};

}  // namespace lr
