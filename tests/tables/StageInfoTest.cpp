/*
 * Covers the tables that describe a battle: stages, ranks, forts, attachments, produce lists and
 * endless waves. Most tests first put troops, forts or effects into the registry and then parse
 * one row, because Parse resolves ids to record pointers through the registry at that moment. The
 * checks cover scaled numbers, what is left out or kept when a cell or link fails, and the log
 * line that reports it. The produce tests go on to draw random waves from the parsed list.
 */
#include "TablesFixture.h"

#include "engine_interfaces/Random.h"

#include <glm/vec3.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

// Width of an attachment row; the groups of cells below are addressed by fixed column numbers
// inside it.
constexpr int kAttachmentCells = 75;

// Files records straight into the registry, without the loaders, so that a test controls exactly
// which ids exist. Add them before parsing the row that refers to them.
class StageInfoTest : public TablesFixture {
protected:
    // Sets just the fields that the produce and attachment tests depend on; space is what a troop
    // costs when a wave is drawn.
    void AddTroop(int id, int space, int bid = 0) {
        TroopInfo troop;
        troop.ID = id;
        troop.BID = bid;
        troop.Space = space;
        registry->AllTroopDic.TryAdd(id, troop);
    }
    void AddFort(int id) {
        FortInfo fort;
        fort.ID = id;
        registry->FortDic.TryAdd(id, fort);
    }
    /// An attachment row with no pieces and no forts, then `cells` over it.
    static std::string Attachment(std::initializer_list<std::pair<int, std::string>> cells) {
        // These twelve columns hold the id that opens each optional group: five pieces from 20 in
        // steps of 5, five forts from 45 in steps of 4, two camps at 65 and 70. They need -1,
        // since the general filling of 0 would be looked up as an id.
        std::vector<std::pair<int, std::string>> all = {{20, "-1"}, {25, "-1"}, {30, "-1"}, {35, "-1"},
                                                        {40, "-1"}, {45, "-1"}, {49, "-1"}, {53, "-1"},
                                                        {57, "-1"}, {61, "-1"}, {65, "-1"}, {70, "-1"}};
        all.insert(all.end(), cells.begin(), cells.end());
        std::string row;
        for (int column = 0; column < kAttachmentCells; ++column) {
            std::string cell = "0";
            // The search runs on after a match, so an entry passed by the test replaces the
            // default for the same column.
            for (const auto& [at, text] : all) {
                if (at == column) {
                    cell = text;
                }
            }
            row += (column == 0 ? "" : ",") + cell;
        }
        return row;
    }
};

TEST_F(StageInfoTest, StageRowReadsScaledLimitsAndKeepsAFailingId) {
    StageInfo stage;
    // The id fails and stays 0, but the later columns are still read. Column 25 is in hundredths,
    // 1250 -> 12.5, and the carriage return behind the last cell does not stop it from reading as
    // 4.
    const std::string row = MakeRow(32, {{0, "x"}, {3, "第一关"}, {9, "Map01"}, {25, "1250"}, {31, "4\r"}});
    stage.Parse(row);
    EXPECT_EQ(stage.ID, 0);
    EXPECT_EQ(stage.Name, "第一关");
    EXPECT_EQ(stage.Scene, "Map01");
    EXPECT_FLOAT_EQ(stage.Top, 12.5f);
    EXPECT_EQ(stage.AttachmentID, 4);
    EXPECT_TRUE(log.Contains(CellError("stage info = ", row, 0, "x")));
}

TEST_F(StageInfoTest, RankAndFortRowsNeedTheirId) {
    RankInfo rank;
    // A rank or fort without a readable id is refused, while a stage row with the same defect is
    // kept under id 0.
    EXPECT_FALSE(rank.Parse("?,name,1,2,3,4,5"));
    EXPECT_TRUE(rank.Parse("3,name,1,2,3,4,5"));
    EXPECT_EQ(rank.BaseHP, 5);
    FortInfo fort;
    EXPECT_FALSE(fort.Parse(MakeRow(17, {{0, ""}})));
}

