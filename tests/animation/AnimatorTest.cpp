/*
 * Exercises clips, controllers, override controllers and the Animator component on small JSON
 * assets written to a temporary folder. The test class writes three clips and one controller, and
 * MakeUnitPart() joins them on a Part/Body/Barrel hierarchy. Tests then call Play(), advance the
 * world with StepFrame() and read the pose back from the barrel or body. Loaded assets are cached
 * by path, so a test that rewrites a file under the same name has to clear the caches first.
 * Refusals are checked through the captured log as well as the returned null or false.
 */
#include "AnimationFixture.h"

#include "engine_interfaces/AnimatorOverrideController.h"
#include "engine_interfaces/Time.h"

#include <cmath>

using engine::AnimationClip;
using engine::AnimatorController;
using engine::AnimatorOverrideController;
using engine::Vector3;

namespace {

// The barrel kicks back 1 unit in 0.1 s and returns by 0.5 s.
constexpr const char* kRecoil = R"({"length": 0.5, "tracks": [
  {"path": "Body/Barrel", "property": "position", "keys": [[0, [0, 0, 0]], [0.1, [0, 0, -1]], [0.5, [0, 0, 0]]]}]})";
// The body turns a full circle every 2 s.
constexpr const char* kSpin = R"({"length": 2, "loop": true, "tracks": [
  {"path": "Body", "property": "rotation", "keys": [[0, [0, 0, 0]], [2, [0, 360, 0]]]}]})";
// The body tips over backwards in 1.5 s.
constexpr const char* kFall = R"({"length": 1.5, "tracks": [
  {"path": "Body", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.5, [-90, 0, 0]]]}]})";

// Only Blank has a clip of its own. Attack and Hit return to Blank when they end, while Dead has
// no next state and so holds. MakeUnitPart() fills Attack and Dead but leaves Hit empty, which the
// empty-slot test relies on.
constexpr const char* kController = R"({
  "slots": {"Blank": "Prefabs/Running/Clips/Spin", "Attack": "", "Hit": "", "Dead": ""},
  "default": "Blank",
  "states": [{"name": "Blank", "slot": "Blank"},
             {"name": "Attack", "slot": "Attack", "next": "Blank"},
             {"name": "Hit", "slot": "Hit", "next": "Blank"},
             {"name": "Dead", "slot": "Dead"}]})";

class AnimatorTest : public AnimationFixture {
protected:
    // The base fixture has already pointed the resources at the temporary root, so these files are
    // in place before the first Load() of a test.
    AnimatorTest() {
        WriteClip("Recoil", kRecoil);
        WriteClip("Spin", kSpin);
        WriteClip("Fall", kFall);
        WriteController("Unit", kController);
    }

    /// A part whose animator uses the test controller with Attack = recoil and Dead = fall.
    engine::Animator* MakeUnitPart() {
        // MakePart() also sets `barrel`, so the pose helpers below follow the part made last.
        engine::Animator* animator = MakePart();
        AnimatorOverrideController overrides(AnimatorController::Load("AnimatorController/Unit"));
        overrides.SetClip("Attack", AnimationClip::Load("Prefabs/Running/Clips/Recoil"));
        overrides.SetClip("Dead", AnimationClip::Load("Prefabs/Running/Clips/Fall"));
        animator->SetOverrideController(std::move(overrides));
        return animator;
    }

    float BarrelZ() const { return barrel->GetTransform().LocalPosition().z; }
    // Reaches the body as the barrel's parent, so it needs a living barrel.
    Vector3 BodyEuler() const { return barrel->Parent()->GetTransform().LocalEulerAngles(); }
};

