/*
 * Feeds short hand-written table texts to the loaders of NetLoader and checks two results: the
 * records that reach the dictionaries of the registry, and the lines that reach the log. A text
 * opens with a header line that yields no record; the attack and hit texts follow it with a line
 * of column ids. The loaders find their target through the static InfoManager::One, which the last
 * test takes away and puts back. Many checks compare keys in iteration order, so they cover the
 * order of filing as well as the content.
 */
#include "TablesFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using NetLoaderTableTest = TablesFixture;

// Width handed to MakeRow for a troop row; the tests then override just the cells they care about.
constexpr int kTroopCells = 72;

// Sets cell 0 (the id) and cell 1 (the BID) and leaves the other cells to MakeRow's filling. The
// BID decides whether the troop loader also files the row in TroopDic.
std::string TroopRow(int id, int bid) {
    return MakeRow(kTroopCells, {{0, std::to_string(id)}, {1, std::to_string(bid)}});
}

// Collects the keys in the map's own iteration order and does not sort them, so a comparison with
// a literal list fails on a changed order too.
std::vector<int> Keys(const auto& map) {
    std::vector<int> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.Key);
    }
    return keys;
}

TEST_F(NetLoaderTableTest, EveryLoaderLogsItsTableTextOnEntry) {
    // The texts are spelled out because they cannot be derived from the table names: troopphonetic
    // logs "troopvoice" and troopproduce logs "troop produce".
    const std::vector<std::pair<std::string, std::string>> prefixes = {
        {"troop", "parse troop info ==> "},
        {"attack", "parse attack info ==> "},
        {"effect", "parse effect info ==> "},
        {"hit", "parse hit info ==> "},
        {"rank", "parse rank info ==> "},
        {"sound", "parse sound info ==> "},
        {"stage", "parse stage info ==> "},
        {"troopeffect", "parse troopeffect info ==> "},
        {"troopproduce", "parse troop produce info ==> "},
        {"troopsound", "parse troopsound info ==> "},
        {"troopphonetic", "parse troopvoice info ==> "},
        {"clips", "parse clips info ==> "},
        {"troopclips", "parse troopclips info ==> "},
        {"support", "parse support info ==> "},
        {"text", "parse text info ==> "},
        {"story", "parse story info ==> "},
        {"fort", "parse fort info ==> "},
        {"attachment", "parse attachment info ==> "},
        {"endless", "parse endless info ==> "},
    };
    int checked = 0;
    for (const NetLoader::Table& table : NetLoader::Tables()) {
        // Clearing before each call makes Lines()[0] the first line of this loader and not one
        // left by the table before it.
        log.Clear();
        (loader->*table.Load)("header\n");
        if (log.Lines().empty()) {
            // The four dropped tables write nothing.
            EXPECT_TRUE(*table.Name == "priority" || *table.Name == "repair" || *table.Name == "retreat" ||
                        *table.Name == "skill")
                << *table.Name;
            continue;
        }
        auto expected = std::find_if(prefixes.begin(), prefixes.end(),
                                     [&](const auto& prefix) { return prefix.first == *table.Name; });
        // Stops the test before the next line would dereference the end iterator for a table name
        // that is not in the list.
        ASSERT_NE(expected, prefixes.end()) << *table.Name;
        EXPECT_EQ(log.Lines()[0].text, expected->second + "header\n");
        ++checked;
    }
    // The loop visits just what Tables() returns, so a table missing from there would go unnoticed
    // without this count of the 19 listed texts.
    EXPECT_EQ(checked, 19);
}

TEST_F(NetLoaderTableTest, TroopLoaderFilesUsableRowsAndKeepsKind100OutOfTroopDic) {
    // Five kinds of line follow the header: a plain row, an empty line, a row with BID 100, a row
    // whose id does not read, and another plain row. Rows 1, 1000 and 5 reach AllTroopDic; 1000 is
    // then held back from TroopDic because of its BID.
    loader->_loadTroop("header\n" + TroopRow(1, 0) + "\n\n" + TroopRow(1000, 100) + "\n" +
                       MakeRow(kTroopCells, {{0, "bad"}}) + "\n" + TroopRow(5, 2) + "\n");
    EXPECT_EQ(Keys(registry->AllTroopDic), (std::vector<int>{1, 1000, 5}));
    EXPECT_EQ(Keys(registry->TroopDic), (std::vector<int>{1, 5}));
    // Compares addresses: TroopDic refers to the record stored in AllTroopDic instead of holding a
    // second copy.
    EXPECT_EQ(registry->TroopDic.At(5), registry->AllTroopDic.Find(5));
}

