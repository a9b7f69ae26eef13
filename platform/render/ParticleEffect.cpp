/*
 * Runs pooled particles on the CPU and keeps, per engine, the list of active effects. Play
 * restarts the emission counters and releases the burst; each late frame Simulate first emits what
 * the rate owes, then ages, retires and moves the living. Activation enters the effect in the
 * list, and deactivation or destruction takes it out, so no entry outlives its effect.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace lr {
namespace {

// The engine's effects: the drawn ones, and the seed the next effect made gets.
struct ParticleEffects {
    std::vector<ParticleEffect*> drawn;
    uint32_t seedCounter = 0x9E3779B9u;
};

// Each effect gets its own seed, in creation order, so a seeded run sees the same sparks every time.
uint32_t NextSeed(Engine& engine) {
    uint32_t& counter = engine.Extension<ParticleEffects>().seedCounter;
    counter = counter * 1664525u + 1013904223u;
    // Only the returned seed is forced odd; the stored counter runs on as it is. Odd means
    // nonzero, and the xorshift in Random01 would give zero forever from a zero state.
    return counter | 1u;
}

}  // namespace

// Pool, random state, counters and list position keep their in-class defaults; with a copied
// drawnIndex, Leave would take out another effect's entry. A new setting must be added here or
// clones lose it.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Component(other),
      color(other.color),
      burst(other.burst),
      rate(other.rate),
      duration(other.duration),
      lifetime(other.lifetime),
      speed(other.speed),
      spread(other.spread),
      direction(other.direction),
      size(other.size),
      gravity(other.gravity),
      maxParticles(other.maxParticles),
      followObject(other.followObject) {}

ParticleEffect::~ParticleEffect() { Leave(); }

const std::vector<ParticleEffect*>& ParticleEffect::Drawn(Engine& engine) {
    return engine.Extension<ParticleEffects>().drawn;
}

const std::vector<ParticleEffect*>& ParticleEffect::Drawn() { return Drawn(Engine::Current()); }

void ParticleEffect::OnCreate() {
    randomState = NextSeed(gameObject().engine());
    particles.resize(static_cast<size_t>(std::max(maxParticles, 1)));
}

void ParticleEffect::OnActivate() {
    if (drawnIndex >= 0) return;
    drawnList = &gameObject().engine().Extension<ParticleEffects>().drawn;
    drawnIndex = static_cast<int32_t>(drawnList->size());
    drawnList->push_back(this);
}

void ParticleEffect::OnDeactivate() {
    // A hidden effect keeps nothing for later: shown again it starts clean, as a disabled particle system does.
    Clear();
    emitting = false;
    Leave();
}

void ParticleEffect::Leave() {
    if (drawnIndex < 0) return;
    std::vector<ParticleEffect*>& drawn = *drawnList;
    // Removal without a search: the last entry moves into the freed slot and learns its new index.
    // If this effect is itself the last, that changes nothing, so drawnIndex must become -1 only
    // afterwards.
    ParticleEffect* last = drawn.back();
    drawn[static_cast<size_t>(drawnIndex)] = last;
    last->drawnIndex = drawnIndex;
    drawn.pop_back();
    drawnIndex = -1;
    drawnList = nullptr;
}

void ParticleEffect::Play() {
    ++plays;
    if (particles.empty()) particles.resize(static_cast<size_t>(std::max(maxParticles, 1)));
    emitting = rate > 0.0f;
    emitted = 0.0f;
    emitTime = 0.0f;
    Emit(burst);
}

void ParticleEffect::Stop() { emitting = false; }

void ParticleEffect::Clear() { alive = 0; }

glm::vec3 ParticleEffect::WorldPosition(int index) const {
    const Particle& p = particles[static_cast<size_t>(index)];
    return followObject ? transform().Position() + p.position : p.position;
}

float ParticleEffect::Random01() {
    // xorshift32: small, fast and the effect's own.
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    // The upper 24 bits times 2^-24 give a value in [0, 1) that a float holds exactly.
    return static_cast<float>(randomState >> 8) * (1.0f / 16777216.0f);
}

void ParticleEffect::Emit(int count) {
    // With followObject, positions are offsets from the object, and WorldPosition adds its current
    // place.
    const glm::vec3 origin = followObject ? glm::vec3(0.0f) : transform().Position();
    const float dirLength = glm::length(direction);
    const glm::vec3 axis = dirLength > 0.0f ? direction / dirLength : glm::vec3(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        if (alive >= static_cast<int>(particles.size())) return;  // the pool is full: the oldest live on
        // A random direction in the unit sphere, blended toward the axis by (1 - spread).
        const float z = Random01() * 2.0f - 1.0f;
        const float angle = Random01() * glm::two_pi<float>();
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 any(r * std::cos(angle), z, r * std::sin(angle));
        glm::vec3 dir = glm::mix(axis, any, std::clamp(spread, 0.0f, 1.0f));
        const float len = glm::length(dir);
        // At spread 0.5 a random direction opposite the axis cancels it to about zero length,
        // which cannot be normalised; the axis stands in.
        dir = len > 1e-4f ? dir / len : axis;
        Particle& p = particles[static_cast<size_t>(alive++)];
        p.position = origin;
        p.velocity = dir * speed * (0.6f + 0.4f * Random01());
        p.age = 0.0f;
        // A lifetime of 0.6 gives 0.45 to 0.75 seconds; the floor keeps life above zero when
        // lifetime is 0.
        p.life = std::max(0.01f, lifetime * (0.75f + 0.5f * Random01()));
    }
}

void ParticleEffect::Simulate(float seconds) {
    if (seconds <= 0.0f) return;
    if (emitting) {
        emitTime += seconds;
        emitted += rate * seconds;
        const int count = static_cast<int>(emitted);
        // Keeps the fraction for later steps: at rate 20 and 0.016 s a step owes 0.32, so the
        // fourth reaches 1.28, emits one and keeps 0.28.
        emitted -= static_cast<float>(count);
        Emit(count);
        if (duration > 0.0f && emitTime >= duration) emitting = false;
    }
    for (int i = 0; i < alive;) {
        Particle& p = particles[static_cast<size_t>(i)];
        p.age += seconds;
        if (p.age >= p.life) {
            p = particles[static_cast<size_t>(--alive)];  // order means nothing: swap the last one in
            // Index i stays put, because the particle swapped in has not been aged in this step
            // yet.
            continue;
        }
        p.velocity.y += gravity * seconds;
        p.position += p.velocity * seconds;
        ++i;
    }
}

void ParticleEffect::OnLateFrame() { Simulate(Time::Delta()); }

}  // namespace lr