// Between keys each component is interpolated on its own: time 2 is halfway from 1 to 3, so y is
// half of 270, or 135. The turn of 270 degrees is not shortened to 90 the other way. Times -1 and
// 5 lie outside the keys and give the first and last value.
TEST_F(AnimatorTest, TracksInterpolateLinearlyAndHoldOutsideTheirKeys) {
    const engine::AnimationTrack track("", engine::AnimatedProperty::Rotation,
                                       {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {3, {10, 270, 0}}});
    const struct {
        float time;
        Vector3 expected;
    } cases[] = {{-1, {0, 0, 0}}, {0, {0, 0, 0}},    {0.5f, {5, 0, 0}},
                 {1, {10, 0, 0}}, {2, {10, 135, 0}}, {5, {10, 270, 0}}};
    for (const auto& c : cases) {
        const Vector3 value = track.Evaluate(c.time);
        EXPECT_NEAR(value.x, c.expected.x, 1e-4f) << "at " << c.time;
        EXPECT_NEAR(value.y, c.expected.y, 1e-4f) << "at " << c.time;
    }
}

TEST_F(AnimatorTest, ClipsLoadOnceWithLengthLoopAndTracks) {
    const auto recoil = AnimationClip::Load("Prefabs/Running/Clips/Recoil");
    ASSERT_NE(recoil, nullptr);
    EXPECT_FLOAT_EQ(recoil->Length(), 0.5f);
    EXPECT_FALSE(recoil->Loop());
    ASSERT_EQ(recoil->Tracks().size(), 1u);
    EXPECT_EQ(recoil->Tracks()[0].Path(), "Body/Barrel");
    // Compares pointers: a second load must return the same clip object, not an equal copy.
    EXPECT_EQ(AnimationClip::Load("Prefabs/Running/Clips/Recoil"), recoil);
    EXPECT_TRUE(AnimationClip::Load("Prefabs/Running/Clips/Spin")->Loop());
}

// Each malformed clip must load as null and log its exact reason, including the index of the
// faulty track.
TEST_F(AnimatorTest, BadClipsAreRefusedOnceWithTheirReason) {
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"tracks": []})", "\"length\" must be a number of seconds, 0 or more"},
        {R"({"length": -1})", "\"length\" must be a number of seconds, 0 or more"},
        {R"({"length": 1, "loop": 1})", "\"loop\" must be true or false"},
        {R"({"length": 1, "tracks": [{"property": "colour", "keys": [[0, [0, 0, 0]]]}]})",
         "track 0: \"property\" must be \"position\", \"rotation\" or \"scale\""},
        {R"({"length": 1, "tracks": [{"property": "scale", "keys": [[0.5, [1, 1, 1]], [0.2, [2, 2, 2]]]}]})",
         "track 0: key times must be 0 or more and must not fall"},
        {R"({"length": 1, "tracks": [{"property": "scale", "keys": [[0, [1, 1]]]}]})",
         "track 0: a key must be [time, [x, y, z]]"},
        {R"({"length": 1, "tracks": [{"property": "scale", "keys": []}]})",
         "track 0: \"keys\" must be a non-empty array"},
        {"[1, 2", "not a JSON object"},
    };
    for (const auto& c : cases) {
        // Every case reuses the path of the clip "Bad", so the remembered result of the previous
        // case has to go before the new file is read.
        ClearCaches();
        log.Clear();
        WriteClip("Bad", c.json);
        EXPECT_EQ(AnimationClip::Load("Prefabs/Running/Clips/Bad"), nullptr) << c.json;
        // The second load must fail as well, but without another message; the count of 1 below
        // covers both loads.
        EXPECT_EQ(AnimationClip::Load("Prefabs/Running/Clips/Bad"), nullptr) << c.json;
        EXPECT_EQ(log.CountStartingWith("animation clip"), 1) << c.json;
        EXPECT_TRUE(log.Contains(std::string("animation clip \"Prefabs/Running/Clips/Bad\": ") + c.reason))
            << c.json;
    }
    log.Clear();
    EXPECT_EQ(AnimationClip::Load("Prefabs/Running/Clips/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("animation clip \"Prefabs/Running/Clips/Missing\": not found"));
}

