#pragma once
// A particle effect: bursts and streams of short-lived sparks that the renderer draws as small glowing shapes.
// Play, Stop and IsPlaying as the game needs them; a few settings shape the effect. The particles move in game
// time in the after-frame hook, so they freeze with the time scale and replay the same way in a seeded run. Their
// random numbers come from the effect's own generator, never the game's, so adding an effect does not change a
// run.
//
// Positions are world units. An effect emits from its object's world position; with `followObject` its living
// particles move with the object (a trail around a moving thing), otherwise they stay where they were born (a burst
// left behind where it happened).

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class Engine;

class ParticleEffect final : public Component {
public:
    struct Particle {
        glm::vec3 position{0.0f};  // world units (relative to the object with followObject)
        glm::vec3 velocity{0.0f};  // world units per second
        float age = 0.0f;          // seconds
        float life = 1.0f;         // seconds it lives
    };

    glm::vec4 color{1.0f, 0.85f, 0.25f, 1.0f};  // RGBA at birth; it fades out over the particle's life
    int burst = 16;                             // particles released by Play()
    float rate = 0.0f;      // particles per second while playing, after the burst; 0: the burst only
    float duration = 0.0f;  // seconds of emission at `rate` after Play; 0: until Stop
    float lifetime = 0.6f;  // seconds, each particle gets 75..125 % of it
    float speed = 3.0f;     // world units per second at birth
    float spread = 1.0f;    // 0: straight along `direction`, 1: any direction
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float size = 0.18f;     // world units at birth; shrinks to a third by the end of its life
    float gravity = -6.0f;  // world units per second squared along y
    int maxParticles = 64;  // the pool, filled when the effect is created
    bool followObject = false;

    ParticleEffect() = default;
    // A clone has the settings, never the original's particles or its place in the list of drawn effects.
    ParticleEffect(const ParticleEffect& other);
    ~ParticleEffect() override;

    // Releases a burst and starts emitting (again, if it was playing).
    void Play();
    // No new particles; the living ones fade out as they would.
    void Stop();
    // Emitting, or particles still alive.
    bool IsPlaying() const { return emitting || alive > 0; }
    bool IsEmitting() const { return emitting; }
    // Removes every particle at once.
    void Clear();
    int AliveCount() const { return alive; }
    const Particle& ParticleAt(int index) const { return particles[static_cast<size_t>(index)]; }
    // World position of a living particle.
    glm::vec3 WorldPosition(int index) const;
    // Number of Play calls, for tests and the run report.
    int PlayCount() const { return plays; }

    // Every effect of `engine` that is active now, in no particular order. The renderer walks this for living
    // particles. The list is the engine's own (an engine extension).
    static const std::vector<ParticleEffect*>& Drawn(Engine& engine);
    // Of the current engine.
    static const std::vector<ParticleEffect*>& Drawn();

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnLateFrame() override;

    // Advances the particles by `seconds` of game time (the after-frame hook does this with the frame's time).
    void Simulate(float seconds);

private:
    void Emit(int count);
    float Random01();
    void Leave();

    std::vector<Particle> particles;  // [0, alive) are living
    int alive = 0;
    bool emitting = false;
    float emitted = 0.0f;   // fractional particles owed by `rate`
    float emitTime = 0.0f;  // seconds since Play
    uint32_t randomState = 0;
    int plays = 0;
    std::vector<ParticleEffect*>* drawnList = nullptr;  // the engine's list while drawn
    int32_t drawnIndex = -1;
};

}  // namespace lr
