// `armorfront soak`: battles played one after the other in one process through the game's own
// flow, what is left alive after each, and when growth fails the run.

#include "app/SoakCommand.h"

#include "platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// These tests check the soak at two levels. GrownMeasures is called directly on samples made by
// hand, so the allowance can be tried at its exact edge. RunSoak plays real battles with its
// output captured, and BattleLines turns that text into rows to compare. Sample varies only the
// object and heap counts; the malloc and resident bytes stay fixed, so they never account for a
// difference between two samples.
MemorySample Sample(size_t objects, std::optional<HeapCount> live) {
    MemorySample sample;
    sample.liveObjects = objects;
    sample.live = live;
    sample.mallocBytes = 6'000'000;
    sample.residentBytes = 50'000'000;
    return sample;
}

// The cells stay text, as printed, so the tests compare them with strings such as "1".
struct SoakLine {
    std::string stage;
    std::string result;
    std::string objects;
};

// The battle lines of a soak's output (stage, result, live objects), header and summary left out.
std::vector<SoakLine> BattleLines(const std::string& output) {
    // Rows sampled while a battle is still running are kept too, so one battle can give several
    // entries.
    std::vector<SoakLine> lines;
    std::istringstream in(output);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string battle, time, wave, units;
        SoakLine parsed;
        const auto number = [](const std::string& text) {
            return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        };
        // A row counts if it has at least seven cells and its battle and stage are all digits,
        // which is how summary text is left out. Time, wave and units are read only to reach the
        // objects cell.
        if (cells >> battle >> parsed.stage >> parsed.result >> time >> wave >> units >> parsed.objects &&
            number(battle) && number(parsed.stage)) {
            lines.push_back(parsed);
        }
    }
    return lines;
}

// The seed is fixed, so repeated runs start from the same one, and the game's data directory is
// the test's own temporary one.
SoakOptions Soak(const testing_support::TempDirectory& data, std::vector<std::string> stages, int battles) {
    SoakOptions options;
    options.game.dataDirectory = data.Path();
    options.game.seed = 1;
    options.stages = std::move(stages);
    options.battles = battles;
    return options;
}

}  // namespace

TEST(SoakCommand, GrowthPastTheAllowanceIsNamed) {
    // With an allowance of 0.01 the limits are 505 objects, 20200 allocations and 4040000 bytes.
    // Reaching a limit passes; one more is named.
    const MemorySample before = Sample(500, HeapCount{20000, 4'000'000});
    struct Case {
        MemorySample after;
        std::vector<std::string> grown;
    };
    const std::vector<Case> cases = {
        {Sample(500, HeapCount{20000, 4'000'000}), {}},
        {Sample(505, HeapCount{20200, 4'040'000}), {}},  // exactly 1 %
        {Sample(480, HeapCount{19000, 3'000'000}), {}},  // shrinking is fine
        {Sample(506, HeapCount{20000, 4'000'000}), {"objects"}},
        {Sample(500, HeapCount{20201, 4'000'000}), {"allocations"}},
        {Sample(500, HeapCount{20000, 4'040'001}), {"heap"}},
        {Sample(600, HeapCount{30000, 5'000'000}), {"objects", "allocations", "heap"}},
        {Sample(500, std::nullopt), {}},  // the heap not counted: not judged
    };
    for (const Case& test : cases) {
        // The vectors are compared whole, so the order of the names counts too: objects,
        // allocations, heap.
        EXPECT_EQ(GrownMeasures(before, test.after, 0.01), test.grown)
            << test.after.liveObjects << " objects, "
            << (test.after.live ? std::to_string(test.after.live->bytes) : "uncounted") << " bytes";
    }
    // Without a heap count before, there is nothing to measure growth from, so even 99999
    // allocations go unnamed.
    EXPECT_EQ(GrownMeasures(Sample(500, std::nullopt), Sample(500, HeapCount{99999, 99'999'999}), 0.01),
              std::vector<std::string>{})
        << "the heap counted on one side only";
}

TEST(SoakCommand, BattlesOfStagesAndTheEndlessMapEndAndLeaveTheSameObjectsBehind) {
    const testing_support::TempDirectory data;
    // Three battles over two stages show the list starting again: 0, endless, 0. Stages are given
    // from 0 but printed from 1, hence "1" for stage 0.
    SoakOptions options = Soak(data, {"0", "endless"}, 3);
    testing::internal::CaptureStdout();
    const int exitCode = RunSoak(options);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(exitCode, 0) << output;
    const std::vector<SoakLine> lines = BattleLines(output);
    // An assertion that stops the test, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u) << output;
    EXPECT_EQ(lines[0].stage, "1");
    EXPECT_EQ(lines[1].stage, "13") << "the endless map's stage record";
    EXPECT_EQ(lines[2].stage, "1");
    for (const SoakLine& line : lines) {
        EXPECT_TRUE(line.result == "victory" || line.result == "defeat") << output;
        EXPECT_EQ(line.objects, lines[0].objects) << "every battle is cleaned up to the same objects\n"
                                                  << output;
    }
    // A run too short to be judged says so and still exits with 0.
    EXPECT_NE(output.find("nothing to judge"), std::string::npos) << "3 battles end within the warm-up\n"
                                                                  << output;
}

TEST(SoakCommand, ABattlePastTheTimeLimitIsEndedAndLeft) {
    const testing_support::TempDirectory data;
    SoakOptions options = Soak(data, {"1"}, 2);
    // A sample falls due at 20 s and the next would be at 40 s, past the 30 s limit. Each battle
    // therefore prints one running row and one timeout row, four for the two battles.
    options.maxSeconds = 30;
    options.sampleSeconds = 20;
    testing::internal::CaptureStdout();
    const int exitCode = RunSoak(options);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(exitCode, 0) << output;
    const std::vector<SoakLine> lines = BattleLines(output);
    ASSERT_EQ(lines.size(), 4u) << "a sample during each battle, then its end\n" << output;
    EXPECT_EQ(lines[0].result, "running");
    EXPECT_EQ(lines[1].result, "timeout");
    EXPECT_EQ(lines[3].result, "timeout") << "the stage selection took the second battle";
}

TEST(SoakCommand, AStageOutsideTheListIsRefusedBeforeAnyBattle) {
    const testing_support::TempDirectory data;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Stage 0 is valid and comes first, yet nothing is printed to stdout: the whole list is
    // checked before the first battle starts. 12 is the first index past the end, as the twelve
    // stages are numbered 0 to 11.
    const int exitCode = RunSoak(Soak(data, {"0", "12"}, 2));
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(errors,
              "armorfront soak: --stages 12 names no normal stage (12 are loaded: 0 to 11) and is not "
              "\"endless\"\n");
}
