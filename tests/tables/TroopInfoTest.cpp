/*
 * Parses hand-built comma-separated rows into troop, attack and hit records, then checks the
 * fields, the returned flag and the text logged for cells that fail. Rows for the troop record
 * come from MakeRow, which fills unnamed cells with "0", so a test spells out just the columns it
 * is about. Where logging matters, a LogCapture is created before Parse, and troop errors are
 * compared with lines that CellError builds from the same row string. The tests share no state.
 * One test leaves parsing aside and checks how troop records sort.
 */
#include "TablesFixture.h"

#include "tables/AttackInfo.h"
#include "tables/HitInfo.h"
#include "tables/TroopInfo.h"

#include <algorithm>
#include <vector>

namespace {

// Columns run from 0 to 71. The short-row test below passes 70 cells, which leaves exactly columns
// 70 and 71 missing.
constexpr int kTroopCells = 72;

TEST(TroopInfoTest, ReadsEveryColumnWithItsScale) {
    TroopInfo troop;
    const std::string row = MakeRow(kTroopCells, {{0, "101"},
                                                  {1, "2"},
                                                  {2, "5"},
                                                  {3, "11"},
                                                  {4, "T-34"},
                                                  {9, "500"},
                                                  {18, "Tank_T1"},
                                                  {26, "Smash\r"},
                                                  {28, "150"},
                                                  {30, "3"},
                                                  {39, "90"},
                                                  {43, "1500"},
                                                  {46, "250"},
                                                  {64, "-1"},
                                                  {71, "7\r"}});
    ASSERT_TRUE(troop.Parse(row));
    EXPECT_EQ(troop.ID, 101);
    EXPECT_EQ(troop.BID, 2);
    EXPECT_EQ(troop.Order, 5);
    EXPECT_EQ(troop.TID, 11);
    EXPECT_EQ(troop.Name, "T-34");
    // The scale differs by column: here 500 becomes 0.05, a division by 10000, while Radius
    // divides 150 by 100 and Interval and GapTime divide by 1000.
    EXPECT_FLOAT_EQ(troop.BarWidth, 0.05f);
    EXPECT_EQ(troop.Prefab, "Tank_T1");
    EXPECT_EQ(troop.Smash, "Smash\r");  // text cells are never trimmed
    EXPECT_FLOAT_EQ(troop.Radius, 1.5f);
    EXPECT_EQ(troop.Space, 3);
    EXPECT_FLOAT_EQ(troop.Roration, 90.0f);
    EXPECT_FLOAT_EQ(troop.Interval, 1.5f);
    EXPECT_FLOAT_EQ(troop.GapTime, 0.25f);
    EXPECT_EQ(troop.HitID, -1);
    EXPECT_EQ(troop.ClipsID, 7);  // a CR at the end of a number still reads
}

TEST(TroopInfoTest, ProduceIgnoreHitIsInvertedAgainstItsCell) {
    // Just "0" gives true. The empty cell and "2" give false like "1", so the rule is "equals
    // zero", not "differs from one".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0", true}, {"1", false}, {"", false}, {"2", false}};
    for (const auto& [cell, expected] : cases) {
        TroopInfo troop;
        ASSERT_TRUE(troop.Parse(MakeRow(kTroopCells, {{27, cell}})));
        EXPECT_EQ(troop.ProduceIgnoreHit, expected) << "cell \"" << cell << "\"";
    }
}

TEST(TroopInfoTest, FailingIdEndsTheRow) {
    engine::LogCapture log;
    TroopInfo troop;
    const std::string row = MakeRow(kTroopCells, {{0, "abc"}, {1, "x"}});
    EXPECT_FALSE(troop.Parse(row));
    // Cell 1 holds "x" and would fail as well, so a single line shows that reading stopped at the
    // ID.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, CellError("troop info = ", row, 0, "abc"));
}

TEST(TroopInfoTest, FailingCellIsLoggedAndLeftAtItsDefault) {
    engine::LogCapture log;
    TroopInfo troop;
    // Neither "1.5" nor an empty cell reads as an integer. The 450 in column 29 shows that cells
    // after a failure are still read.
    const std::string row = MakeRow(kTroopCells, {{0, "3"}, {1, "1.5"}, {2, ""}, {29, "450"}});
    ASSERT_TRUE(troop.Parse(row));
    EXPECT_EQ(troop.BID, 0);
    EXPECT_EQ(troop.Order, 0);
    EXPECT_EQ(troop.HP, 450);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, CellError("troop info = ", row, 1, "1.5"));
    EXPECT_EQ(log.Lines()[1].text, CellError("troop info = ", row, 2, ""));
}

