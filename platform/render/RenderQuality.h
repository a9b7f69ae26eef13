#pragma once
// Quality presets of the renderer: what a device tier can afford. The device code picks a level (0 the lightest,
// 5 the richest) with QualitySettings::SetQualityLevel; the renderer reads QualitySettings::Current() every frame.
// No OpenGL here: game code may include this.

namespace lr {

class Engine;

struct RenderQuality {
    float resolutionScale = 1.0f;  // the 3D scene's resolution relative to the screen (UI is always sharp), 0.25..1
    float drawDistance = 300.0f;   // world units ahead of the camera that are drawn; the camera's far clip caps it
    float fogStart = 70.0f;        // world units from the camera where fog begins
    float fogEnd = 260.0f;         // where it hides everything (the sky colour)
    // What looks and the backdrop may leave out (each says what it does with these):
    bool particles = true;    // particle effects drawn
    bool blobShadows = true;  // shadow discs under figures
    bool skyline = true;      // far scenery behind the fog
    bool detail = true;       // small parts
};

// The preset of a quality level; levels outside 0..5 clamp to the nearest.
RenderQuality QualityPreset(int level);

// The quality in force in the current engine (an engine extension, like the render parameters). Starts at the
// richest level.
class QualitySettings {
public:
    static constexpr int kLevelCount = 6;
    // Ignored while a level is pinned.
    static void SetQualityLevel(int level);
    // Testers' and benchmarks' level: set now and held against SetQualityLevel until Unpin.
    static void Pin(int level);
    static void Unpin();
    static bool Pinned();
    static int GetQualityLevel();
    static const RenderQuality& Current();
    // For tools and tests that want a setting no preset has.
    static void Override(const RenderQuality& quality);
    // The quality in force in `engine`, for the renderer.
    static const RenderQuality& Of(Engine& engine);
};

}  // namespace lr