// Checks links between slots, states and the default state. Each case breaks a single rule, so the
// logged reason shows which check refused it.
TEST_F(AnimatorTest, ControllersWithBrokenLinksAreRefused) {
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"slots": {"A": ""}, "states": [{"name": "S", "slot": "B"}]})",
         "state \"S\" shows unknown slot \"B\""},
        {R"({"slots": {"A": ""}, "states": [{"name": "S", "slot": "A", "next": "T"}]})",
         "state \"S\" moves on to unknown state \"T\""},
        {R"({"slots": {"A": ""}, "states": [{"name": "S", "slot": "A"}, {"name": "S", "slot": "A"}]})",
         "state \"S\" appears twice"},
        {R"({"slots": {"A": ""}, "default": "T", "states": [{"name": "S", "slot": "A"}]})",
         "the default state is not one of the states"},
        {R"({"slots": {"A": ""}, "states": []})", "\"states\" must be a non-empty array"},
        {R"({"slots": {}, "states": [{"name": "S", "slot": "A"}]})",
         "\"slots\" must be an object of slot names and clip paths"},
    };
    for (const auto& c : cases) {
        // As with the clips, the shared name "Bad" needs an empty cache for each case.
        ClearCaches();
        log.Clear();
        WriteController("Bad", c.json);
        EXPECT_EQ(AnimatorController::Load("AnimatorController/Bad"), nullptr) << c.json;
        EXPECT_TRUE(log.Contains(std::string("animator controller \"AnimatorController/Bad\": ") + c.reason))
            << c.json;
    }
}

TEST_F(AnimatorTest, PlayStartsTheStateFromItsFirstPoseAlsoWhenItIsCurrent) {
    engine::Animator* animator = MakeUnitPart();
    EXPECT_EQ(animator->CurrentState(), "Blank");
    // Moves the barrel off its track, so that the 0 read after Play() proves that Play() itself
    // applies the first pose, without waiting for a frame.
    barrel->GetTransform().SetLocalPosition({0, 0, 7});
    ASSERT_TRUE(animator->Play("Attack"));
    EXPECT_EQ(animator->CurrentState(), "Attack");
    EXPECT_FLOAT_EQ(BarrelZ(), 0);
    world.StepFrame(0.05);
    // 0.05 s is half of the 0.1 s kick, so the barrel is half a unit back.
    EXPECT_NEAR(BarrelZ(), -0.5f, 1e-4f);
    // Playing the current state again must rewind it rather than let it run on.
    ASSERT_TRUE(animator->Play("Attack"));
    EXPECT_FLOAT_EQ(animator->StateTime(), 0);
    EXPECT_FLOAT_EQ(BarrelZ(), 0);
}

TEST_F(AnimatorTest, AFinishedClipHandsItsLeftoverTimeToTheNextState) {
    engine::Animator* animator = MakeUnitPart();
    animator->Play("Attack");
    world.StepFrame(0.2);  // frames are 0.25 s at most
    world.StepFrame(0.2);
    EXPECT_EQ(animator->CurrentState(), "Attack");
    // At 0.4 s the barrel is three quarters of the way from -1 at 0.1 s to 0 at 0.5 s, which
    // leaves -0.25.
    EXPECT_NEAR(BarrelZ(), -0.25f, 1e-4f);
    // The total is now 0.6 s against a clip of 0.5 s, so Blank starts 0.1 s in rather than at 0.
    world.StepFrame(0.2);
    EXPECT_EQ(animator->CurrentState(), "Blank");
    EXPECT_NEAR(animator->StateTime(), 0.1f, 1e-4f);
    EXPECT_NEAR(BodyEuler().y, 18, 1e-2f);  // a tenth of a second into the 2 s spin
    EXPECT_TRUE(animator->IsPlaying());
    for (int i = 0; i < 8; ++i) {
        world.StepFrame(0.25);  // the loop wraps past 2 s
    }
    // Eight frames of 0.25 s add exactly one 2 s loop, so the time returns to 0.1 instead of
    // growing to 2.1.
    EXPECT_NEAR(animator->StateTime(), 0.1f, 1e-3f);
}

