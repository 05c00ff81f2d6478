// The spatial index must pick exactly the unit a walk over the troop list picks, and offer the
// units in the same order, on any layout.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Time.h"
#include "platform/core/World.h"
#include "tables/TroopInfo.h"
#include "units/TroopEntity.h"
#include "units/TroopGrid.h"
#include "units/TroopIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

class TroopGridTest : public ::testing::Test {
protected:
    /// `count` bare units (no record needed: only positions matter here).
    std::vector<TroopEntity*> MakeUnits(int count) {
        std::vector<TroopEntity*> units;
        for (int i = 0; i < count; ++i) {
            units.push_back(engine::GameObject::Create("unit")->AddComponent<TroopEntity>());
        }
        return units;
    }

    engine::World world;
};

/// Every unit the query offers, in order, and which one it took.
struct Visits {
    std::vector<TroopEntity*> offered;
    std::vector<float> distances;
    TroopEntity* taken = nullptr;
};

/// A decision that depends only on the unit and the query, like a sight test would.
std::function<bool(TroopEntity&, float)> Decider(Visits& visits, unsigned salt, unsigned rejectOneIn) {
    return [&visits, salt, rejectOneIn](TroopEntity& candidate, float distance) {
        visits.offered.push_back(&candidate);
        visits.distances.push_back(distance);
        unsigned mix = (candidate.Id().index * 2654435761u) ^ salt;
        return rejectOneIn == 0 || (mix >> 7) % rejectOneIn != 0;
    };
}

TEST_F(TroopGridTest, PicksTheSameUnitInTheSameOrderAsTheListWalk) {
    constexpr int kSeeds = 300;
    std::vector<TroopEntity*> units = MakeUnits(160);
    TroopGrid grid;
    int queriesWithCandidates = 0;
    for (int seed = 0; seed < kSeeds; ++seed) {
        std::mt19937 random(seed);
        // Layouts of every density: a few units over a wide map, crowds in a corner; whole
        // coordinates on some seeds, so units sit exactly on ring bounds.
        float spread = std::uniform_real_distribution<float>(5, 400)(random);
        bool whole = seed % 3 == 0;
        auto coordinate = [&] {
            float value = std::uniform_real_distribution<float>(-spread, spread)(random);
            return whole ? std::round(value) : value;
        };
        int used = std::uniform_int_distribution<int>(0, static_cast<int>(units.size()))(random);
        std::vector<TroopEntity*> list(units.begin(), units.begin() + used);
        std::shuffle(list.begin(), list.end(), random);
        for (TroopEntity* unit : list) {
            unit->Owner().GetTransform().SetPosition(
                {coordinate(), whole ? 0.0f : coordinate() * 0.01f, coordinate()});
        }
        if (used > 1 && seed % 5 == 0) {
            // Two units on one spot.
            list[1]->Owner().GetTransform().SetPosition(list[0]->GetPosition());
        }
        grid.Build(list);
        for (int query = 0; query < 20; ++query) {
            engine::Vector3 center{coordinate(), 0, coordinate()};
            if (query == 0 && !list.empty()) {
                center = list[0]->GetPosition();  // asking from a unit's own spot
            }
            float range = whole ? std::round(std::uniform_real_distribution<float>(0, spread)(random))
                                : std::uniform_real_distribution<float>(0, spread)(random);
            float ignore = query % 4 == 0 ? 0.0f : std::uniform_real_distribution<float>(0, range)(random);
            if (whole) {
                ignore = std::round(ignore);
            }
            unsigned salt = random();
            unsigned rejectOneIn = query % 3;  // 0: take the first; 1: take none; 2: about half
            Visits byGrid, byList;
            byGrid.taken = grid.FindFirst(center, ignore, range, Decider(byGrid, salt, rejectOneIn));
            byList.taken =
                TroopGrid::ScanFirst(list, center, ignore, range, Decider(byList, salt, rejectOneIn));
            ASSERT_EQ(byGrid.taken, byList.taken) << "seed " << seed << " query " << query;
            ASSERT_EQ(byGrid.offered, byList.offered) << "seed " << seed << " query " << query;
            ASSERT_EQ(byGrid.distances, byList.distances) << "seed " << seed << " query " << query;
            queriesWithCandidates += byList.offered.empty() ? 0 : 1;
        }
    }
    // The layouts must actually put units in the rings, or the comparison proves nothing.
    EXPECT_GT(queriesWithCandidates, kSeeds * 20 / 4);
}

TEST_F(TroopGridTest, StandingOnGivesTheEarliestOccupantOfTheListAsTheWalkDoes) {
    // Units of several radii crowded together, so that most points have more than one unit on
    // them and only list order tells which one answers.
    TroopInfo records[4];
    const float radii[] = {0.5f, 1, 2, 3};
    for (int r = 0; r < 4; ++r) {
        records[r].Radius = radii[r];
    }
    std::vector<TroopEntity*> units = MakeUnits(120);
    TroopGrid grid;
    int sharedPoints = 0;
    for (int seed = 0; seed < 40; ++seed) {
        std::mt19937 random(seed);
        float spread = std::uniform_real_distribution<float>(3, 60)(random);
        auto coordinate = [&] { return std::uniform_real_distribution<float>(-spread, spread)(random); };
        std::vector<TroopEntity*> list = units;
        std::shuffle(list.begin(), list.end(), random);
        for (TroopEntity* unit : list) {
            unit->Init(&records[random() % 4]);
            unit->Owner().GetTransform().SetPosition({coordinate(), 0, coordinate()});
        }
        grid.Build(list);
        for (int query = 0; query < 30; ++query) {
            const engine::Vector3 point{coordinate(), 0, coordinate()};
            std::vector<TroopEntity*> standing;
            for (TroopEntity* unit : list) {
                if (glm::distance(point, unit->GetPosition()) < 2 * unit->GetRadius()) {
                    standing.push_back(unit);
                }
            }
            ASSERT_EQ(grid.FindStandingOn(point), standing.empty() ? nullptr : standing.front())
                << "seed " << seed << " query " << query;
            sharedPoints += standing.size() > 1 ? 1 : 0;
        }
    }
    EXPECT_GT(sharedPoints, 40 * 30 / 4) << "the layouts must put several units on a point";
}

