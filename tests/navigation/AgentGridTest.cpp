/*
 * Checks the spatial grid that files agents by square cell and answers box and range searches.
 * Agents go in through Clear, Add and Finish, in that order; Query then hands out runs of
 * positions into the columns of Searched(), which the helpers turn back into agent indices.
 * Results are compared with hand-worked lists, with a newly built grid, with a plain loop over the
 * same tests, and with a stable sort. Order matters in nearly all of these comparisons, because a
 * limit cuts the list off and so decides who is found at all.
 */
#include "platform/navigation/AgentGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using engine::AgentGrid;
using engine::Vector3;

namespace {

// A coordinate belongs to cell floor(v / 4): 9 falls in cell 2, and -1 in cell -1, not 0.
constexpr float kCell = 4;

// Query reports half-open runs [first, end) of places in the grid's own order, not agent indices,
// so each place is looked up in the index column. The runs are appended as they come, which keeps
// the report order visible to the tests.
std::vector<int> Found(const AgentGrid& grid, float minX, float minZ, float maxX, float maxZ, int limit = 100) {
    std::vector<int> found;
    grid.Query(minX, minZ, maxX, maxZ, limit, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            found.push_back(grid.Searched().index[static_cast<size_t>(k)]);
        }
    });
    return found;
}

// Refills the same grid, so a grid that is passed in again carries over whatever it keeps between
// fills. An agent's index is its place in the vector; all get height 2 and layer 1.
void Fill(AgentGrid& grid, const std::vector<Vector3>& positions) {
    grid.Clear();
    for (size_t i = 0; i < positions.size(); ++i) {
        grid.Add(static_cast<int>(i), positions[i], 2, 1);
    }
    grid.Finish();
}

TEST(AgentGridTest, ReportsRowByRowCellByCellLatestFirstUpToTheLimit) {
    // Agent 5 lies in cell (2, 2), or so far away that the grid keeps no table of its cells.
    for (const Vector3 last : {Vector3(9, 0, 9), Vector3(4000, 0, 4000)}) {
        AgentGrid grid(kCell);
        // Cells (column, row): 0 (0, 0), 1 (1, 0), 2 (0, 1), 3 (0, 0), 4 (-1, 0).
        Fill(grid, {{1, 0, 1}, {5, 0, 1}, {1, 0, 5}, {2, 0, 3}, {-1, 0, 2}, last});
        // The box covers columns -1 to 1 and rows 0 to 1. Row 0 gives 4, then 3 before 0 as the
        // later of the two in cell (0, 0), then 1; row 1 gives 2.
        EXPECT_EQ(Found(grid, -2, 0, 6, 6), (std::vector<int>{4, 3, 0, 1, 2}));
        EXPECT_EQ(Found(grid, -2, 0, 6, 6, 3), (std::vector<int>{4, 3, 0}));
        EXPECT_EQ(Found(grid, 0, 0, 3, 3), (std::vector<int>{3, 0})) << "whole cells are reported";
        // Columns 1 to 5 and rows -5 to 1: agent 2 is in row 1 but in column 0, and agent 5 lies
        // beyond row 1 in both rounds.
        EXPECT_EQ(Found(grid, 4.5f, -20, 20, 4.5f), std::vector<int>{1}) << "a box reaching past the others";
        // Columns -5 to -2 end one short of agent 4 in column -1.
        EXPECT_EQ(Found(grid, -20, -20, -8, 20), std::vector<int>{});
        EXPECT_EQ(Found(grid, 100, 100, 110, 110), std::vector<int>{});
        EXPECT_EQ(Found(grid, last.x - 1, last.z - 1, last.x + 1, last.z + 1), std::vector<int>{5});
    }
}