TEST_F(StageInfoTest, FortLinksItsEffectsAndLeavesUnknownOnesEmpty) {
    // The record for -1 must be present, because an effect cell of -1 is linked to it like any
    // other id.
    registry->EffectDic.TryAdd(-1, EffectInfo{});
    EffectInfo flag;
    flag.ID = 30;
    flag.Name = "Flag";
    registry->EffectDic.TryAdd(30, flag);
    FortInfo fort;
    const std::string row =
        MakeRow(17, {{0, "2"}, {4, "500"}, {8, "3000"}, {12, "30"}, {13, "-1"}, {14, "77"}});
    ASSERT_TRUE(fort.Parse(row));
    // The two columns use different scales: 500 is divided by 10000 and gives 0.05, 3000 is
    // divided by 1000 and gives 3.0.
    EXPECT_FLOAT_EQ(fort.BarWidth, 0.05f);
    EXPECT_FLOAT_EQ(fort.WaitForHold, 3.0f);
    EXPECT_EQ(fort.HoldEffectInfo, registry->EffectDic.Find(30));
    EXPECT_EQ(fort.KeepEffectInfo, registry->EffectDic.Find(-1));
    // The unknown id is kept although its link is null, so code that follows the link has to test
    // the pointer and not the id.
    EXPECT_EQ(fort.ScopeEffectID, 77);
    EXPECT_EQ(fort.ScopeEffectInfo, nullptr);
    EXPECT_TRUE(log.Contains("fort info = " + row + ", column 14 names no effect record, id = 77"));
}

TEST_F(StageInfoTest, FortEffectCellThatFailsLeavesIdAndLinkEmpty) {
    // With a real record at id 0, a link made from the failed cell's leftover 0 would show up. The
    // null pointer proves that a failing cell is not looked up at all.
    registry->EffectDic.TryAdd(0, EffectInfo{});
    FortInfo fort;
    ASSERT_TRUE(fort.Parse(MakeRow(17, {{0, "2"}, {12, "x"}})));
    EXPECT_EQ(fort.HoldEffectID, 0);
    EXPECT_EQ(fort.HoldEffectInfo, nullptr);
}

TEST_F(StageInfoTest, AttachmentPlacesTheBaseWithScaledCoordinates) {
    AddTroop(1000, 0);
    AttachmentInfo attachment;
    // The base takes troop, HP, x, z and turn from columns 1 to 5. Coordinates and angle are in
    // hundredths: 1050 -> 10.5, 2000 -> 20, 9000 -> 90 degrees about y. The height is 0.
    attachment.Parse(Attachment({{0, "6"}, {1, "1000"}, {2, "5000"}, {3, "1050"}, {4, "2000"}, {5, "9000"}}));
    EXPECT_EQ(attachment.ID, 6);
    EXPECT_EQ(attachment.Base.TroopInfo, registry->AllTroopDic.Find(1000));
    EXPECT_EQ(attachment.Base.TroopHP, 5000);
    EXPECT_EQ(attachment.Base.TroopPosition, glm::vec3(10.5f, 0, 20));
    EXPECT_EQ(attachment.Base.TroopRotation, glm::vec3(0, 90, 0));
    // Columns 6 to 19 hold seven x/z pairs, two prepare points and then five barrack points. The
    // filling of 0 reads as a valid point at the origin, so none is left out.
    EXPECT_EQ(attachment.PreparePoints.size(), 2u);
    EXPECT_EQ(attachment.BarrackPoints.size(), 5u);
    EXPECT_TRUE(attachment.AttachBases.empty());
    EXPECT_TRUE(attachment.Forts.empty());
    EXPECT_TRUE(attachment.Camps.empty());
    EXPECT_EQ(log.CountStartingWith("stage attachment info = "), 0);  // -1 groups are skipped silently
}

