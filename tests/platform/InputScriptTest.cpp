// Input scripts: the JSON form with its error messages, and playing through the frames into the
// same gesture handlers and buttons as real fingers.

#include "engine_interfaces/InputScript.h"
#include "engine_interfaces/Time.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/GestureFixture.h"
#include "platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::GestureEvent;
using engine::Gestures;
using engine::InputScript;
using engine::ScriptedInput;
using engine::Vector2;

// The inputs stand out of time order in the text, yet the checks expect them sorted by "t": both
// taps at 12.5, the drag at 20, the pinch at 30. Equal times must keep their order in the file, so
// the sort has to be stable.
TEST(InputScriptParseTest, ReadsEveryKindWithItsDefaultsInTimeOrder) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(R"([
        {"t": 30, "pinch": [540, 960], "scale": 1.2},
        {"t": 12.5, "tap": [540, 900]},
        {"t": 20, "drag": [[540, 900], [300, 900], [300, 500]], "seconds": 0.5, "fingers": 2},
        {"t": 12.5, "tap": [1, 2]}
    ])",
                                   script, error))
        << error;
    const auto& inputs = script.Inputs();
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].points, std::vector<Vector2>{Vector2(540, 900)});
    EXPECT_EQ(inputs[1].points, std::vector<Vector2>{Vector2(1, 2)});  // same time: file order
    EXPECT_EQ(inputs[2].kind, ScriptedInput::Kind::Drag);
    EXPECT_EQ(inputs[2].points.size(), 3u);
    EXPECT_FLOAT_EQ(inputs[2].seconds, 0.5f);
    EXPECT_EQ(inputs[2].fingers, 2);
    EXPECT_EQ(inputs[3].kind, ScriptedInput::Kind::Pinch);
    EXPECT_FLOAT_EQ(inputs[3].scale, 1.2f);
    // The pinch in the text gives neither "seconds" nor "spread", so 0.25 and 200 are the values
    // Parse fills in.
    EXPECT_FLOAT_EQ(inputs[3].seconds, 0.25f);
    EXPECT_FLOAT_EQ(inputs[3].spread, 200);
}

// The number in a message is the input's place in the list, counted from zero: with a good first
// entry and "t": -1 in the second, the error speaks of input 1.
TEST(InputScriptParseTest, SaysWhatIsWrongAndWhere) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"t": 1, "tap": [1, 2]})", "an input script must be a JSON list of inputs"},
        {R"([{"tap": [1, 2]}])", "input 0: \"t\" must be a number of seconds >= 0"},
        {R"([{"t": 1, "tap": [1, 2]}, {"t": -1, "tap": [1, 2]}])",
         "input 1: \"t\" must be a number of seconds >= 0"},
        {R"([{"t": 1}])", "input 0: needs exactly one of \"tap\", \"drag\" or \"pinch\""},
        {R"([{"t": 1, "tap": [1, 2], "pinch": [1, 2], "scale": 2}])",
         "input 0: needs exactly one of \"tap\", \"drag\" or \"pinch\""},
        {R"([{"t": 1, "tap": [1]}])", "input 0: \"tap\" must be a screen point [x, y]"},
        {R"([{"t": 1, "tap": [1, 2], "sconds": 1}])", "input 0: unknown key \"sconds\""},
        {R"([{"t": 1, "drag": [[1, 2]]}])",
         "input 0: \"drag\" must be a list of two or more screen points [[x, y], [x, y]]"},
        {R"([{"t": 1, "drag": [[1, 2], [3, 4]], "seconds": -1}])",
         "input 0: \"seconds\" must be a number >= 0"},
        {R"([{"t": 1, "drag": [[1, 2], [3, 4]], "fingers": 3}])", "input 0: \"fingers\" must be 1 or 2"},
        {R"([{"t": 1, "pinch": [1, 2]}])",
         "input 0: \"scale\" must be a number > 0 (above 1 spreads the fingers)"},
        {R"([{"t": 1, "pinch": [1, 2], "scale": 2, "spread": 0}])",
         "input 0: \"spread\" must be a number of pixels > 0"},
        {R"([3])", "input 0: must be an object such as {\"t\": 1, \"tap\": [540, 900]}"},
    };
    for (const Case& c : cases) {
        InputScript script;
        // The script holds a tap before parsing, so Empty() below shows that a failed Parse clears
        // what was there and does not leave old inputs to be played.
        script.AddTap(0, {1, 1});
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.json, script, error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
        EXPECT_TRUE(script.Empty());
    }
    // These texts fail in the JSON reader before any input is looked at: one is cut off, the other
    // has a number beyond the range of a double (about 1.8e308).
    for (const char* json : {"[{\"t\": 1,", "[{\"t\": 2e400, \"tap\": [1, 2]}]"}) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(json, script, error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the message is left open because the test does not fix the reader's
        // wording.
        EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
    }
}