TEST(AgentGridTest, AgentsThatMoveOrChangeAreFoundAsByAFreshGrid) {
    // The grid starts from the previous step's order; whatever happened since, the answer must
    // be the one a new grid gives.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-30, 30);
    std::vector<Vector3> positions;
    for (int i = 0; i < 200; ++i) {
        positions.push_back({place(random), 0, place(random)});
    }
    AgentGrid kept(kCell);
    Fill(kept, positions);
    // Reads positions by reference, so each call compares against their current state. The boxes
    // are 12 wide but start 9 and 7 apart, so they overlap and leave no gap in the swept area.
    const auto expectSameAsFresh = [&](const char* what) {
        AgentGrid fresh(kCell);
        Fill(fresh, positions);
        for (float x = -32; x < 32; x += 9) {
            for (float z = -32; z < 32; z += 7) {
                ASSERT_EQ(Found(kept, x, z, x + 12, z + 12, 32), Found(fresh, x, z, x + 12, z + 12, 32)) << what;
            }
        }
    };
    std::normal_distribution<float> nudge(0, 0.3f);
    // Moves of about 0.3 against cells of 4 leave most agents in their cell, so the kept order is
    // almost right already.
    for (Vector3& position : positions) {
        position += Vector3(nudge(random), 0, nudge(random));
    }
    Fill(kept, positions);
    expectSameAsFresh("after a step's small moves");
    // Agent 100 moves to cell (-25, -25) and agent 0 to (25, 25), the first and last in row order.
    // The sweep ends at 43, so the two queries after it look for them directly.
    positions[100] = {-100, 0, -100};
    positions[0] = {100, 0, 100};
    Fill(kept, positions);
    expectSameAsFresh("after one agent went before all and the first after all");
    EXPECT_EQ(Found(kept, -101, -101, -99, -99), std::vector<int>{100});
    EXPECT_EQ(Found(kept, 99, 99, 101, 101), std::vector<int>{0});
    for (Vector3& position : positions) {
        position = {place(random), 0, place(random)};
    }
    Fill(kept, positions);
    expectSameAsFresh("after everyone went elsewhere");
    // Agents 150 to 199 are gone; none of them may linger from the previous fill.
    positions.resize(150);
    Fill(kept, positions);
    expectSameAsFresh("with fewer agents");
    // The new agent takes index 150. At 1e7 neighbouring floats are 1 apart, so the box of plus
    // and minus 1 below is still exact.
    positions.push_back({1e7f, 0, -1e7f});
    Fill(kept, positions);
    expectSameAsFresh("with one agent far off");
    EXPECT_EQ(Found(kept, 1e7f - 1, -1e7f - 1, 1e7f + 1, -1e7f + 1), std::vector<int>{150});
}

// Equality is exact, floats included, so Near must arrive at the very same squared distance as the
// loop below.
struct Candidate {
    int index;
    float distanceSquared;
    bool operator==(const Candidate&) const = default;
};

/// What the search must find: of the agents Query reports, those passing the tests one by one.
std::vector<Candidate> NearOneByOne(const AgentGrid& grid, const AgentGrid::Search& search, int limit) {
    const AgentGrid::Columns& c = grid.Searched();
    const Vector3& p = search.position;
    std::vector<Candidate> near;
    // The limit counts agents reported by Query, before any test: one that fails a test still uses
    // up a place.
    grid.Query(p.x - search.range, p.z - search.range, p.x + search.range, p.z + search.range, limit,
               [&](int first, int end) {
                   for (size_t k = static_cast<size_t>(first); k < static_cast<size_t>(end); ++k) {
                       const float dx = c.x[k] - p.x;
                       const float dz = c.z[k] - p.z;
                       const float distance = dx * dx + dz * dz;
                       // Height must overlap strictly while distance may equal the range. With
                       // heights 2 and 1 the bound is 1.5, so agents at levels 0 and 1.5 do not
                       // count as near.
                       if (c.index[k] != search.self && (c.layer[k] & search.collidesWith) != 0 &&
                           std::abs(p.y - c.y[k]) < (search.height + c.height[k]) * 0.5f &&
                           distance <= search.range * search.range) {
                           near.push_back({c.index[k], distance});
                       }
                   }
               });
    return near;
}

