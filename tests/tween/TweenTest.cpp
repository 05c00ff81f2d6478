/*
 * Plays tweens and sequences in a stepped world and compares positions, scales, angles and colours
 * with values worked out by hand at chosen times. The tests share one pattern: start tweens on the
 * fixture's object, advance time with Play, then check the target, the handle's IsActive and the
 * completion count. Most tweens are set to linear easing so that the expected value is plain
 * proportion.
 */
#include "engine_interfaces/Tween.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using engine::Vector4;

namespace {

// A widget colour, as UI widgets expose theirs.
struct Swatch : engine::Component, engine::ColorTarget {
    Vector4 color{1, 1, 1, 1};
    Vector4 GetColor() const override { return color; }
    void SetColor(const Vector4& value) override { color = value; }
};

// The angle comes back wrapped to one turn, so a total of 400 degrees reads as 40.
float Yaw(const GameObject& object) {
    return object.GetTransform().LocalEulerAngles().y;
}

class TweenTest : public ::testing::Test {
protected:
    // Frames of 0.1 s: every time below is a whole number of frames.
    void Play(double seconds) {
        // Rounding matters: 0.3 / 0.1 is slightly below 3 in floating point, and truncating it
        // would lose a frame.
        for (long frames = std::lround(seconds / 0.1); frames > 0; --frames) {
            world.StepFrame(0.1);
        }
    }
    float X() const { return object->GetTransform().LocalPosition().x; }
    float Y() const { return object->GetTransform().LocalPosition().y; }

    // Declared before object, because members are initialised in order and the object needs a
    // world to be created in.
    engine::World world;
    GameObject* object = GameObject::Create("tip");
    int completions = 0;
    // Counts into a member, so a test with several passes has to zero completions before each one.
    std::function<void()> countCompletion = [this] { ++completions; };
};

TEST_F(TweenTest, KillMidwayLeavesTheValueOrCompletesIt) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "with completion" : "plain");
        completions = 0;
        object->GetTransform().SetLocalPosition({0, 0, 0});
        GameObject* other = GameObject::Create("other");
        Tween tween =
            Tweens::MoveLocal(*object, {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(countCompletion);
        Tween untouched = Tweens::MoveLocal(*other, {10, 0, 0}, 1);
        engine::Sequence linked = Tweens::NewSequence();
        linked.AppendInterval(5).SetTarget(*object);  // a sequence is reached through its target
        Play(0.5);
        EXPECT_NEAR(X(), 5, 1e-4);

        // Two are killed, the move and the sequence that merely names the object as its target.
        // With completion the move jumps from 5 to its end value 10 and reports once; without it
        // the object stays at 5 and nothing is reported.
        EXPECT_EQ(Tweens::Kill(*object, complete), 2);
        EXPECT_FALSE(linked.IsActive());
        // Long enough for the untouched move, already half done, to reach its end as well.
        Play(1);
        EXPECT_NEAR(X(), complete ? 10 : 5, 1e-4);
        EXPECT_EQ(completions, complete ? 1 : 0);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_FALSE(Tweens::IsTweening(*object));
        EXPECT_NEAR(other->GetTransform().LocalPosition().x, 10, 1e-4);  // other targets are not touched
        EXPECT_FALSE(untouched.IsActive());
        GameObject::DestroyNow(other);
    }
}

