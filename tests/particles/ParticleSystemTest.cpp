/*
 * Steps an engine world by fixed frame times and checks what particle systems emit, how their
 * particles move and age, and when the systems stop. Each test builds its systems from JSON
 * settings, mostly through Make, then advances time with Run or StepFrame and reads the counters.
 * Emitted counts keep adding up over stops and restarts, while particle counts cover only those
 * living now. Expected numbers follow from rate, burst times, duration and lifetime, so changing a
 * frame time can move an event into another frame.
 */
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace {

using engine::ParticleSystem;

class ParticleSystemTest : public ::testing::Test {
protected:
    /// A system on a new object, set from template properties, awake and playing if it plays on awake.
    ParticleSystem* Make(const nlohmann::json& properties, const std::string& name = "Fx") {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->SetActive(false);  // wakes when shown, after its settings are read
        auto* system = object->AddComponent<ParticleSystem>();
        system->Load(properties);
        object->SetActive(true);
        return system;
    }

    void Run(float seconds, float frame = 0.1f) {
        // The small margin absorbs rounding in the sum, which could otherwise add a frame:
        // Run(0.5) takes five frames of 0.1. A length that isn't a multiple of the frame is
        // rounded up, so 0.25 takes three.
        for (float done = 0; done < seconds - 1e-4f; done += frame) {
            world.StepFrame(frame);
        }
    }

    engine::World world;
    engine::LogCapture log;
};

TEST_F(ParticleSystemTest, APlayingSystemEmitsAtItsRateUntilStoppedThenFadesOut) {
    ParticleSystem* system = Make({{"rate", 20}, {"lifetime", 1}, {"maxParticles", 100}});
    EXPECT_FALSE(system->IsStopped());
    Run(2);
    // 20 per second over 2 seconds. With a lifetime of 1 second, only about the last 20 of them
    // are still alive.
    EXPECT_EQ(system->EmittedCount(), 40);
    EXPECT_NEAR(system->ParticleCount(), 20, 2);  // a second's worth lives at once

    system->Stop();
    EXPECT_TRUE(system->IsStopped());
    // Stopped and alive are separate states: emission has ended, but the system counts as alive
    // until its last particle dies.
    EXPECT_TRUE(system->IsAlive());
    Run(0.5);
    EXPECT_EQ(system->EmittedCount(), 40);
    EXPECT_GT(system->ParticleCount(), 0);
    // Now 1.1 seconds have passed since the stop, more than the lifetime of the youngest particle.
    Run(0.6);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsAlive());

    system->Play();
    EXPECT_FALSE(system->IsStopped());
    Run(0.5);
    // Half a second at 20 per second adds 10 to the earlier 40; playing again does not reset the
    // counter.
    EXPECT_EQ(system->EmittedCount(), 50);
}

TEST_F(ParticleSystemTest, AOneShotBurstsOnceAndStopsAfterItsDuration) {
    ParticleSystem* system = Make({{"duration", 0.5},
                                   {"looping", false},
                                   {"rate", 0},
                                   {"bursts", {{0, 12}, {0.3, 3}}},
                                   {"lifetime", 1},
                                   {"maxParticles", 50}});
    world.StepFrame(0.1);
    EXPECT_EQ(system->ParticleCount(), 12);
    Run(0.3);
    // The time is now 0.4 s, past the second burst at 0.3 s, so 12 + 3 have been emitted. The
    // duration of 0.5 s has not yet run out.
    EXPECT_EQ(system->EmittedCount(), 15);
    EXPECT_FALSE(system->IsStopped());
    Run(0.2);
    EXPECT_TRUE(system->IsStopped());
    EXPECT_TRUE(system->IsAlive());
    // Reaches 1.6 s, when even the particles of the second burst have outlived their 1 second.
    Run(1.0);
    EXPECT_FALSE(system->IsAlive());
    EXPECT_EQ(system->EmittedCount(), 15);

    system->Play();  // a stopped one-shot plays its bursts again
    world.StepFrame(0.1);
    // Only the burst at time 0 falls into this first frame of the replay: 15 + 12 = 27.
    EXPECT_EQ(system->EmittedCount(), 27);
}

TEST_F(ParticleSystemTest, LoopingCyclesBurstAgainAndPlayWhilePlayingChangesNothing) {
    ParticleSystem* system = Make({{"duration", 1}, {"rate", 0}, {"bursts", {{0, 5}}}, {"lifetime", 0.5}});
    // This short first step shifts the later frame ends to 0.95, 1.05 and so on, so none falls
    // exactly on the start of a cycle, where rounding could decide the count.
    world.StepFrame(0.05);
    Run(2.4);  // cycles start at 0, 1 and 2 s
    EXPECT_EQ(system->EmittedCount(), 15);
    system->Play();
    // 2.45 s have passed, which is 0.45 s into the third cycle. Had Play restarted the system, the
    // cycle time would be 0.
    EXPECT_NEAR(system->CycleTime(), 0.45f, 1e-3f);
}