TEST_F(TroopGridTest, RingBoundsAreStrictOnBothSides) {
    std::vector<TroopEntity*> units = MakeUnits(4);
    const float xs[] = {2, 2.5f, 9.5f, 10};  // at Ignore, inside, inside, at Range
    for (int i = 0; i < 4; ++i) {
        units[i]->Owner().GetTransform().SetPosition({xs[i], 0, 0});
    }
    TroopGrid grid;
    grid.Build(units);
    Visits visits;
    grid.FindFirst({0, 0, 0}, 2, 10, Decider(visits, 0, 1));
    EXPECT_EQ(visits.offered, (std::vector<TroopEntity*>{units[1], units[2]}));
}

TEST_F(TroopGridTest, UnitsFarOffOrWithoutAPlaceAreHandled) {
    std::vector<TroopEntity*> units = MakeUnits(4);
    float nan = std::numeric_limits<float>::quiet_NaN();
    units[0]->Owner().GetTransform().SetPosition({nan, 0, 0});
    units[1]->Owner().GetTransform().SetPosition({1e30f, 0, -1e30f});  // would need 1e58 cells
    units[2]->Owner().GetTransform().SetPosition({3, 0, 0});
    units[3]->Owner().GetTransform().SetPosition({-1e30f, 0, 1e30f});
    std::vector<TroopEntity*> list = {units[0], nullptr, units[1], units[2], units[3]};
    TroopGrid grid;
    grid.Build(list);
    EXPECT_EQ(grid.Count(), 3);
    Visits byGrid, byList;
    float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(grid.FindFirst({0, 0, 0}, 0, infinity, Decider(byGrid, 0, 0)), units[2]);
    TroopGrid::ScanFirst(list, {0, 0, 0}, 0, infinity, Decider(byList, 0, 0));
    EXPECT_EQ(byGrid.offered, byList.offered);
}

TEST_F(TroopGridTest, AVisitorMayAskTheSameGridAgain) {
    std::vector<TroopEntity*> units = MakeUnits(4);
    for (int i = 0; i < 4; ++i) {
        units[i]->Owner().GetTransform().SetPosition({static_cast<float>(i + 1), 0, 0});
    }
    TroopGrid grid;
    grid.Build(units);
    // Each candidate of the outer query asks who stands nearest to it; the inner answers must
    // not disturb the outer walk, which still offers every unit in list order.
    std::vector<TroopEntity*> offered;
    std::vector<TroopEntity*> innerAnswers;
    TroopEntity* taken = grid.FindFirst({0, 0, 0}, 0, 10, [&](TroopEntity& candidate, float) {
        offered.push_back(&candidate);
        innerAnswers.push_back(
            grid.FindFirst(candidate.GetPosition(), 0.5f, 1.5f, [](TroopEntity&, float) { return true; }));
        return &candidate == units[3];
    });
    EXPECT_EQ(taken, units[3]);
    EXPECT_EQ(offered, units);
    EXPECT_EQ(innerAnswers, (std::vector<TroopEntity*>{units[1], units[0], units[1], units[2]}));
}

TEST_F(TroopGridTest, IndexRebuildsWhenTheListOrItsUnitsChange) {
    std::vector<TroopEntity*> units = MakeUnits(3);
    std::vector<TroopEntity*> list = {units[0]};
    units[0]->Owner().GetTransform().SetPosition({5, 0, 0});
    units[1]->Owner().GetTransform().SetPosition({6, 0, 0});
    units[2]->Owner().GetTransform().SetPosition({7, 0, 0});
    auto firstInRing = [&] {
        return TroopIndex::Get().GridOf(list).FindFirst({0, 0, 0}, 0, 10,
                                                        [](TroopEntity&, float) { return true; });
    };
    EXPECT_EQ(firstInRing(), units[0]);

    // A unit joins within the same frame: the list is longer, so the snapshot is renewed.
    list.insert(list.begin(), units[1]);
    EXPECT_EQ(firstInRing(), units[1]);

    // Units move during fixed steps; the next query sees where they are.
    units[1]->Owner().GetTransform().SetPosition({50, 0, 0});
    world.StepFrame(0.02);
    EXPECT_EQ(firstInRing(), units[0]);

    // A unit placed from outside the fixed step, with the list unchanged in length, is seen
    // once someone says so.
    list[1] = units[2];
    units[2]->Owner().GetTransform().SetPosition({50, 0, 0});
    units[1]->Owner().GetTransform().SetPosition({1, 0, 0});
    TroopIndex::Invalidate();
    EXPECT_EQ(firstInRing(), units[1]);
}

}  // namespace
