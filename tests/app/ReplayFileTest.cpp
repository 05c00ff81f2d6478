// The replay file's text form: it reads back exactly what was written (frame lengths, clocks and
// positions to the last bit), and a file that says something no recording can is refused with
// the line at fault.

#include "app/ReplayFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using engine::RawInput;

// SmallReplay builds one valid recording in memory, and both tests start from it. The first writes
// it with ToText, reads it back with FromText and compares the two. The second damages one value
// in a new copy for each case and checks the refusal. The order in which entries are added here
// fixes the line numbers those messages name, so adding or removing an entry shifts them.
ReplayFile SmallReplay() {
    ReplayFile replay;
    replay.tableSetHash = 0x00c0ffee12345678ull;
    // The largest 64-bit unsigned value, 2^64 - 1, which a detour through a signed integer or a
    // double would not keep.
    replay.seed = 18446744073709551615ull;
    replay.randomDraws = 17;
    replay.stageIndex = 4;
    replay.screenWidth = 540;
    replay.screenHeight = 960;
    replay.clock = {19.118457459999991, 19.1, 19.099999573081732, 0.018457886918268072, 1120, 1};
    // Equal lengths in a row are gathered into one entry: these three calls leave two entries, a
    // count of 2 at 1/60 s and a count of 1 at 0.029751628 s.
    replay.AddFrame(1.0 / 60);
    replay.AddFrame(1.0 / 60);
    replay.AddFrame(0.029751628);
    replay.resizes.push_back({1, 960, 540});
    using Event = ReplayFile::Input::Event;
    // The step is derived from the frame, so an input at frame 2 gets step 3. The key, focus and
    // pause inputs further down bypass this helper and leave their step at its default.
    const auto touch = [&replay](long long frame, bool during, RawInput raw) {
        replay.inputs.push_back(
            {.frame = frame, .step = frame + 1, .duringFrame = during, .raw = std::move(raw)});
    };
    touch(0, false, {RawInput::Kind::TouchDown, {{3, {0.1f, -0.0f}}}});
    // 1e-38f lies below the smallest normal float (about 1.18e-38), so it reads back only if the
    // text keeps subnormal values.
    touch(1, true, {RawInput::Kind::TouchMoves, {{3, {1e-38f, 7}}, {4, {5, 6}}}});
    touch(1, true, {RawInput::Kind::TouchUp, {{3, {1e-38f, 7}}}});
    touch(2, false, {RawInput::Kind::Wheel, {{0, {270.5f, 480}}}, -40});
    touch(2, false, {RawInput::Kind::CancelTouches, {}});
    replay.inputs.push_back({.frame = 2, .event = Event::Key, .key = engine::Key::Space});
    replay.inputs.push_back({.frame = 2, .event = Event::Focus, .on = true});
    replay.inputs.push_back({.frame = 2, .event = Event::Pause, .on = false});
    replay.hashes.push_back({50, 0xffffffffffffffffull});
    replay.hashes.push_back({100, 1});
    replay.endSteps = 101;
    replay.report = R"({"stage":5,"result":"victory"})";
    return replay;
}

// The sign is compared as well because -0.0f == 0.0f holds. A NaN gives false even against itself.
bool SameBits(float a, float b) {
    return std::signbit(a) == std::signbit(b) && a == b;
}