TEST_F(TweenTest, LoopsEndWhereTheirTypeSays) {
    struct Case {
        int loops;
        LoopType type;
        float at1_3;  // value 1.3 s in
        float end;
    };
    // At 1.3 s each case is 0.3 into its second loop: Restart gives 0.3, Yoyo runs backwards to 1
    // - 0.3 = 0.7, and Incremental adds to the first loop for 1.3. An even number of Yoyo loops
    // ends at the start value, an odd number at the target.
    const Case cases[] = {
        {2, LoopType::Restart, 0.3f, 1},
        {2, LoopType::Yoyo, 0.7f, 0},
        {3, LoopType::Yoyo, 0.7f, 1},
        {3, LoopType::Incremental, 1.3f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops of type " << static_cast<int>(c.type));
        completions = 0;
        object->GetTransform().SetLocalPosition({0, 0, 0});
        Tween tween = Tweens::MoveLocal(*object, {1, 0, 0}, 1)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnComplete(countCompletion);
        Play(1.3);
        EXPECT_NEAR(X(), c.at1_3, 1e-4);
        // Together with the 1.3 s already played this passes the end of the last loop, so it also
        // shows that the value then holds.
        Play(c.loops);
        EXPECT_NEAR(X(), c.end, 1e-4);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenTest, EndlessLoopsSpinIncrementallyAndPulseBackAndForth) {
    // A selection circle: 5 degrees every 0.1 s, adding up; and a scale pulse to 1.4 and back.
    Tweens::RotateLocalBy(*object, {0, 5, 0}, 0.1f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    Tweens::ScaleLocal(*object, {1.4f, 1.4f, 1.4f}, 0.8f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    // Eight turns of 5 degrees make 40, while the pulse has just finished its first pass. The next
    // 0.4 s is half of the way back, from 1.4 to 1.2.
    Play(0.8);
    EXPECT_NEAR(Yaw(*object), 40, 1e-2);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.4f, 1e-4);
    Play(0.4);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.2f, 1e-4);
    Play(6.8);  // 8 s in all: 400 degrees
    EXPECT_NEAR(Yaw(*object), 40, 1e-2);
    // Ten passes of 0.8 s fit into 8 s, and an even number of passes brings the scale back to 1.
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.0f, 1e-4);
    // Endless loops do not finish by themselves, so both are still there to be counted.
    EXPECT_EQ(Tweens::Kill(*object), 2);
    Play(1);
    EXPECT_NEAR(Yaw(*object), 40, 1e-2);
}

TEST_F(TweenTest, SequenceJoinsAndIntervalsKeepTheirTimes) {
    // The floating tip: hold 1 s, then rise and fade together for 0.5 s.
    auto material = std::make_shared<engine::Material>("TipBG");
    material->SetColor(engine::Material::kColor, {1, 0, 0, 1});
    auto* content = object->AddComponent<Swatch>();
    object->GetTransform().SetLocalPosition({0, -500, 0});
    std::vector<std::string> calls;
    engine::Sequence tip = Tweens::NewSequence();
    // Append places a piece at the current end and Join starts it together with the last appended
    // one, so the move and both fades run from 1 s to 1.5 s. Insert takes an absolute time: the
    // scale runs from 0.2 s to 0.5 s inside the opening interval and does not push the others
    // back.
    tip.AppendInterval(1)
        .Append(Tweens::MoveLocalY(*object, -400, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Fade(*content, 0, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Fade(material, "_Color", 0, 0.5f).SetEase(Ease::Linear))
        .Insert(0.2f, Tweens::ScaleLocal(*object, {2, 2, 2}, 0.3f).SetEase(Ease::Linear))
        .InsertCallback(0.3f, [&] { calls.push_back("inserted"); })
        .AppendCallback([&] { calls.push_back("appended"); });
    tip.OnComplete(countCompletion);

    Play(0.5);
    EXPECT_NEAR(Y(), -500, 1e-3);
    EXPECT_NEAR(content->color.a, 1, 1e-5);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 2, 1e-4);
    EXPECT_EQ(calls, std::vector<std::string>{"inserted"});

    Play(0.8);  // 1.3 s in
    // The pieces are 0.3 s into their 0.5 s, which is 60 percent: 60 of the 100 units of height
    // are covered and alpha has dropped from 1 to 0.4.
    EXPECT_NEAR(Y(), -440, 1e-3);
    EXPECT_NEAR(content->color.a, 0.4f, 1e-4);
    EXPECT_NEAR(material->GetColor().a, 0.4f, 1e-4);
    EXPECT_EQ(material->GetColor().r, 1);  // a fade keeps the colour
    EXPECT_EQ(completions, 0);

    Play(0.2);  // 1.5 s in: the end
    EXPECT_NEAR(Y(), -400, 1e-3);
    EXPECT_NEAR(content->color.a, 0, 1e-5);
    EXPECT_EQ(calls, (std::vector<std::string>{"inserted", "appended"}));
    EXPECT_EQ(completions, 1);
    // Playing on past the end must not report completion a second time.
    Play(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tip.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRestartOrTurnBack) {
    // An icon bounce: up to 62, down to 50, from the start again.
    object->GetTransform().SetLocalPosition({0, 50, 0});
    engine::Sequence bounce = Tweens::NewSequence();
    // The second move starts from the 62 where the first one ends. One loop lasts 1 s, and -1
    // repeats it without end.
    bounce.Append(Tweens::MoveLocalY(*object, 62, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveLocalY(*object, 50, 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1);
    const float expected[] = {62, 56, 50, 56, 62, 56, 50};  // every 0.25 s from 0.5 s
    Play(0.5);
    for (float y : expected) {
        EXPECT_NEAR(Y(), y, 1e-3);
        // Two unequal steps add up to the 0.25 s between the expected values.
        world.StepFrame(0.1);
        world.StepFrame(0.15);
    }
    // Without this the endless bounce would go on writing the height that the next part checks.
    bounce.Kill();

    // Back and forth: forward to 20 in 2 s, then back to 0; a callback at the start is met
    // twice, one at the turning point once.
    object->GetTransform().SetLocalPosition({0, 0, 0});
    int atStart = 0;
    int atTurn = 0;
    engine::Sequence yoyo = Tweens::NewSequence();
    yoyo.InsertCallback(0, [&] { ++atStart; })
        .Append(Tweens::MoveLocalY(*object, 10, 1).SetEase(Ease::Linear))
        .Append(Tweens::MoveLocalY(*object, 20, 1).SetEase(Ease::Linear))
        .AppendCallback([&] { ++atTurn; })
        .SetLoops(2, LoopType::Yoyo);
    // Ends the forward loop at 20. On the way back 2.5 s gives 15, 3.5 s gives 5 and 4 s gives 0,
    // the same path mirrored in time.
    Play(2);
    EXPECT_NEAR(Y(), 20, 1e-3);
    Play(0.5);
    EXPECT_NEAR(Y(), 15, 1e-3);
    Play(1);
    EXPECT_NEAR(Y(), 5, 1e-3);
    Play(0.5);
    EXPECT_NEAR(Y(), 0, 1e-3);
    EXPECT_EQ(atStart, 2);
    EXPECT_EQ(atTurn, 1);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenTest, EaseValuesAtKnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float value;
    };
    // For the quad, cubic and expo curves the values can be derived from each other: Out at t is 1
    // - In(1 - t), so OutQuad at 0.5 is 1 - 0.25, and InOut at 0.25 is half of In at 0.5. Elastic
    // and Back leave the range 0 to 1 on purpose, while a time outside it is clamped, as the last
    // two rows show.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InOutExpo, 0.75f, 0.984375f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::Linear, -1, 0},
        {Ease::Linear, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.ease) << " at " << c.t);
        EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.value, 1e-5);
    }
    // Walks the enum by number, so it relies on the values running without gaps from 0 and on
    // InOutBounce being the last. The ends must be exact: the usual InExpo formula 2^(10t - 10)
    // gives about 0.001 at 0, which would leave a target slightly off its start.
    for (int ease = 0; ease <= static_cast<int>(Ease::InOutBounce); ++ease) {
        SCOPED_TRACE(ease);
        EXPECT_EQ(engine::EaseValue(static_cast<Ease>(ease), 0), 0);
        EXPECT_EQ(engine::EaseValue(static_cast<Ease>(ease), 1), 1);
    }

    // A tween with no ease set uses the default (out-quad): three quarters of the way at half
    // time; a set ease shapes the tween's path.
    Tweens::MoveLocal(*object, {1, 0, 0}, 1);
    Tweens::MoveLocalY(*object, 1, 1).SetEase(Ease::InCubic);
    Play(0.5);
    EXPECT_NEAR(X(), 0.75f, 1e-4);
    EXPECT_NEAR(Y(), 0.125f, 1e-4);
}

// Each case ends a one-second tween in its own way after 0.3 s. The further two seconds at the end
// of a pass would expose a callback that arrives late or twice.
TEST_F(TweenTest, CompletionCallbackRunsOnceWhateverEndsTheTween) {
    struct Case {
        const char* how;
        std::function<void(Tween&)> end;
        int completions;
    };
    const std::vector<Case> cases = {
        {"played out", [this](Tween&) { Play(2); }, 1},
        {"completed twice",
         [](Tween& tween) {
             tween.Complete();
             tween.Complete();
         },
         1},
        {"killed with completion", [](Tween& tween) { tween.Kill(true); }, 1},
        {"killed", [](Tween& tween) { tween.Kill(); }, 0},
        {"played out then killed",
         [this](Tween& tween) {
             Play(2);
             tween.Kill(true);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        completions = 0;
        Tween tween = Tweens::MoveLocal(*object, {1, 0, 0}, 1).OnComplete(countCompletion);
        Play(0.3);
        c.end(tween);
        Play(2);
        EXPECT_EQ(completions, c.completions);
    }

    // A callback may start the next tween on the same object.
    object->GetTransform().SetLocalPosition({0, 0, 0});
    // The tween started inside the callback begins at 1 and gets no time from the frame that
    // created it: three frames later it is 60 percent of the way to 0, at 0.4.
    Tweens::MoveLocal(*object, {1, 0, 0}, 0.5f).OnComplete([this] {
        Tweens::MoveLocal(*object, {0, 0, 0}, 0.5f).SetEase(Ease::Linear);
    });
    Play(0.5);
    EXPECT_NEAR(X(), 1, 1e-4);
    Play(0.3);
    EXPECT_NEAR(X(), 0.4f, 1e-4);
}

TEST_F(TweenTest, TweensOnDestroyedTargetsStopSilently) {
    auto material = std::make_shared<engine::Material>();
    GameObject* widgetOwner = GameObject::Create("widget");
    auto* swatch = widgetOwner->AddComponent<Swatch>();
    // Covers three kinds of target: a game object, a material held by shared_ptr and a colour
    // component.
    std::vector<Tween> tweens = {
        Tweens::MoveLocal(*object, {1, 0, 0}, 1).OnComplete(countCompletion),
        Tweens::Fade(material, "_Color", 0, 1).OnComplete(countCompletion),
        Tweens::Color(*swatch, {1, 0, 0, 1}, 1).OnComplete(countCompletion),
    };
    engine::Sequence sequence = Tweens::NewSequence();
    // At 0.3 s this is still in its interval, so its move loses the target before it has begun.
    // The whole sequence must then stop, without reaching its appended callback.
    sequence.AppendInterval(0.5f).Append(Tweens::MoveLocalY(*object, 5, 1)).AppendCallback(countCompletion);
    sequence.OnComplete(countCompletion);
    Play(0.3);
    EXPECT_TRUE(Tweens::IsTweening(*object));

    // The pointer dangles from here on, so only the tween handles may be used below, not X() or
    // Y().
    GameObject::DestroyNow(object);
    GameObject::DestroyNow(widgetOwner);
    // Gives up the test's own reference; the fade can stop only if it does not keep the material
    // alive itself.
    material.reset();
    Play(2);
    for (const Tween& tween : tweens) {
        EXPECT_FALSE(tween.IsActive());
    }
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ScaledTweensWaitOutAPauseAndStartFromWhereTheTargetIs) {
    GameObject* clock = GameObject::Create("clock");
    Tweens::MoveLocal(*object, {1, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Tweens::MoveLocal(*clock, {1, 0, 0}, 1).SetEase(Ease::Linear).SetUnscaled();
    // The scale is global and has to be set back to 1 below. While it is 0 the delay does not run
    // either, and only the unscaled clock moves.
    engine::Time::SetTimeScale(0);
    Play(0.5);
    EXPECT_NEAR(clock->GetTransform().LocalPosition().x, 0.5f, 1e-4);
    EXPECT_EQ(X(), 0);

    engine::Time::SetTimeScale(1);
    object->GetTransform().SetLocalPosition({0.5f, 0, 0});  // moved during the delay
    // Uses up the delay. The start value is read when the movement begins, so the next 0.5 s
    // covers half of the way from 0.5 to 1 and gives 0.75; a start taken at creation would give
    // 0.5.
    Play(0.5);
    EXPECT_NEAR(X(), 0.5f, 1e-5);
    Play(0.5);
    EXPECT_NEAR(X(), 0.75f, 1e-4);
}

TEST_F(TweenTest, RotationsTurnTheShortWayAtTheirSpeed) {
    object->GetTransform().SetLocalEulerAngles({0, 350, 0});
    Tweens::Rotate(*object, engine::FromEuler({0, 10, 0}), 1).SetEase(Ease::Linear);
    Play(0.5);
    // Halfway along the 20 degree arc is 0, which may read as just above 0 or just below 360.
    // Adding 180 before the remainder maps both near 180, while the long way round would give a
    // result near 0 or 360.
    EXPECT_NEAR(std::fmod(Yaw(*object) + 180, 360), 180, 1e-2);  // through 0, not back round by 180

    // The first rotation has half a second left and would compete with the next one for the same
    // angle.
    Tweens::Kill(*object);
    object->GetTransform().SetLocalEulerAngles({0, 0, 0});
    // The duration follows from the angle: 90 degrees at 45 per second take 2 s.
    Tween turn = Tweens::RotateAtSpeed(*object, engine::FromEuler({0, 90, 0}), 45).SetEase(Ease::Linear);
    Play(1);
    EXPECT_NEAR(Yaw(*object), 45, 1e-2);
    Play(1);
    EXPECT_NEAR(Yaw(*object), 90, 1e-2);
    EXPECT_FALSE(turn.IsActive());

    engine::LogCapture log;
    // A speed of 0 gives no usable duration, so the call returns a handle that is not active and
    // logs one line.
    EXPECT_FALSE(Tweens::RotateAtSpeed(*object, engine::FromEuler({0, 0, 0}), 0).IsActive());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(TweenTest, SequencesRefuseChangesOnceTheyPlay) {
    engine::LogCapture log;
    Tween playing = Tweens::MoveLocal(*object, {1, 0, 0}, 1);
    // One frame is enough to make the tween count as playing, which rules it out as a part of a
    // sequence.
    Play(0.1);
    engine::Sequence sequence = Tweens::NewSequence();
    sequence.Append(playing);  // already playing on its own: refused
    EXPECT_TRUE(playing.IsActive());

    sequence.Append(Tweens::MoveLocalY(*object, 1, 1).SetLoops(-1));  // plays once inside
    Play(0.1);
    sequence.AppendInterval(5);  // the sequence plays now: refused
    // One line for each call that was not taken as given: the tween already playing, the endless
    // loops and the late interval.
    EXPECT_EQ(log.Lines().size(), 3u);
    Play(1);
    // The sequence is over after 1.1 s, so neither the endless loops nor the 5 s interval became
    // part of it.
    EXPECT_FALSE(sequence.IsActive());
}

}  // namespace