// LoadFile puts the path in front of its own read error and of Parse's messages alike, so a
// message tells both the file and the input. One script object serves all three loads, and the
// last must succeed after two failures.
TEST(InputScriptParseTest, AFileThatCannotBeReadIsNamed) {
    testing_support::TempDirectory directory;
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::LoadFile(directory.Path() / "missing.json", script, error));
    EXPECT_EQ(error, (directory.Path() / "missing.json").string() + ": cannot be read");
    directory.Write("bad.json", R"([{"t": 1, "tap": "here"}])");
    EXPECT_FALSE(InputScript::LoadFile(directory.Path() / "bad.json", script, error));
    EXPECT_EQ(error,
              (directory.Path() / "bad.json").string() + ": input 0: \"tap\" must be a screen point [x, y]");
    directory.Write("good.json", R"([{"t": 1, "tap": [5, 6]}])");
    EXPECT_TRUE(InputScript::LoadFile(directory.Path() / "good.json", script, error));
    EXPECT_EQ(script.Inputs().size(), 1u);
}

class InputScriptPlayTest : public gesture_test::GestureFixture {
protected:
    /// Runs 60 frames a second until the script is over (at most `seconds`).
    void Play(const InputScript& script, double seconds) {
        // This call only starts the script; the inputs come in while the world runs its frames
        // below.
        Gestures::PlayScript(script);
        // The time limit becomes a frame count, so 2 seconds allow 120 frames. The cast drops a
        // part of a frame.
        world.RunUntil([] { return !Gestures::IsPlayingScript(); }, static_cast<long long>(seconds * 60));
    }
};