TEST(ReplayFileTest, ReadsBackExactlyWhatItWrote) {
    const ReplayFile written = SmallReplay();
    ReplayFile read;
    std::string error;
    ASSERT_TRUE(ReplayFile::FromText(written.ToText(), read, error)) << error;
    // Equal texts alone would not reveal a value that ToText leaves out both times, so the checks
    // below compare single fields with what was written.
    EXPECT_EQ(read.ToText(), written.ToText());
    EXPECT_EQ(read.FrameCount(), 3);
    EXPECT_EQ(read.frames.size(), 2u) << "equal frames share a line";
    // Compared exactly, with no tolerance: a replay needs the same double, not a near one.
    EXPECT_EQ(read.frames[0].seconds, 1.0 / 60);
    EXPECT_EQ(read.clock.realTime, written.clock.realTime);
    EXPECT_EQ(read.clock.accumulator, written.clock.accumulator);
    EXPECT_EQ(read.seed, written.seed);
    ASSERT_EQ(read.inputs.size(), written.inputs.size());
    EXPECT_TRUE(SameBits(read.inputs[0].raw.touches[0].position.y, -0.0f));
    EXPECT_EQ(read.inputs[1].raw.touches[0].position.x, 1e-38f);
    EXPECT_TRUE(read.inputs[1].duringFrame);
    EXPECT_EQ(read.inputs[1].raw.touches.size(), 2u);
    EXPECT_EQ(read.inputs[3].raw.deltaPinch, -40);
    EXPECT_EQ(read.inputs[4].raw.kind, RawInput::Kind::CancelTouches);
    EXPECT_EQ(read.inputs[5].key, engine::Key::Space);
    EXPECT_EQ(read.inputs[6].event, ReplayFile::Input::Event::Focus);
    EXPECT_TRUE(read.inputs[6].on);
    EXPECT_EQ(read.inputs[7].event, ReplayFile::Input::Event::Pause);
    EXPECT_FALSE(read.inputs[7].on);
    EXPECT_EQ(read.hashes[0].hash, 0xffffffffffffffffull);
    EXPECT_EQ(read.report, written.report);
}

TEST(ReplayFileTest, RefusesWhatNoRecordingSaysWithTheLineAtFault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(ReplayFile&)> spoil;
        std::string said;
    } cases[] = {
        {"an input past the end", [](ReplayFile& r) { r.inputs.back().frame = 3; },
         "an input comes after the last frame"},
        {"a position that is not a number",
         [nan](ReplayFile& r) { r.inputs[0].raw.touches[0].position.x = nan; },
         "line 11: a finger is a whole number and a position two finite numbers"},
        {"a screen of no size", [](ReplayFile& r) { r.screenWidth = 0; }, "line 5: expected two sides"},
        {"a resize too large", [](ReplayFile& r) { r.resizes[0].width = 20000; },
         "line 10: \"resize\" takes a frame and two sides"},
        {"hashes out of order", [](ReplayFile& r) { r.hashes[1].step = 50; },
         "line 20: the hashes' steps must rise"},
        {"a key inside a frame", [](ReplayFile& r) { r.inputs[5].duringFrame = true; },
         "line 16: \"key\" comes before a frame with one value"},
        {"a frame that runs backwards", [](ReplayFile& r) { r.frames[1].seconds = -1; },
         "line 9: \"frames\" takes a count above 0 and a length of 0 s or more"},
        {"more frames than a battle has", [](ReplayFile& r) { r.frames[0].count = ReplayFile::kMaxFrames; },
         "line 9: more than 100000000 frames"},
        {"a report on two lines", [](ReplayFile& r) { r.report += "\nmore"; },
         "line 23: a line after the report"},
    };
    for (const auto& c : cases) {
        // A new replay for each case, so that one case's damage can't cause the next one's
        // refusal.
        ReplayFile replay = SmallReplay();
        c.spoil(replay);
        ReplayFile read;
        std::string error;
        EXPECT_FALSE(ReplayFile::FromText(replay.ToText(), read, error)) << c.what;
        // rfind from position 0 can match only at the start, so this asks whether the message
        // begins with the expected words; more may follow them.
        EXPECT_EQ(error.rfind(c.said, 0), 0u) << c.what << ": " << error;
        // Some faults come late, such as the extra line after the report, when frames and inputs
        // have already been read. The caller's replay must still be empty then.
        EXPECT_TRUE(read.inputs.empty() && read.frames.empty()) << "nothing half read";
    }
}

}  // namespace