TEST(AgentGridTest, NearFindsTheAgentsThatPassEveryTestInQueryOrder) {
    // Dense enough that searches run into the limit, with heights and layers that leave some
    // out, and the searcher among those filed.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(-20, 20);
    std::uniform_int_distribution<int> pick(0, 3);
    // Searches use height 2 and agents are at most 4 high, so the height bound never exceeds 3:
    // levels 0 and 4 never meet, while 1.5 and 4 meet only for the highest agents.
    const float levels[] = {0, 0, 1.5f, 4};
    const uint32_t layers[] = {1, 1, 2, 4};
    AgentGrid grid(kCell);
    grid.Clear();
    std::vector<Vector3> positions;
    for (int i = 0; i < 300; ++i) {
        positions.push_back({place(random), levels[pick(random)], place(random)});
        grid.Add(i, positions.back(), 1 + static_cast<float>(pick(random)), layers[pick(random)]);
    }
    grid.Finish();
    for (int i = 0; i < 300; ++i) {
        // Every fifth searcher accepts only layer 2, the others any layer. Ranges run from 1.5 to
        // 7.5, so searches stay within one cell or span several.
        const AgentGrid::Search search{positions[static_cast<size_t>(i)], 2, i % 5 == 0 ? 2u : 0xffffffffu, i,
                                       1.5f + static_cast<float>(i % 7)};
        const int limit = 1 + i % AgentGrid::kMaxLookedAt;
        AgentGrid::Found found;
        grid.Near(search, limit, found);
        std::vector<Candidate> near;
        for (int k = 0; k < found.count; ++k) {
            near.push_back({found.index[k], found.distanceSquared[k]});
        }
        ASSERT_EQ(near, NearOneByOne(grid, search, limit)) << "agent " << i << ", limit " << limit;
    }
}

// Indices start at 10 so that an index cannot pass for a place in the arrays. The output is filled
// with -1 and cut to the returned count, so a place that was counted but not written shows up as
// -1.
std::vector<int> Nearest(const std::vector<float>& distances, int kept) {
    AgentGrid::Found found;
    found.count = static_cast<int>(distances.size());
    for (int k = 0; k < found.count; ++k) {
        found.index[k] = 10 + k;
        found.distanceSquared[k] = distances[static_cast<size_t>(k)];
    }
    std::vector<int> nearest(static_cast<size_t>(kept), -1);
    nearest.resize(static_cast<size_t>(found.Nearest(kept, nearest.data())));
    return nearest;
}

TEST(AgentGridTest, NearestKeepsTheNearestAndOfThoseAsNearTheOneFoundFirst) {
    EXPECT_EQ(Nearest({}, 6), std::vector<int>{});
    // Five found for six places: the result has five entries. The two at distance 1 stay in the
    // order 11, 14, and the two at 4 in the order 10, 12.
    EXPECT_EQ(Nearest({4, 1, 4, 0, 1}, 6), (std::vector<int>{13, 11, 14, 10, 12}));
    // After 16, 11 and 14 one place is left for the four at distance 2; 10 was found first and
    // gets it.
    EXPECT_EQ(Nearest({2, 1, 2, 2, 1, 3, 0, 2}, 4), (std::vector<int>{16, 11, 14, 10})) << "a tie at the cut";
    EXPECT_EQ(Nearest(std::vector<float>(32, 9), 6), (std::vector<int>{10, 11, 12, 13, 14, 15}));
    // As a stable sort by distance would have them, over many ties and every count of found.
    std::mt19937 random(5);
    // Only seven distances are possible, and multiples of 0.25 are exact in float, so from eight
    // found on there is always a true tie.
    std::uniform_int_distribution<int> distance(0, 6);
    for (int count = 0; count <= AgentGrid::kMaxLookedAt; ++count) {
        std::vector<float> distances;
        for (int k = 0; k < count; ++k) {
            distances.push_back(static_cast<float>(distance(random)) * 0.25f);
        }
        std::vector<int> order(distances.size());
        std::iota(order.begin(), order.end(), 10);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return distances[size_t(a - 10)] < distances[size_t(b - 10)]; });
        order.resize(std::min<size_t>(order.size(), 6));
        EXPECT_EQ(Nearest(distances, 6), order) << count << " found";
    }
    // A NaN distance must not leave a place unwritten.
    std::vector<int> withNaN = Nearest({1, std::numeric_limits<float>::quiet_NaN(), 0, 2, 3, 4, 5}, 6);
    std::sort(withNaN.begin(), withNaN.end());
    // Once sorted, an index written twice would stand next to itself.
    EXPECT_EQ(std::adjacent_find(withNaN.begin(), withNaN.end()), withNaN.end());
    EXPECT_TRUE(withNaN.size() == 6 && withNaN.front() >= 10 && withNaN.back() <= 16);
}

}  // namespace