TEST_F(AnimatorTest, ADeathHoldsItsLastPose) {
    engine::Animator* animator = MakeUnitPart();
    animator->Play("Dead");
    // The frames add up to 2 s, past the 1.5 s clip; the state time must stop at the clip's
    // length.
    for (int i = 0; i < 8; ++i) {
        world.StepFrame(0.25);
    }
    EXPECT_EQ(animator->CurrentState(), "Dead");
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->StateTime(), 1.5f);
    // Compared as rotations, because Euler angles are not unique at a pitch of 90 degrees and the
    // same pose could read back as other numbers.
    const engine::Quaternion expected = engine::FromEuler({-90, 0, 0});
    EXPECT_LT(engine::AngleBetween(barrel->Parent()->GetTransform().LocalRotation(), expected), 0.01f);
}

TEST_F(AnimatorTest, OverridesFillEmptyOrKeepSlotsByName) {
    AnimatorOverrideController overrides(AnimatorController::Load("AnimatorController/Unit"));
    const auto spin = AnimationClip::Load("Prefabs/Running/Clips/Spin");
    const auto fall = AnimationClip::Load("Prefabs/Running/Clips/Fall");
    EXPECT_EQ(overrides.GetClip("Blank"), spin);  // the controller's default
    EXPECT_EQ(overrides.GetClip("Dead"), nullptr);
    EXPECT_FLOAT_EQ(overrides.GetClipLength("Dead"), 0);

    // The return value tells whether the slot exists, not whether a clip was given: setting null
    // on Blank below also returns true.
    EXPECT_TRUE(overrides.SetClip("Dead", fall));
    EXPECT_FLOAT_EQ(overrides.GetClipLength("Dead"), 1.5f);
    EXPECT_TRUE(overrides.SetClip("Blank", nullptr));  // emptied, not back to the default
    EXPECT_EQ(overrides.GetClip("Blank"), nullptr);

    // The controller declares no Reload slot, so the clip is refused and the slot's length reads
    // as 0.
    EXPECT_FALSE(overrides.SetClip("Reload", fall));
    EXPECT_TRUE(log.Contains("animator controller \"AnimatorController/Unit\" has no clip slot \"Reload\""));
    EXPECT_FLOAT_EQ(overrides.GetClipLength("Reload"), 0);

    // A clip that loads nothing leaves its slot empty; its miss is logged once.
    log.Clear();
    EXPECT_TRUE(overrides.SetClip("Hit", AnimationClip::Load("Prefabs/Running/Clips/Nothing")));
    EXPECT_TRUE(overrides.SetClip("Hit", AnimationClip::Load("Prefabs/Running/Clips/Nothing")));
    EXPECT_FLOAT_EQ(overrides.GetClipLength("Hit"), 0);
    EXPECT_EQ(log.CountStartingWith("animation clip \"Prefabs/Running/Clips/Nothing\""), 1);

    // An override without a controller plays nothing and takes no clips.
    AnimatorOverrideController none(nullptr);
    EXPECT_FALSE(none.SetClip("Dead", fall));
    EXPECT_EQ(none.GetClip("Dead"), nullptr);
}

// Hit has no clip, yet Play() accepts it. Nothing plays in the meantime, and the change to Blank
// comes with the next frame, not inside Play().
TEST_F(AnimatorTest, AStateWithAnEmptySlotMovesOnAtTheNextFrame) {
    engine::Animator* animator = MakeUnitPart();
    ASSERT_TRUE(animator->Play("Hit"));
    EXPECT_FALSE(animator->IsPlaying());
    world.StepFrame(0.02);
    EXPECT_EQ(animator->CurrentState(), "Blank");
}

// S and T share an empty slot and name each other as next, so neither uses up any frame time. The
// test passes only if StepFrame() returns; which of the two states it stops on is left open.
TEST_F(AnimatorTest, EmptyStatesLeadingToEachOtherDoNotHoldTheFrame) {
    WriteController("Loop", R"({"slots": {"A": ""}, "states": [{"name": "S", "slot": "A", "next": "T"},
                                                              {"name": "T", "slot": "A", "next": "S"}]})");
    engine::Animator* animator = MakePart();
    animator->SetController(AnimatorController::Load("AnimatorController/Loop"));
    world.StepFrame(0.02);
    EXPECT_TRUE(animator->CurrentState() == "S" || animator->CurrentState() == "T");
}