TEST_F(ParticleSystemTest, ParticlesLeaveAlongTheObjectsAxisAndFall) {
    ParticleSystem* system = Make({{"rate", 0},
                                   {"bursts", {{0, 8}}},
                                   {"spread", 0},
                                   {"speed", 2},
                                   {"direction", {0, 0, 1}},
                                   {"gravity", 10},
                                   {"lifetime", 5}});
    // The object moves after waking but before the first step, so the particles must use its
    // transform at the time of emission.
    system->Owner().GetTransform().SetPosition({1, 2, 3});
    system->Owner().GetTransform().SetEulerAngles({0, 90, 0});  // local +z points along world +x
    world.StepFrame(0.1);                                       // emitted at the end of this frame
    world.StepFrame(0.1);
    ASSERT_EQ(system->ParticleCount(), 8);
    for (const engine::Particle& particle : system->Particles()) {
        // Speed 2 over one step of 0.1 s moves the particle 0.2 from x = 1. The frame that emitted
        // it adds no movement.
        EXPECT_NEAR(particle.position.x, 1.2f, 1e-4f);
        // The velocity is updated before the position: it becomes -1 first, and -1 * 0.1 gives the
        // full 0.1 drop. Moving first would give no drop in this step, and the exact formula only
        // 0.05.
        EXPECT_NEAR(particle.position.y, 2 - 0.1f, 1e-4f);  // one step of falling at 10 units/s²
        EXPECT_NEAR(particle.position.z, 3, 1e-4f);
        EXPECT_NEAR(particle.velocity.y, -1, 1e-4f);
    }
}