TEST_F(StageInfoTest, AttachmentPairWithAFailingCellIsLeftOut) {
    AddTroop(1000, 0);
    // The second barrack pair (columns 12 and 13) lacks its z.
    const std::string row =
        Attachment({{1, "1000"}, {10, "100"}, {11, "200"}, {12, "300"}, {13, ""}, {14, "500"}, {15, "600"}});
    AttachmentInfo attachment;
    attachment.Parse(row);
    ASSERT_EQ(attachment.BarrackPoints.size(), 4u);
    EXPECT_EQ(attachment.BarrackPoints[0], glm::vec3(1, 0, 2));
    // The later points move up: index 1 now holds columns 14 and 15. An index into the list is
    // thus no fixed column once a pair fails.
    EXPECT_EQ(attachment.BarrackPoints[1], glm::vec3(5, 0, 6));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(CellError("stage attachment info = ", row, 13, "")));
}

TEST_F(StageInfoTest, AttachmentPiecesAndForts) {
    AddTroop(1000, 0);
    AddTroop(50, 2);
    AddFort(3);
    // A piece has five cells: troop, HP, x, z, turn. A fort has four, as it carries no HP. Three
    // pieces are named here and one survives; the fort and the camp are complete.
    const std::string row = Attachment({{1, "1000"},
                                        {20, "50"},
                                        {21, "800"},
                                        {22, "100"},
                                        {23, "-200"},
                                        {24, "18000"},
                                        {25, "50"},
                                        {26, "800"},
                                        {27, "x"},   // bad x: left out
                                        {30, "99"},  // unknown troop: left out
                                        {45, "3"},
                                        {46, "300"},
                                        {47, "400"},
                                        {48, "4500"},
                                        {65, "50"},
                                        {66, "10"},
                                        {67, "0"},
                                        {68, "0"},
                                        {69, "0"}});
    AttachmentInfo attachment;
    attachment.Parse(row);
    // Indexing below relies on this size, so a wrong count must end the test here.
    ASSERT_EQ(attachment.AttachBases.size(), 1u);
    EXPECT_EQ(attachment.AttachBases[0].TroopInfo, registry->AllTroopDic.Find(50));
    EXPECT_EQ(attachment.AttachBases[0].TroopHP, 800);
    EXPECT_EQ(attachment.AttachBases[0].TroopPosition, glm::vec3(1, 0, -2));
    EXPECT_EQ(attachment.AttachBases[0].TroopRotation, glm::vec3(0, 180, 0));
    ASSERT_EQ(attachment.Forts.size(), 1u);
    EXPECT_EQ(attachment.Forts[0].FortInfo, registry->FortDic.Find(3));
    EXPECT_EQ(attachment.Forts[0].FortPosition, glm::vec3(3, 0, 4));
    EXPECT_EQ(attachment.Forts[0].FortRotation, glm::vec3(0, 45, 0));
    EXPECT_EQ(attachment.Camps.size(), 1u);
    EXPECT_TRUE(log.Contains(CellError("stage attachment info = ", row, 27, "x")));
    EXPECT_TRUE(
        log.Contains("stage attachment info = " + row + ", column 30 names no troop record, id = 99"));
}

TEST_F(StageInfoTest, AttachmentBaseWithUnknownTroopKeepsAnEmptyLink) {
    AttachmentInfo attachment;
    attachment.Parse(Attachment({{1, "1000"}, {2, "10"}}));
    // The base is always present in the record, so an unknown troop leaves it with a null link and
    // its other values. A piece with an unknown troop is left out instead.
    EXPECT_EQ(attachment.Base.TroopInfo, nullptr);
    EXPECT_EQ(attachment.Base.TroopHP, 10);
    EXPECT_EQ(log.CountStartingWith("stage attachment info = "), 1);
}

