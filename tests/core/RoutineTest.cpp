/*
 * These tests drive coroutine routines that a component starts and World::StepFrame resumes. A
 * routine runs at once up to its first wait, then continues when its frame, clock or condition
 * comes due, and its frame is destroyed when it finishes or its owner ends it. The routines report
 * through logs, counters and flags that the test owns and they refer to, so these must outlive the
 * routine's frame.
 */
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Routine;

namespace {

// Has no hooks; it is there because routines are started and stopped through a component.
struct Owner : engine::Component {};

// Sets a flag when its frame is destroyed, to prove locals' destructors run.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

// Writes an entry after each kind of wait, so the last entry tells which wait the routine is in.
// The log is a reference, which the coroutine frame does not copy.
Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await engine::NextFrame{};
    log.push_back("next frame");
    co_await engine::WaitSeconds{1.0f};
    log.push_back("one scaled second");
    co_await engine::WaitRealSeconds{1.0f};
    log.push_back("one real second");
}

Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner begin");
    co_await engine::WaitSeconds{0.5f};
    log.push_back("inner end");
}

// Awaiting another routine holds this one until the inner one has finished, its own waits
// included.
Routine Outer(std::vector<std::string>& log) {
    co_await Inner(log);
    log.push_back("outer after inner");
}

// The loop has no end, so the sentinel can go only when the suspended frame itself is destroyed,
// and not because the body ran out.
Routine Guarded(bool* destroyed, int* resumes) {
    Sentinel sentinel{destroyed};
    for (;;) {
        co_await engine::NextFrame{};
        ++*resumes;
    }
}

}  // namespace

TEST(Routines, WaitsResumeInOrderOnTheirClocks) {
    engine::World world;
    Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
    std::vector<std::string> log;
    owner->StartRoutine(Steps(log), "Steps");
    EXPECT_EQ(log, std::vector<std::string>{"begin"}) << "runs at once up to its first wait";

    world.StepFrame(0.1);
    EXPECT_EQ(log.back(), "next frame");

    // Scaled time stands still at time scale 0, real time does not.
    engine::Time::SetTimeScale(0);
    // Twenty frames make 2 s of real time, twice the length of the wait, yet no scaled time
    // passes.
    for (int i = 0; i < 20; ++i) {
        world.StepFrame(0.1);
    }
    EXPECT_EQ(log.back(), "next frame");
    engine::Time::SetTimeScale(1);
    for (int i = 0; i < 10; ++i) {
        world.StepFrame(0.1);
    }
    EXPECT_EQ(log.back(), "one scaled second");
    // About 3 s of real time have gone by since the start, but the real wait counts from when it
    // was reached and needs ten more frames of 0.1 s.
    for (int i = 0; i < 10; ++i) {
        world.StepFrame(0.1);
    }
    EXPECT_EQ(log.back(), "one real second");
    EXPECT_TRUE(world.RoutineNames().empty());
}

TEST(Routines, WaitUntilAndNestedRoutines) {
    engine::World world;
    Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
    std::vector<std::string> log;
    bool ready = false;
    // The lambda captures nothing and takes references as parameters. The closure is a temporary
    // that dies after this statement while the coroutine is still suspended; parameters live in
    // the coroutine's frame, captures would not.
    owner->StartRoutine(
        [](bool& ready, std::vector<std::string>& log) -> Routine {
            co_await engine::WaitUntil([&] { return ready; });
            log.push_back("condition met");
        }(ready, log),
        "until");
    owner->StartRoutine(Outer(log), "Outer");
    // At 0.3 s the condition is false and the inner wait needs 0.5 s, so nothing moves. At 0.6 s
    // both are due, and the routine started first is expected to log first.
    world.StepFrame(0.3);
    ready = true;
    world.StepFrame(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"inner begin", "condition met", "inner end", "outer after inner"}));
}

TEST(Routines, AWaitConditionKeepsWhatItCaptures) {
    // A compiler that destroys the condition's lambda twice would free the request here.
    engine::World world;
    Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
    // A weak pointer observes the count without adding to it.
    std::weak_ptr<int> watch;
    long useAfterWait = -1;
    owner->StartRoutine(
        [](std::weak_ptr<int>& watch, long& useAfterWait) -> Routine {
            auto request = std::make_shared<int>(1);
            watch = request;
            // The condition holds its own copy of the request during the wait. That copy must be
            // gone once the wait is over, which brings the count back to 1.
            co_await engine::WaitUntil([request] { return *request == 1; });
            useAfterWait = watch.use_count();
        }(watch, useAfterWait),
        "captures");
    world.StepFrame(0.02);
    EXPECT_EQ(useAfterWait, 1) << "only the routine's own local holds the request";
    EXPECT_TRUE(watch.expired());
}

TEST(Routines, StoppingDeactivatingOrDestroyingTheOwnerEndsThem) {
    struct Case {
        const char* how;
        // Plain function pointers suffice since the lambdas capture nothing; each one uses the
        // argument it needs.
        void (*end)(GameObject*, Owner*);
    };
    const Case cases[] = {
        {"StopAllRoutines", [](GameObject*, Owner* owner) { owner->StopAllRoutines(); }},
        {"SetActive(false)", [](GameObject* object, Owner*) { object->SetActive(false); }},
        {"Destroy", [](GameObject* object, Owner*) { GameObject::Destroy(object); }},
    };
    for (const Case& c : cases) {
        engine::World world;
        GameObject* object = GameObject::Create("owner");
        Owner* owner = object->AddComponent<Owner>();
        bool destroyed = false;
        int resumes = 0;
        owner->StartRoutine(Guarded(&destroyed, &resumes), "Guarded");
        world.StepFrame(0.02);
        EXPECT_EQ(resumes, 1) << c.how;
        c.end(object, owner);
        world.StepFrame(0.02);
        world.StepFrame(0.02);
        EXPECT_TRUE(destroyed) << c.how << ": the routine's locals are destroyed";
        // One resume came before the end, and one more is allowed because Destroy takes effect at
        // the end of a frame. A routine still running would reach 3 after the two steps.
        EXPECT_LE(resumes, 2) << c.how << ": nothing resumes after the end";
    }
}

TEST(Routines, ARoutineMayStopItsOwnOwnersRoutines) {
    engine::World world;
    Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
    int after = 0;
    owner->StartRoutine(
        [](Owner* owner, int& after) -> Routine {
            co_await engine::NextFrame{};
            // The call comes from the routine's own running body. A coroutine may be destroyed
            // only while suspended, so its frame has to last until the next co_await, and the
            // increment after that must not run.
            owner->StopAllRoutines();
            co_await engine::NextFrame{};
            ++after;
        }(owner, after),
        "self stop");
    for (int i = 0; i < 5; ++i) {
        world.StepFrame(0.02);
    }
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(world.RoutineNames().empty());
}
