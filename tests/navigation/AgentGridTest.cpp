#include "platform/navigation/AgentGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using engine::AgentGrid;
using engine::Vector3;

namespace {

constexpr float kCell = 4;

std::vector<int> Found(const AgentGrid& grid, float minX, float minZ, float maxX, float maxZ, int limit = 100) {
    std::vector<int> found;
    grid.Query(minX, minZ, maxX, maxZ, limit, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            found.push_back(grid.Searched()[static_cast<size_t>(k)].index);
        }
    });
    return found;
}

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
        EXPECT_EQ(Found(grid, -2, 0, 6, 6), (std::vector<int>{4, 3, 0, 1, 2}));
        EXPECT_EQ(Found(grid, -2, 0, 6, 6, 3), (std::vector<int>{4, 3, 0}));
        EXPECT_EQ(Found(grid, 0, 0, 3, 3), (std::vector<int>{3, 0})) << "whole cells are reported";
        EXPECT_EQ(Found(grid, 4.5f, -20, 20, 4.5f), std::vector<int>{1}) << "a box reaching past the others";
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
    for (Vector3& position : positions) {
        position += Vector3(nudge(random), 0, nudge(random));
    }
    Fill(kept, positions);
    expectSameAsFresh("after a step's small moves");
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
    positions.resize(150);
    Fill(kept, positions);
    expectSameAsFresh("with fewer agents");
    positions.push_back({1e7f, 0, -1e7f});
    Fill(kept, positions);
    expectSameAsFresh("with one agent far off");
    EXPECT_EQ(Found(kept, 1e7f - 1, -1e7f - 1, 1e7f + 1, -1e7f + 1), std::vector<int>{150});
}

}  // namespace