TEST_F(StageInfoTest, ShortAttachmentRowLogsEveryMissingCell) {
    AttachmentInfo attachment;
    // The base reports each of its five cells, while a pair or group gives up at its first missing
    // cell, which makes 24 lines in total.
    attachment.Parse("1");
    EXPECT_TRUE(attachment.PreparePoints.empty());
    EXPECT_TRUE(attachment.AttachBases.empty());
    // Cells 1 to 5 of the base, the first cell of each of 7 pairs, and each group's id cell.
    EXPECT_EQ(log.CountStartingWith("stage attachment info = 1, parse "), 5 + 7 + 5 + 5 + 2);
}

TEST_F(StageInfoTest, ProduceListOffersMarkedColumnsAndKeepsTheSmallestSpace) {
    AddTroop(11, 3);
    AddTroop(12, 5);
    AddTroop(13, 8);
    TroopProduceInfo produce;
    // The first argument gives a troop id per column, the row gives a mark per column. The mark 2
    // counts like 1. Column 3 is marked but has no id, so it is passed over without a log line.
    produce.Parse({"", "11", "12", "", "13"}, "20,1,1,1,2");
    EXPECT_EQ(produce.ID, 20);
    EXPECT_EQ(produce.AllIds, (std::vector<int>{11, 12, 13}));
    // The limit is the smallest space on offer, the minimum of 3, 5 and 8.
    EXPECT_EQ(produce.SpaceLimit(), 3);
    EXPECT_EQ(produce.TroopMap().At(13), registry->AllTroopDic.Find(13));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StageInfoTest, ProduceListSkipsBadCellsWithALogLineInsteadOfStopping) {
    AddTroop(11, 3);
    AddTroop(12, 5);
    TroopProduceInfo produce;
    const std::string row = "x,yes,0,1,1,1";
    // Column 1 has an unreadable mark, column 2 is marked 0, column 4 has an unreadable id and
    // column 5 an unknown troop. Columns 6 and 7 lie beyond the end of the row. That leaves column
    // 3 with troop 12.
    produce.Parse({"", "11", "11", "12", "abc", "99", "12", "11"}, row);
    EXPECT_EQ(produce.ID, 0);
    EXPECT_EQ(produce.AllIds, (std::vector<int>{12}));
    EXPECT_TRUE(log.Contains(CellError("troop produce info = ", row, 0, "x")));
    EXPECT_TRUE(log.Contains(CellError("troop produce info = ", row, 1, "yes")));
    EXPECT_TRUE(log.Contains("troop produce info = " + row + ", column 5 names no troop record, id = 99"));
    EXPECT_TRUE(log.Contains(CellError("troop produce info = ", row, 6, "")));  // the row is shorter
}

TEST_F(StageInfoTest, ProduceListWithoutTroopsKeepsTheDefaultLimitAndGivesNoWave) {
    TroopProduceInfo produce;
    produce.Parse({"", "11"}, "1,0");
    // With nothing on offer the limit keeps its starting value of 1000, and the empty list must be
    // caught before a draw.
    EXPECT_EQ(produce.SpaceLimit(), 1000);
    EXPECT_TRUE(produce.GetTroops(50).empty());
}

TEST_F(StageInfoTest, WaveDrawsAtLeastOneTroopAndStopsBelowTheLimit) {
    AddTroop(11, 3);
    AddTroop(12, 5);
    AddTroop(13, 8);
    TroopProduceInfo produce;
    produce.Parse({"", "11", "12", "13"}, "1,1,1,1");
    // A fixed seed makes the 200 rounds repeatable, so the check that every troop turns up does
    // not depend on luck.
    engine::Random::Shared().Seed(7);
    std::set<int> seen;
    for (int draw = 0; draw < 200; ++draw) {
        // Spaces 3, 5 and 8 leave 1, -1 and -4 of the 4, each below the limit of 3, so drawing
        // ends after one troop.
        const auto wave = produce.GetTroops(4);
        ASSERT_EQ(wave.size(), 1u);  // any first troop leaves less than 3
        seen.insert(wave[0]->ID);
        // The first troop is drawn without looking at the space, so even a budget of 0 yields one.
        // Callers have to ask CanProduce beforehand if that is not wanted.
        EXPECT_EQ(produce.GetTroops(0).size(), 1u);
        int left = 40;
        for (const TroopInfo* troop : produce.GetTroops(40)) {
            EXPECT_GE(left, 3);  // a troop is drawn only while at least the limit is left
            left -= troop->Space;
        }
        // The last troop may overshoot, so left can be negative here; what matters is that drawing
        // went on until less than the limit remained.
        EXPECT_LT(left, 3);
    }
    EXPECT_EQ(seen, (std::set<int>{11, 12, 13}));
}