TEST(TroopInfoTest, ShortRowReadsMissingCellsAsFailing) {
    engine::LogCapture log;
    TroopInfo troop;
    // Missing cells are reported like empty ones, one line per column, and the row still counts as
    // parsed because its ID was read.
    const std::string row = MakeRow(70, {{0, "8"}, {29, "300"}});
    ASSERT_TRUE(troop.Parse(row));
    EXPECT_EQ(troop.HP, 300);
    EXPECT_EQ(troop.RepairID, 0);
    EXPECT_EQ(troop.ClipsID, 0);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, CellError("troop info = ", row, 70, ""));
    EXPECT_EQ(log.Lines()[1].text, CellError("troop info = ", row, 71, ""));
}

TEST(TroopInfoTest, OrderCompareSortsByKindThenOrder) {
    auto make = [](int bid, int order) {
        TroopInfo troop;
        troop.BID = bid;
        troop.Order = order;
        return troop;
    };
    TroopInfoOrderCompare compare;
    EXPECT_GT(compare.Compare(make(2, 0), make(1, 9)), 0);
    EXPECT_LT(compare.Compare(make(0, 9), make(1, 0)), 0);
    EXPECT_EQ(compare.Compare(make(1, 3), make(1, 3)), 0);
    // Within one BID the result is the plain difference, 3 - 7 = -4, not just a sign.
    EXPECT_EQ(compare.Compare(make(1, 3), make(1, 7)), -4);
    std::vector<TroopInfo> troops = {make(1, 2), make(0, 5), make(1, 1), make(0, 1)};
    // Testing for < 0 makes equal records compare false both ways, which std::sort requires of its
    // predicate.
    std::sort(troops.begin(), troops.end(),
              [&](const TroopInfo& x, const TroopInfo& y) { return compare.Compare(x, y) < 0; });
    std::vector<std::pair<int, int>> order;
    for (const TroopInfo& troop : troops) {
        order.emplace_back(troop.BID, troop.Order);
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 1}, {0, 5}, {1, 1}, {1, 2}}));
}

// Copies a map into a vector in iteration order, so comparing the result checks the order of the
// keys as well as the values.
template <class Value>
std::vector<std::pair<int, Value>> Pairs(const OrderedMap<Value>& map) {
    std::vector<std::pair<int, Value>> pairs;
    for (const auto& entry : map) {
        pairs.emplace_back(entry.Key, entry.Item);
    }
    return pairs;
}

TEST(TroopInfoTest, AttackRowGivesEveryColumnAFactor) {
    engine::LogCapture log;
    AttackInfo attack;
    // The IDs are matched with the cells from index 2 on; cell 1 is a label and is skipped. 150
    // becomes 1.5, while the empty cell and "abc" give 0 without a log line, unlike a failing
    // troop cell.
    ASSERT_TRUE(attack.Parse({101, 102, 103}, "7,label,150,,abc"));
    EXPECT_EQ(attack.ID, 7);
    EXPECT_EQ(Pairs(attack.Map), (std::vector<std::pair<int, float>>{{101, 1.5f}, {102, 0.0f}, {103, 0.0f}}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(TroopInfoTest, HitRowReadsChancesAndToleratesShortRows) {
    HitInfo hit;
    // Two IDs but one value cell: 102 still gets an entry, with 0. Chances are whole numbers and
    // stay unscaled, so 100 remains 100.
    ASSERT_TRUE(hit.Parse({101, 102}, "4,label,100"));
    EXPECT_EQ(Pairs(hit.Map), (std::vector<std::pair<int, int>>{{101, 100}, {102, 0}}));
}

TEST(TroopInfoTest, MatrixRowWithoutIdStaysEmpty) {
    engine::LogCapture log;
    HitInfo blank;
    // An empty row is refused silently, while a row whose ID is not a number is refused with an
    // error line.
    EXPECT_FALSE(blank.Parse({101}, ""));
    EXPECT_TRUE(log.Lines().empty());
    AttackInfo bad;
    EXPECT_FALSE(bad.Parse({101}, "x,label,100"));
    EXPECT_EQ(bad.ID, 0);
    EXPECT_TRUE(bad.Map.Empty());
    EXPECT_EQ(log.Lines().at(0).text, "attack info = x,label,100, parse 0 error = x");
}

}  // namespace