TEST_F(ParticleSystemTest, SizeAndColourFollowEachParticlesAgeAlsoWhenTheyShrink) {
    ParticleSystem* system = Make({{"size", {3, 1}}, {"color", {"#FF000080", "#0000FF00"}}});
    // Built by hand at half its lifetime, so the curves are tested without any stepping: size goes
    // from 3 to 1 and is 2 in the middle.
    engine::Particle particle;
    particle.lifetime = 2;
    particle.age = 1;
    EXPECT_FLOAT_EQ(system->SizeOf(particle), 2);
    const engine::Vector4 color = system->ColorOf(particle);
    EXPECT_NEAR(color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(color.b, 0.5f, 1e-3f);
    // The starting alpha 0x80 is 128 / 255, about 0.502, and fades to 0, so half way it is about
    // 0.251.
    EXPECT_NEAR(color.a, 0.25f, 1e-2f);
}

TEST_F(ParticleSystemTest, DrawsRepeatByNameAndSeedAndDifferOtherwise) {
    const nlohmann::json settings = {{"rate", 0},       {"bursts", {{0, 10}}}, {"spread", 60},
                                     {"speed", {1, 3}}, {"radius", 0.5},       {"lifetime", {1, 2}}};
    ParticleSystem* first = Make(settings, "Smoke");
    ParticleSystem* same = Make(settings, "Smoke");
    nlohmann::json seeded = settings;
    seeded["seed"] = 7;
    ParticleSystem* other = Make(seeded, "Smoke");
    // All three systems burst in this same frame, so any difference between them comes from their
    // random draws alone.
    world.StepFrame(0.1);
    ASSERT_EQ(first->ParticleCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(first->Particles()[i].velocity, same->Particles()[i].velocity);
        EXPECT_EQ(first->Particles()[i].lifetime, same->Particles()[i].lifetime);
    }
    EXPECT_NE(first->Particles()[0].velocity, other->Particles()[0].velocity);
    for (const engine::Particle& particle : first->Particles()) {
        // The objects stand at the origin and the particles haven't moved yet, so the distance
        // from the origin is the emission offset, which the radius of 0.5 limits.
        EXPECT_LE(glm::length(particle.position), 0.5f + 1e-4f);
        EXPECT_GE(particle.lifetime, 1);
        EXPECT_LE(particle.lifetime, 2);
        // The settings name no direction, so the spread is measured around the default one,
        // straight up.
        const float angle = engine::AngleBetween(particle.velocity, engine::Vector3(0, 1, 0));
        EXPECT_LE(angle, 60.01f);
    }
}

TEST_F(ParticleSystemTest, TheCapDropsEmissionAndPauseHoldsEverything) {
    ParticleSystem* system = Make({{"rate", 100}, {"lifetime", 10}, {"maxParticles", 25}});
    Run(1);
    EXPECT_EQ(system->ParticleCount(), 25);
    // The rate alone would give 100 in this second. Particles refused by the cap are not counted
    // as emitted, and the lifetime of 10 s keeps any place from becoming free.
    EXPECT_EQ(system->EmittedCount(), 25);

    engine::Time::SetTimeScale(0);
    const engine::Vector3 before = system->Particles()[0].position;
    const float age = system->Particles()[0].age;
    // Frames still run here, but with a time scale of 0 they must add nothing to age or position.
    Run(1);
    EXPECT_EQ(system->Particles()[0].position, before);
    EXPECT_EQ(system->Particles()[0].age, age);

    // With true the living particles are removed at once, whereas a plain Stop lets them fade out.
    system->Stop(true);
    EXPECT_EQ(system->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, SystemsThatDoNotPlayOnAwakeWaitAndBadSettingsAreNamed) {
    ParticleSystem* idle = Make({{"playOnAwake", false}, {"rate", 50}});
    Run(0.5);
    EXPECT_TRUE(idle->IsStopped());
    EXPECT_EQ(idle->EmittedCount(), 0);

    // Every property is wrong in its own way, and each must be reported by itself: one bad value
    // neither hides the next nor prevents the system from running.
    ParticleSystem* bad = Make({{"rate", "fast"},
                                {"duration", 0},
                                {"bursts", {{0, -1}}},
                                {"blend", "glow"},
                                {"lifetime", {2, 1}},
                                {"direction", {0, 0, 0}}},
                               "Spark");
    EXPECT_TRUE(log.Contains("ParticleSystem \"Spark\": \"rate\" must be a number"));
    EXPECT_TRUE(log.Contains("ParticleSystem \"Spark\": \"duration\" must be at least 0.01 s"));
    EXPECT_TRUE(
        log.Contains("ParticleSystem \"Spark\": \"bursts\" must be an array of [time >= 0, count >= 0]"));
    EXPECT_TRUE(log.Contains("ParticleSystem \"Spark\": \"blend\" \"glow\" is not one of the known names"));
    EXPECT_TRUE(log.Contains(
        "ParticleSystem \"Spark\": \"lifetime\" must be a number or [min, max] with min <= max"));
    EXPECT_TRUE(log.Contains("ParticleSystem \"Spark\": \"direction\" must not be zero"));
    // A refused value leaves the default in place, here a rate of 10.
    EXPECT_FLOAT_EQ(bad->rate, 10);
    EXPECT_TRUE(bad->bursts.empty());
    EXPECT_EQ(bad->Blend(), engine::ParticleBlend::Alpha);
    Run(0.5);  // still runs on its defaults
    EXPECT_GT(bad->EmittedCount(), 0);
}

TEST_F(ParticleSystemTest, WithoutParticleMakingTheTimelineRunsAsWithIt) {
    // A one-shot and a looping system, each stopped at frame 5 and played again at frame 8:
    // with and without particle making they end, stop and restart on the same frames.
    const nlohmann::json kinds[] = {
        {{"looping", false}, {"duration", 0.35}, {"rate", 30}, {"bursts", {{0, 5}}}},
        {{"duration", 0.25}, {"rate", 10}, {"radius", 1}},
    };
    // Plays one system for 12 frames and records its state after each. The switch for making
    // particles is static and so affects every system; it is set before the system exists and
    // turned back on before returning, so that later tests get particles again.
    auto timeline = [this](const nlohmann::json& kind, bool made, long long& emitted) {
        ParticleSystem::SetParticlesMade(made);
        ParticleSystem* system = Make(kind);
        std::vector<std::pair<bool, float>> states;
        for (int frame = 0; frame < 12; ++frame) {
            if (frame == 5) {
                system->Stop();
            }
            if (frame == 8) {
                system->Play();
            }
            world.StepFrame(0.1f);
            states.emplace_back(system->IsStopped(), system->CycleTime());
        }
        ParticleSystem::SetParticlesMade(true);
        // Adds both counters, so the result is 0 only if nothing was counted as emitted and
        // nothing is alive. They must be read before the object is destroyed.
        emitted = system->EmittedCount() + system->ParticleCount();
        engine::GameObject::Destroy(&system->Owner());
        return states;
    };
    for (const nlohmann::json& kind : kinds) {
        long long emittedWith = 0, emittedWithout = 0;
        const auto with = timeline(kind, true, emittedWith);
        const auto without = timeline(kind, false, emittedWithout);
        // Cycle times are compared exactly, without a tolerance, as both runs must do the same
        // arithmetic.
        EXPECT_EQ(without, with) << kind.dump();
        EXPECT_GT(emittedWith, 0) << kind.dump();
        EXPECT_EQ(emittedWithout, 0) << kind.dump();
    }
}

TEST_F(ParticleSystemTest, ADestroyedSystemLeavesTheSimulation) {
    ParticleSystem* system = Make({{"rate", 10}});
    engine::GameObject::Destroy(&system->Owner());
    Run(0.3);
    engine::GameObject* other = engine::GameObject::Create("Other");
    auto* fresh = other->AddComponent<ParticleSystem>();
    Run(0.3);
    // The new system runs on its defaults: a rate of 10 over 0.3 s gives 3, unaffected by the
    // destroyed system.
    EXPECT_EQ(fresh->EmittedCount(), 3);
}

}  // namespace