TEST_F(StageInfoTest, TroopsWithoutPositiveSpaceAreNeverDrawn) {
    AddTroop(11, 0);
    AddTroop(12, -4);
    AddTroop(13, 6);
    TroopProduceInfo mixed;
    mixed.Parse({"", "11", "12", "13"}, "1,1,1,1");
    // Spaces 0 and -4 do not count towards the limit. Otherwise it would be -4, and the remaining
    // space would have to fall below that to end a wave.
    EXPECT_EQ(mixed.SpaceLimit(), 6);
    for (int draw = 0; draw < 50; ++draw) {
        for (const TroopInfo* troop : mixed.GetTroops(30)) {
            EXPECT_EQ(troop->ID, 13);
        }
    }
    TroopProduceInfo free;
    free.Parse({"", "11", "12"}, "2,1,1");
    EXPECT_TRUE(free.GetTroops(30).empty());  // would never end otherwise
}

TEST_F(StageInfoTest, CanProduceWhileSpaceRemains) {
    TroopProduceInfo produce;
    // The answer is true for a positive space even though no row was parsed, so it does not tell
    // whether GetTroops has anything to draw.
    EXPECT_TRUE(produce.CanProduce(1));
    EXPECT_FALSE(produce.CanProduce(0));
    EXPECT_FALSE(produce.CanProduce(-3));
}

TEST_F(StageInfoTest, TroopProduceLoaderReportsTheIdLineOnceAndLogsItems) {
    AddTroop(11, 3);
    // The line after the header gives the troop ids per column and serves the rows below it. Its
    // faults, "x" in column 2 and the repeated 11 in column 3, are reported once although two rows
    // use the line.
    const std::string rows = "header\n,11,x,11\n\n7,1,1,1\n8,1\n";
    loader->_loadTroopProduce(rows);
    EXPECT_EQ(registry->TroopProduceDic.Count(), 2);
    EXPECT_EQ(registry->TroopProduceDic.At(7).AllIds, (std::vector<int>{11}));
    // Numbering counts the header as 0, the id line as 1 and the blank line as 2, and the blank
    // line itself is not logged.
    EXPECT_TRUE(log.Contains("3.item = 7,1,1,1"));
    EXPECT_TRUE(log.Contains("4.item = 8,1"));
    EXPECT_FALSE(log.Contains("2.item = "));
    EXPECT_EQ(log.CountStartingWith("troop produce info = ,11,x,11, parse 2 error = x"), 1);
    EXPECT_EQ(log.CountStartingWith("troop produce info = ,11,x,11, column 3 names troop id 11 again"), 1);
}

TEST_F(StageInfoTest, EndlessCompareNeverAnswersZero) {
    EndlessInfo early;
    early.WaveStart = 1;
    EndlessInfo late;
    late.WaveStart = 4;
    EndlessInfoWaveStartOrderCompare compare;
    EXPECT_EQ(compare.Compare(early, late), -1);
    EXPECT_EQ(compare.Compare(late, early), 1);
    // Equal starts answer 1, even for a record compared with itself. A result of 0 can therefore
    // not be used to detect a tie.
    EXPECT_EQ(compare.Compare(early, early), 1);
}

}  // namespace
