#include "engine_interfaces/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

namespace {

using engine::Random;

struct IntRangeCase {
    int min;
    int max;
    int expectedLow;   // inclusive
    int expectedHigh;  // exclusive, or == expectedLow for a fixed result
};

TEST(RandomTest, IntegerDrawsStayInsideTheirBounds) {
    const IntRangeCase cases[] = {
        {0, 100, 0, 100},                      // a chance roll
        {3, 3, 3, 3},                          // equal bounds give the bound
        {0, 1, 0, 1},                          // only the lower bound
        {-5, 5, -5, 5},                        // negative lower bound
        {10, 2, 2, 10},                        // reversed range draws from [max, min)
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX},  // the widest span, 2^32 - 1
    };
    Random random(7);
    for (const IntRangeCase& range : cases) {
        for (int i = 0; i < 2000; ++i) {
            int value = random.Range(range.min, range.max);
            if (range.expectedLow == range.expectedHigh) {
                ASSERT_EQ(value, range.expectedLow) << range.min << ".." << range.max;
            } else {
                ASSERT_GE(value, range.expectedLow) << range.min << ".." << range.max;
                ASSERT_LT(value, range.expectedHigh) << range.min << ".." << range.max;
            }
        }
    }
}

TEST(RandomTest, IntegerDrawReachesEveryValueEvenly) {
    Random random(11);
    std::map<int, int> counts;
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) {
        ++counts[random.Range(0, 7)];
    }
    ASSERT_EQ(counts.size(), 7u);
    for (const auto& [value, count] : counts) {
        EXPECT_NEAR(count, draws / 7, draws / 7 / 20) << "value " << value;
    }
}

// Battles replay from their seed on every platform only if the integer draw is defined on the
// raw generator output (whose sequence the standard fixes), not on a library distribution.
TEST(RandomTest, IntegerDrawIsTheRawOutputReducedExactly) {
    std::mt19937_64 raw(0x5eed);
    Random random(0x5eed);
    for (int i = 0; i < 1000; ++i) {
        // 2^64 mod 100 = 16: only the 16 lowest outputs are rejected, none of which occur here.
        uint64_t output = raw();
        ASSERT_GE(output, 16u);
        ASSERT_EQ(random.Range(0, 100), static_cast<int>(output % 100)) << "draw " << i;
    }
}

TEST(RandomTest, SeedRestartsTheSequence) {
    Random first(42);
    Random second(42);
    std::vector<int> firstDraws;
    for (int i = 0; i < 50; ++i) {
        firstDraws.push_back(first.Range(0, 1000));
        ASSERT_EQ(second.Range(0, 1000), firstDraws.back());
    }
    first.Seed(42);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(first.Range(0, 1000), firstDraws[i]);
    }
}

TEST(RandomTest, AStateTakenGoesOnWithTheSameDrawsWhereverItIsPut) {
    Random played(42);
    // Integer and float draws alike take raw outputs of the sequence.
    for (int i = 0; i < 300; ++i) {
        played.Range(0, i % 2 ? 7 : 2147483647);
        played.Value();
    }
    const Random::State state = played.GetState();
    EXPECT_EQ(state.seed, 42u);
    EXPECT_GE(state.draws, 600u);
    Random restored(1);
    restored.Range(0, 10);  // anywhere in another sequence
    restored.SetState(state);
    EXPECT_EQ(restored.GetState(), state);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(restored.Range(-1000, 1000), played.Range(-1000, 1000)) << "draw " << i;
    }
}

TEST(RandomTest, FloatDrawsAreInclusiveOnBothEnds) {
    Random random(3);
    EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
    for (int i = 0; i < 5000; ++i) {
        float value = random.Range(-2.0f, 3.0f);
        ASSERT_GE(value, -2.0f);
        ASSERT_LE(value, 3.0f);
        float reversed = random.Range(1.0f, 0.25f);
        ASSERT_GE(reversed, 0.25f);
        ASSERT_LE(reversed, 1.0f);
        float unit = random.Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
}

TEST(RandomTest, GuidHasVersion4Layout) {
    Random random;
    for (int i = 0; i < 100; ++i) {
        std::array<uint8_t, 16> guid = random.NewGuid();
        ASSERT_EQ(guid[6] >> 4, 4);
        ASSERT_EQ(guid[8] >> 6, 2);
        std::string compact = random.NewGuidCompact();
        ASSERT_EQ(compact.size(), 32u);
        ASSERT_EQ(compact.find_first_not_of("0123456789abcdef"), std::string::npos) << compact;
        ASSERT_EQ(compact[12], '4') << compact;
        ASSERT_NE(std::string("89ab").find(compact[16]), std::string::npos) << compact;
    }
}

// The game sequence has a fixed seed; the user id made on a fresh install must still differ
// from every other install's, and making it must not move the battle sequence.
TEST(RandomTest, GuidsDifferBetweenEquallySeededServicesAndLeaveTheSequenceAlone) {
    Random first(1);
    Random second(1);
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        ids.insert(first.NewGuidCompact());
        ids.insert(second.NewGuidCompact());
    }
    EXPECT_EQ(ids.size(), 40u);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(first.Range(0, 1 << 30), second.Range(0, 1 << 30));
    }
}

}  // namespace
