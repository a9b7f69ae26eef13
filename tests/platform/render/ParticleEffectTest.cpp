// Particle effects on the headless driver: a burst and a stream that play, stop and fade, freeze with time.
#include "platform/render/ParticleEffect.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// In these tests time moves on only through Step() and RunFor(), so each expectation falls at a
// chosen moment of an effect's life.
class ParticleEffectTest : public GameFixture {
protected:
    // Sets the fields before the Step and returns the effect idle, so the caller must call Play()
    // itself. A rate of 0 leaves just the burst of ten.
    ParticleEffect* MakeEffect(float rate, float duration) {
        GameObject* object = engine().CreateObject("Sparks");
        object->transform.SetLocalPosition({1.0f, 2.0f, 3.0f});
        auto* effect = object->AddComponent<ParticleEffect>();
        effect->burst = 10;
        effect->rate = rate;
        effect->duration = duration;
        effect->lifetime = 0.5f;
        Step();
        return effect;
    }
};

TEST_F(ParticleEffectTest, PlayReleasesTheBurstWhichFadesOutAndIsGone) {
    ParticleEffect* effect = MakeEffect(0.0f, 0.0f);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->AliveCount(), 0);
    effect->Play();
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_EQ(effect->AliveCount(), 10);
    EXPECT_NEAR(glm::distance(effect->WorldPosition(0), glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 0.2f);
    // At 0.2 s even the shortest-lived particle must still be there, so the count stays at ten.
    RunFor(0.2);
    EXPECT_EQ(effect->AliveCount(), 10);
    EXPECT_GT(glm::distance(effect->WorldPosition(0), glm::vec3(1.0f, 2.0f, 3.0f)), 0.2f) << "sparks stand still";
    RunFor(1.0);  // longer than any particle lives (125 % of the lifetime)
    EXPECT_EQ(effect->AliveCount(), 0);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(effect->PlayCount(), 1);
}

TEST_F(ParticleEffectTest, AStreamEmitsUntilStoppedOrItsDurationEnds) {
    struct Case {
        const char* name;
        float duration;
        bool stop;  // Stop() after 0.5 s
    };
    const Case cases[] = {{"until stopped", 0.0f, true}, {"for 0.5 s", 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEffect* effect = MakeEffect(40.0f, c.duration);
        effect->Play();
        RunFor(0.5);
        // The burst accounts for ten, so any more come from the stream, which at 40 a second
        // releases about 20 in 0.5 s.
        EXPECT_GT(effect->AliveCount(), 10) << "the stream adds nothing after the burst";
        if (c.stop) effect->Stop();
        // Carries the second case past its 0.5 s duration, yet is short enough for late particles
        // to be alive still.
        RunFor(0.1);
        EXPECT_FALSE(effect->IsEmitting());
        EXPECT_TRUE(effect->IsPlaying()) << "living particles vanish at once instead of fading";
        RunFor(1.0);
        EXPECT_FALSE(effect->IsPlaying());
        // Both cases run in one engine, so the finished effect is switched off before the next is
        // made.
        effect->gameObject().SetActive(false);
    }
}

TEST_F(ParticleEffectTest, ParticlesFreezeWhenTimeStandsStillAndLeaveTheDrawnListWhenInactive) {
    ParticleEffect* effect = MakeEffect(0.0f, 0.0f);
    effect->Play();
    Step();
    const glm::vec3 before = effect->WorldPosition(0);
    Time::SetScale(0.0f);
    RunFor(0.5);
    EXPECT_EQ(effect->WorldPosition(0), before);
    // The scale is static state; a failed EXPECT does not end the test, so this reset is reached
    // either way.
    Time::SetScale(1.0f);
    const auto& drawn = ParticleEffect::Drawn();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), effect), drawn.end());
    effect->gameObject().SetActive(false);
    // Searches through the reference taken earlier, so the list itself must lose the effect at
    // once, without a Step.
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), effect), drawn.end());
}

}  // namespace
}  // namespace lr::test
