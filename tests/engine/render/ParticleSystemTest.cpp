/*
 * Steps particle effects frame by frame in a Runtime and checks how many particles live, where
 * they are and how they look. Each test makes its Runtime first, takes an effect from MakeEffect,
 * and sets the effect's modules before the first step. Lifetimes and rates are picked so that the
 * expected counts follow from the elapsed time alone.
 */
#include <gtest/gtest.h>

#include "tarn/engine/core/GameObject.h"
#include "tarn/engine/core/Runtime.h"
#include "tarn/engine/render/ParticleSystem.h"

namespace {

using namespace Engine;

constexpr float kDt = 1.f / 60.f;

// The active flag is set before the component is added, so with false the system joins an object
// that is already inactive. Equal ends of the lifetime range leave no chance in when particles
// die.
ParticleSystem* MakeEffect(bool activeAtStart = true) {
    auto* go = GameObject::Create("Effect");
    go->SetActive(activeAtStart);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main().startLifetime = {1.f, 1.f};
    return ps;
}

TEST(ParticleSystem, BurstEmitsItsCountOnTheFirstFrame) {
    struct Case {
        int burst;
        int maxParticles;
        int expected;
    };
    // The middle case asks for 30 under a cap of 12 and gets 12: the cap trims a burst and does
    // not drop it whole.
    for (Case c : {Case{30, 500, 30}, Case{30, 12, 12}, Case{0, 500, 0}}) {
        Runtime rt;
        auto* ps = MakeEffect();
        ps->main().maxParticles = c.maxParticles;
        ps->emission().bursts = {{0.f, c.burst}};
        rt.Step(kDt);
        EXPECT_EQ(ps->particleCount(), c.expected) << "burst " << c.burst << " max " << c.maxParticles;
    }
}

TEST(ParticleSystem, LaterBurstsFireAtTheirTimeAndLoopingRepeatsThem) {
    Runtime rt;
    auto* ps = MakeEffect();
    ps->main().duration = 1.f;
    ps->main().looping = true;
    // Ten seconds outlast the whole test, so no particle dies and the count is the running total
    // of the bursts.
    ps->main().startLifetime = {10.f, 10.f};
    ps->emission().bursts = {{0.f, 5}, {0.5f, 3}};
    rt.Step(kDt);
    EXPECT_EQ(ps->particleCount(), 5);
    // The clock reads about 0.42 s here, short of the 0.5 s burst, then 0.62 s after the next step
    // (5 + 3 = 8). The last step reaches 1.12 s, where only the burst at 0 has repeated (8 + 5 =
    // 13).
    rt.StepSeconds(0.4f, kDt);
    EXPECT_EQ(ps->particleCount(), 5);
    rt.StepSeconds(0.2f, kDt);
    EXPECT_EQ(ps->particleCount(), 8);
    rt.StepSeconds(0.5f, kDt);  // into the second cycle
    EXPECT_EQ(ps->particleCount(), 13);
}

TEST(ParticleSystem, RateEmitsSteadilyAndParticlesDieAtTheirLifetime) {
    Runtime rt;
    auto* ps = MakeEffect();
    ps->main().duration = 1.f;
    ps->main().startLifetime = {0.5f, 0.5f};
    // At 20 a second, 0.25 s gives 5 particles. At 1 s 20 have been emitted, and the 10 from the
    // last half second still live. By 1.55 s the youngest is past its 0.5 s. The tolerance of one
    // allows for births and deaths falling on frame edges.
    ps->emission().rateOverTime = 20.f;
    rt.StepSeconds(0.25f, kDt);
    EXPECT_NEAR(ps->particleCount(), 5, 1);
    rt.StepSeconds(0.75f, kDt);  // emission over; the last half second's particles live on
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    // Playing outlasts emitting: it holds until the last particle is gone.
    EXPECT_TRUE(ps->isPlaying());
    rt.StepSeconds(0.55f, kDt);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystem, ActivatingTheObjectPlaysTheEffectAgain) {
    Runtime rt;
    auto* ps = MakeEffect(false);
    ps->emission().bursts = {{0.f, 7}};
    // The effect's time does not run while the object is inactive, so the burst at 0 is still due
    // after activation.
    rt.StepFrames(3, kDt);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject()->SetActive(true);
    rt.Step(kDt);
    EXPECT_EQ(ps->particleCount(), 7);
    ps->gameObject()->SetActive(false);
    // Deactivating clears the particles at once, with no step in between.
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject()->SetActive(true);
    rt.Step(kDt);
    EXPECT_EQ(ps->particleCount(), 7);
}

TEST(ParticleSystem, SizeAndColourChangeOverLifeAndGravityPulls) {
    Runtime rt;
    auto* ps = MakeEffect();
    ps->main().startSize = {2.f, 2.f};
    ps->main().startSpeed = {0.f, 0.f};
    ps->main().gravityModifier = 1.f;
    ps->main().startColor = Color(1, 0.5f, 0, 1);
    ps->overLifetime().sizeStart = 1.f;
    ps->overLifetime().sizeEnd = 0.f;
    ps->overLifetime().colorEnd = Color(1, 1, 1, 0);
    ps->emission().bursts = {{0.f, 1}};
    rt.Step(kDt);
    // Together with the first step this makes 0.5 s, half of the 1 s lifetime. Size is 2 * 0.5 = 1
    // and alpha 1 * 0.5. Green stays at 0.5 because the colour over life multiplies the start
    // colour. With g near 9.8 the fall is about 1.2 units.
    rt.StepSeconds(0.5f - kDt, kDt);
    std::vector<ParticleInstance> out;
    ps->AppendInstances(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].positionSize.w, 1.f, 0.05f);   // half of the start size at half its life
    EXPECT_NEAR(out[0].color.w, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(out[0].color.y, 0.5f);
    EXPECT_LT(out[0].positionSize.y, -1.f);             // fell about g t^2 / 2
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles) {
    // Each run builds its own Runtime and effect, so nothing carries over, and the positions must
    // match exactly.
    auto run = [] {
        Runtime rt;
        auto* ps = MakeEffect();
        ps->shape().shape = ParticleShape::Sphere;
        ps->emission().bursts = {{0.f, 20}};
        rt.StepFrames(10, kDt);
        std::vector<Vector3> where;
        for (auto& p : ps->particles()) where.push_back(p.position);
        return where;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