TEST_F(InputScriptPlayTest, InputsComeInAtTheirRealTimesThroughTheRecogniser) {
    std::vector<double> tapTimes;
    Gestures::Add(GestureEvent::SimpleTap,
                  [&tapTimes](const engine::Gesture&) { tapTimes.push_back(engine::Time::RealTime()); });
    // Taken before the script starts, as script times count from the call to PlayScript and not
    // from the start of the program.
    const double start = engine::Time::RealTime();
    InputScript script;
    script.AddTap(0.5, ScreenOf(gesture_test::kOpenGround)).AddTap(1.0, ScreenOf(gesture_test::kUnitBox));
    engine::Time::SetTimeScale(0);  // a paused game still takes input
    Play(script, 2);
    // The time scale is global state, so it goes back to 1 before the first ASSERT, which could
    // leave the test early and pass a stopped clock on to later tests.
    engine::Time::SetTimeScale(1);
    ASSERT_EQ(tapTimes.size(), 2u);
    // An input can only be noticed on a frame, so a tap due at 0.5 may be seen one frame (about
    // 0.0167 s) off. The 1e-9 allows for rounding.
    EXPECT_NEAR(tapTimes[0] - start, 0.5, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(tapTimes[1] - start, 1.0, 1.0 / 60 + 1e-9);
    // The index counts on the first tap leaving a single recorded event, which makes the next one
    // the tap on the box.
    EXPECT_EQ(events[1].PickedObject(), unitBox);
    EXPECT_FALSE(Gestures::IsPlayingScript());
}

TEST_F(InputScriptPlayTest, ADragMovesFrameByFrameAlongItsPoints) {
    InputScript script;
    const Vector2 from = ScreenOf(gesture_test::kOpenGround);
    // The path has a corner: 300 pixels along x, then 300 along y, 600 in half a second or about
    // 20 pixels a frame on average.
    script.AddDrag(0, {from, from + Vector2(300, 0), from + Vector2(300, -300)}, 0.5f);
    Play(script, 2);
    EXPECT_EQ(events.front().event, GestureEvent::DragStart);
    EXPECT_EQ(events.back().event, GestureEvent::DragEnd);
    EXPECT_EQ(events.back().position, from + Vector2(300, -300));
    // Half a second is 30 frames; asking for 25 leaves room for the frames that report the start
    // and the end.
    EXPECT_GE(Count(GestureEvent::Drag), 25);  // about one step per frame over half a second
    // The steps of all events, start and end included, must add up to the way from the first point
    // to the last, so no movement is lost or counted twice.
    Vector2 total(0, 0);
    for (const engine::Gesture& gesture : events) {
        total += gesture.deltaPosition;
    }
    EXPECT_NEAR(total.x, 300, 1e-3f);
    EXPECT_NEAR(total.y, -300, 1e-3f);
}

TEST_F(InputScriptPlayTest, APinchSpreadsByItsScaleAndATwoFingerDragMovesTogether) {
    InputScript script;
    // The pinch is over at 0.3 s and the drag begins at 1 s, so the two never share fingers.
    script.AddPinch(0, {540, 960}, 1.2f, 0.3f, 200).AddDrag(1, {{300, 500}, {300, 900}}, 0.2f, 2);
    Play(script, 3);
    float spread = 0;
    int twoFingerSteps = 0;
    for (const engine::Gesture& gesture : events) {
        spread += gesture.deltaPinch;
        twoFingerSteps += gesture.event == GestureEvent::Drag && gesture.touchCount == 2 ? 1 : 0;
    }
    // Fingers 200 pixels apart spread by 1.2 to 240, a growth of 40. The sum also runs over the
    // two-finger drag, which must add nothing because its fingers keep their distance.
    EXPECT_NEAR(spread, 40, 1e-3f);
    EXPECT_GT(twoFingerSteps, 5);
    // One lift for the pinch and one for the drag. Neither may also be taken for a swipe or a tap.
    EXPECT_EQ(Count(GestureEvent::TwoFingerTouchUp), 2);
    EXPECT_EQ(Count(GestureEvent::Swipe) + Count(GestureEvent::SimpleTap), 0);
}

TEST_F(InputScriptPlayTest, AScriptPressesButtonsAndStoppingItEndsItsMotion) {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* close = engine::GameObject::Create("Close", canvas);
    close->AddComponent<engine::LayoutRect>()->SetSizeDelta({200, 200});
    int pressed = 0;
    close->AddComponent<engine::Button>()->AddListener([&pressed] { ++pressed; });
    std::string error;
    InputScript script;
    ASSERT_TRUE(InputScript::Parse(
        R"([{"t": 0.1, "tap": [540, 960]}, {"t": 0.2, "drag": [[100, 100], [100, 900]], "seconds": 5}])",
        script, error));
    Gestures::PlayScript(script);
    // The drag starts at 0.2 s and lasts 5 s, while the limit here is 120 frames or 2 s, so the
    // script is still in the middle of the drag when it is stopped.
    world.RunUntil([this] { return Count(GestureEvent::Drag) > 3; }, 120);
    EXPECT_EQ(pressed, 1);
    // The tap pressed the button, so it must not reach the gesture handlers as well.
    EXPECT_EQ(Count(GestureEvent::SimpleTap), 0);
    Gestures::StopScript();
    // No frame runs between StopScript and this check: stopping has to lift the finger and send
    // the DragEnd itself, or a handler would wait for an end that never comes.
    EXPECT_EQ(events.back().event, GestureEvent::DragEnd);
    EXPECT_FALSE(Gestures::IsPlayingScript());
    EXPECT_EQ(Gestures::TouchCount(), 0);
}

}  // namespace