TEST_F(NetLoaderTableTest, RepeatedIdKeepsTheFirstRowAndSaysSo) {
    // The repeated row differs from the first in its BID, so reading BID 0 afterwards proves that
    // the first row stayed and was not overwritten.
    const std::string second = MakeRow(kTroopCells, {{0, "1"}, {1, "100"}});
    loader->_loadTroop("header\n" + TroopRow(1, 0) + "\n" + second);
    EXPECT_EQ(registry->AllTroopDic.At(1).BID, 0);
    EXPECT_EQ(registry->AllTroopDic.Count(), 1);
    EXPECT_EQ(registry->TroopDic.Count(), 1);
    EXPECT_TRUE(log.Contains("troop info = " + second + ", id 1 is already registered; the row is dropped"));
}

TEST_F(NetLoaderTableTest, AttackLoaderReadsColumnIdsAndKeepsTheFirstRowOfAnId) {
    // The second line names the columns: its first two cells are passed over and 101 and 102
    // become the map keys. Cells are scaled by 1/100, so row 5 gives 101 -> 1.0 and 102 -> 2.0.
    // The second row with id 5 changes nothing.
    loader->_loadAttack("header\nID,Name,101,102\n5,first,100,200\n5,second,300,400\n");
    EXPECT_EQ(Keys(registry->AttackDic), (std::vector<int>{5, 0}));  // the final empty line files ID 0
    const AttackInfo& attack = registry->AttackDic.At(5);
    EXPECT_EQ(Keys(attack.Map), (std::vector<int>{101, 102}));
    EXPECT_FLOAT_EQ(attack.Map.At(101), 1.0f);
    EXPECT_FLOAT_EQ(attack.Map.At(102), 2.0f);
    EXPECT_TRUE(registry->AttackDic.At(0).Map.Empty());
    EXPECT_EQ(log.CountStartingWith("attack info = "), 0);  // the dropped row is not logged
}

TEST_F(NetLoaderTableTest, HitLoaderBlankLineTakesIdZeroOnlyWhileItIsFree) {
    // The row "0,zero,55" comes before the blank line, so id 0 is already taken and the 55
    // survives. With the blank line first, an empty record would hold id 0, as in the attack test.
    // Hit values are kept unscaled.
    loader->_loadHit("header\n,,101\n0,zero,55\n\n3,three,70\n");
    EXPECT_EQ(Keys(registry->HitDic), (std::vector<int>{0, 3}));
    EXPECT_EQ(registry->HitDic.At(0).Map.At(101), 55);
}

TEST_F(NetLoaderTableTest, MatrixColumnIdNamedTwiceKeepsItsFirstColumn) {
    // Column 2 claims id 101, so column 3 with its value 20 is ignored, while 102 still reads its
    // own column 4 and gets 30. A repeated id therefore does not shift the columns behind it.
    loader->_loadHit("header\nID,Name,101,101,102\n4,x,10,20,30");
    const HitInfo& hit = registry->HitDic.At(4);
    EXPECT_EQ(Keys(hit.Map), (std::vector<int>{101, 102}));
    EXPECT_EQ(hit.Map.At(101), 10);
    EXPECT_EQ(hit.Map.At(102), 30);
    EXPECT_EQ(log.CountStartingWith("hit info = ID,Name,101,101,102, column id 101 is named twice"), 1);
}

TEST_F(NetLoaderTableTest, DefaultRecordsExistEvenWithoutRows) {
    // The record with key -1 is filed whether or not rows follow, and ahead of them. Its fields
    // keep their empty values, which lets other tables link to -1 as "nothing".
    loader->_loadEffect("header");
    loader->_loadClips("header\n");
    loader->_loadSound("header\n\r");  // a lone CR is a row, and sound rows are always filed
    EXPECT_EQ(Keys(registry->EffectDic), (std::vector<int>{-1}));
    EXPECT_EQ(Keys(registry->ClipsDic), (std::vector<int>{-1}));
    EXPECT_EQ(Keys(registry->SoundDic), (std::vector<int>{-1, 0}));
    EXPECT_EQ(registry->EffectDic.At(-1).Name, "");
    EXPECT_FLOAT_EQ(registry->EffectDic.At(-1).Duration, 0.0f);
}