TEST_F(AnimatorTest, UnknownStatesAreRefusedAndLoggedOncePerName) {
    engine::Animator* animator = MakeUnitPart();
    animator->Play("Attack");
    EXPECT_FALSE(animator->Play("Fly"));
    EXPECT_FALSE(animator->Play("Fly"));
    // A refused Play() must leave the running state alone.
    EXPECT_EQ(animator->CurrentState(), "Attack");
    EXPECT_EQ(log.CountStartingWith(
                  "Animator \"Part\": controller \"AnimatorController/Unit\" has no state \"Fly\""),
              1);

    // An animator without a controller has no states, so Play() fails and the current state's name
    // is empty.
    engine::Animator* bare = MakePart();
    EXPECT_FALSE(bare->Play("Attack"));
    EXPECT_EQ(bare->CurrentState(), "");
}

// Three frames of 0.1 s pass while the clock is stopped, the animator disabled and its object
// inactive, and none may advance the clip. Only the fourth counts, which gives 0.1.
TEST_F(AnimatorTest, ClipsStandStillWhilePausedDisabledOrHidden) {
    engine::Animator* animator = MakeUnitPart();
    animator->Play("Dead");
    engine::Time::SetTimeScale(0);
    world.StepFrame(0.1);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0);
    // The scale is a global setting, so it must be restored or the frames below would stand still
    // for the wrong reason.
    engine::Time::SetTimeScale(1);

    animator->SetEnabled(false);
    world.StepFrame(0.1);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0);
    animator->SetEnabled(true);
    animator->Owner().SetActive(false);
    world.StepFrame(0.1);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0);
    animator->Owner().SetActive(true);
    world.StepFrame(0.1);
    EXPECT_NEAR(animator->StateTime(), 0.1f, 1e-5f);

    animator->SetSpeed(2);
    world.StepFrame(0.1);
    // At speed 2 a frame of 0.1 s adds 0.2 s of clip to the 0.1 already played.
    EXPECT_NEAR(animator->StateTime(), 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, LostNodesAndDestroyedAnimatorsAreSkipped) {
    engine::Animator* animator = MakeUnitPart();
    animator->Play("Attack");
    // The recoil track's path now leads to no node; the state must carry on regardless. BarrelZ()
    // and BodyEuler() cannot be used from here on.
    engine::GameObject::DestroyNow(barrel);
    world.StepFrame(0.05);
    EXPECT_EQ(animator->CurrentState(), "Attack");
    engine::GameObject::Destroy(&animator->Owner());
    // One frame for the destruction to take effect and another without the animator. There is
    // nothing left to read, so getting through both is the check.
    world.StepFrame(0.05);
    world.StepFrame(0.05);
}

TEST_F(AnimatorTest, TemplateAnimatorsPoseTheNodesBuiltAfterThem) {
    // The animator is listed on the root, ahead of the children its clips move. The number given
    // for Hit is refused with a message, while the valid Blank override and the speed still apply.
    assets.Write("Parts/Turret.prefab.json", R"({
      "name": "Turret",
      "components": [{"type": "Animator", "controller": "AnimatorController/Unit", "speed": 0.5,
                      "overrides": {"Blank": "Prefabs/Running/Clips/Recoil", "Hit": 3}}],
      "children": [{"name": "Body", "children": [{"name": "Barrel", "position": [0, 0, 5]}]}]})");
    engine::GameObject* turret = engine::Templates::Instantiate("Parts/Turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(
        log.Contains("Animator \"Turret\": \"overrides\" slot \"Hit\" must name a clip path or \"\""));
    auto* animator = turret->GetComponent<engine::Animator>();
    EXPECT_EQ(animator->CurrentState(), "Blank");
    world.StepFrame(0.2);  // 0.1 s of clip at half speed
    // Blank now plays the recoil, whose lowest point of -1 comes at 0.1 s. The track replaces the
    // barrel's own z of 5 instead of adding to it.
    EXPECT_NEAR(turret->FindByPath("Body/Barrel")->GetTransform().LocalPosition().z, -1, 1e-4f);
}

}  // namespace