TEST_F(NetLoaderTableTest, StageLoaderLogsEveryLineAndListsNormalStagesInRowOrder) {
    // Column 10 decides the list: 0 puts a stage into NormalStageList, 1 keeps it out. The row
    // with id "x" is still filed, under 0.
    const std::string stage9 = MakeRow(32, {{0, "9"}, {10, "0"}});
    const std::string endless = MakeRow(32, {{0, "2"}, {10, "1"}});
    const std::string badId = MakeRow(32, {{0, "x"}, {10, "0"}});
    const std::string stage4 = MakeRow(32, {{0, "4"}, {10, "0"}});
    loader->_loadStage("header\n" + stage9 + "\n" + endless + "\n\n" + badId + "\n" + stage4);
    EXPECT_TRUE(log.Contains("1.item = " + stage9));
    EXPECT_TRUE(log.Contains("3.item = "));
    // Line numbers in the log count blank lines too, so the fourth stage row is item 5.
    EXPECT_TRUE(log.Contains("5.item = " + stage4));
    EXPECT_EQ(Keys(registry->StageDic), (std::vector<int>{9, 2, 0, 4}));
    std::vector<int> normal;
    for (const StageInfo* stage : registry->NormalStageList) {
        normal.push_back(stage->ID);
    }
    EXPECT_EQ(normal, (std::vector<int>{9, 0, 4}));
    // The list holds pointers to the records in StageDic, so those records must stay where they
    // are while the list is in use.
    EXPECT_EQ(registry->NormalStageList[0], registry->StageDic.Find(9));
}

TEST_F(NetLoaderTableTest, EndlessLoaderBuildsWaveListsInFirstAppearanceOrder) {
    // Columns 2 and 3 are the first and last wave a row covers. Stage 7 gets waves 1-2 from row 3
    // and waves 3-5 from row 1, although row 1 comes first in the text. Slot 0 is an extra entry,
    // here row 1, which gives 1, 3, 3, 1, 1, 1.
    const std::string rows =
        "header\n"
        "1,7,3,5,10,20,1,10\n"   // A
        "2,8,2,3,10,20,1,10\n"   // stage 8 starts at wave 2
        "3,7,1,2,10,20,1,10\n";  // B
    loader->_loadEndless(rows);
    EXPECT_EQ(Keys(registry->EndlessExpanDic), (std::vector<int>{7, 8}));
    std::vector<int> waves7;
    for (const EndlessInfo* info : registry->EndlessExpanDic.At(7)) {
        waves7.push_back(info->ID);
    }
    EXPECT_EQ(waves7, (std::vector<int>{1, 3, 3, 1, 1, 1}));
    const auto& waves8 = registry->EndlessExpanDic.At(8);
    // Slot 0 plus waves 2 and 3. The index equals the wave number only if a stage starts at wave 1
    // without gaps.
    ASSERT_EQ(waves8.size(), 3u);
    EXPECT_EQ(waves8[1]->WaveStart, 2);  // no filler for the missing wave 1
}

TEST_F(NetLoaderTableTest, EndlessRowWithFailingIdIsFiledUnderZero) {
    loader->_loadEndless("header\nx,7,1,2,10,20,1,10\n");
    ASSERT_TRUE(registry->EndlessDic.Contains(0));
    // The stage cell reads 7, yet StageID stays 0: nothing after a failing id is taken over from
    // the row.
    EXPECT_EQ(registry->EndlessDic.At(0).StageID, 0);
    EXPECT_TRUE(log.Contains("endless info = x,7,1,2,10,20,1,10, parse 0 error = x"));
}

TEST_F(NetLoaderTableTest, EndlessWaveListIsCappedInsteadOfExhaustingMemory) {
    loader->_loadEndless("header\n1,7,1,2000000000,10,20,1,10\n");
    // One row asks for two billion waves. The list ends at kMaxEndlessWaves entries plus slot 0,
    // and the overflow is logged once, not per wave.
    EXPECT_EQ(registry->EndlessExpanDic.At(7).size(), static_cast<size_t>(kMaxEndlessWaves) + 1);
    EXPECT_EQ(log.CountStartingWith("endless info = stage 7 has more than"), 1);
}

TEST_F(NetLoaderTableTest, LoadersWithoutRegistryLogAndDoNothing) {
    InfoManager::One = nullptr;
    loader->_loadRank("header\n1,a,0,0,0,0,0\n");
    EXPECT_TRUE(log.Contains("no InfoManager: the rank table is not filed"));
    EXPECT_TRUE(registry->RankDic.Empty());
    // One is static and outlives this test body, so it is restored here. The checks above use
    // EXPECT, which does not return early, so this line is reached even when they fail.
    InfoManager::One = registry;
}

}  // namespace
