/*
 * Checks the JSON text that DumpInfos makes of the loaded tables, and the report that
 * FormatValidationReport makes of table problems. The tests feed small table texts to the loader,
 * dump the registry and compare the parsed result or the raw text. The expected numbers therefore
 * cover the loader's scaling and linking as well as the dump.
 */
#include "TablesFixture.h"

#include "tables/InfoDump.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

class InfoDumpTest : public TablesFixture {
protected:
    // Process is read at the call, so a test sets it before dumping. Text that is not valid JSON
    // makes parse throw, which fails the test.
    Json Dump() { return Json::parse(DumpInfos(*registry, loader->Process)); }
};

TEST_F(InfoDumpTest, DumpHasEveryMapAndListInOrderPlusProcess) {
    const Json dump = Dump();
    std::vector<std::string> keys;
    // ordered_json keeps keys in the order of the text, where plain json would sort them, so this
    // comparison checks order too.
    for (const auto& [key, value] : dump.items()) {
        keys.push_back(key);
    }
    const std::vector<std::string> expected = {
        "StageDic",       "NormalStageList", "TroopProduceDic", "TroopDic",      "AllTroopDic",
        "TroopEffectDic", "EffectDic",       "HitDic",          "AttackDic",     "ClipsDic",
        "TroopClipsDic",  "SoundDic",        "TroopSoundDic",   "TroopVoiceDic", "RankDic",
        "SupportDic",     "StoryDic",        "TextDic",         "FortDic",       "AttachmentDic",
        "EndlessDic",     "EndlessExpanDic", "Process"};
    EXPECT_EQ(keys, expected);
}

TEST_F(InfoDumpTest, DumpOfASmallFixture) {
    // Tables are loaded in the order of their links: troops and effects before the fort, troops
    // and the fort before the attachment.
    loader->_loadTroop("header\n" + MakeRow(72, {{0, "11"}, {4, "步兵"}, {9, "500"}, {30, "3"}}) + "\n" +
                       MakeRow(72, {{0, "1000"}, {1, "100"}}));
    loader->_loadAttack("header\nID,Name,101\n5,x,150");
    loader->_loadEffect("header\n1,Flag,1500\n");
    loader->_loadFort("header\n" + MakeRow(17, {{0, "4"}, {12, "1"}, {13, "x"}, {14, "-1"}}));
    loader->_loadAttachment("header\n" + MakeRow(75,
                                                 {{0, "2"},
                                                  {1, "1000"},
                                                  {2, "900"},
                                                  {3, "1050"},
                                                  {4, "-25"},
                                                  {5, "9000"},
                                                  {6, "1"},
                                                  {7, "2"},
                                                  {45, "4"},
                                                  {46, "100"},
                                                  {47, "0"},
                                                  {48, "0"}},
                                                 "-1"));
    // The 1 under troop 11 admits it and the 0 under 1000 does not, hence AllIds of just 11 below.
    loader->_loadTroopProduce("header\n,11,1000\n6,1,0\n");
    // Cell 10 is the stage type: stage 3 with 0 enters NormalStageList, stage 70 with 1 does not.
    loader->_loadStage("header\n" + MakeRow(32, {{0, "3"}, {10, "0"}}) + "\n" +
                       MakeRow(32, {{0, "70"}, {10, "1"}}));
    loader->_loadEndless("header\n1,70,2,3,10,20,6,10\n2,70,1,1,10,20,6,10\n");
    loader->Process = 24;

    const Json dump = Dump();

    EXPECT_EQ(dump["Process"], 24);
    EXPECT_EQ(dump["NormalStageList"], Json::parse("[3]"));
    // Slots 1 to 3 follow the wave numbers: row 2 covers wave 1, and row 1 covers waves 2 and 3.
    // Slot 0 holds 1.
    EXPECT_EQ(dump["EndlessExpanDic"], Json::parse("[[70, [1, 2, 1, 1]]]"));
    EXPECT_EQ(dump["AttackDic"], Json::parse(R"([[5, {"ID": 5, "Map": [[101, 1.5]]}]])"));
    EXPECT_EQ(dump["TroopProduceDic"],
              Json::parse(R"([[6, {"ID": 6, "AllIds": [11], "_troopMap": [[11, 11]], "_spaceLimit": 3}]])"));
    const Json& troop = dump["AllTroopDic"][0][1];
    EXPECT_EQ(dump["AllTroopDic"][0][0], 11);
    EXPECT_EQ(troop.size(), 72u);
    EXPECT_EQ(troop["Name"], "步兵");
    EXPECT_EQ(troop["ProduceIgnoreHit"], true);
    EXPECT_EQ(dump["TroopDic"].size(), 1u);
    const Json& fort = dump["FortDic"][0][1];
    EXPECT_EQ(fort["HoldEffectInfo"], 1);
    // The cell "x" is no number, so the link stays null.
    EXPECT_EQ(fort["KeepEffectInfo"], nullptr);
    // The default record under -1 keeps ID 0, yet the link names -1, not record 0.
    EXPECT_EQ(fort["ScopeEffectInfo"], -1);
    EXPECT_EQ(dump["EffectDic"][0], Json::parse(R"([-1, {"ID": 0, "Name": "", "Duration": 0.0}])"));
    const Json& attachment = dump["AttachmentDic"][0][1];
    // Positions are stored in hundredths: 1050 gives 10.5, -25 gives -0.25, and the angle 9000
    // gives 90.
    EXPECT_EQ(attachment["Base"],
              Json::parse(R"({"TroopInfo": 1000, "TroopHP": 900, "TroopPosition": [10.5, 0.0, -0.25],
                              "TroopRotation": [0.0, 90.0, 0.0]})"));
    // The second point comes from the row's -1 filler, scaled to -0.01. The same filler in the
    // fort cells adds no fort.
    EXPECT_EQ(attachment["PreparePoints"], Json::parse("[[0.01, 0.0, 0.02], [-0.01, 0.0, -0.01]]"));
    EXPECT_EQ(attachment["Forts"], Json::parse(R"([{"FortInfo": 4, "FortPosition": [1.0, 0.0, 0.0],
                                                    "FortRotation": [0.0, 0.0, 0.0]}])"));
}

// Searches the raw text, since parsing would hide how a number was written. The float 0.05 widened
// to double would print as 0.05000000074505806; the comma in each pattern shows that the digits
// end there.
TEST_F(InfoDumpTest, FloatsPrintAsTheirShortestText) {
    // Cells 9 and 10 are divided by 10000 (500 gives 0.05, 1 gives 0.0001) and cell 28 by 100 (333
    // gives 3.33).
    loader->_loadTroop("header\n" + MakeRow(72, {{0, "1"}, {9, "500"}, {10, "1"}, {28, "333"}}));
    const std::string text = DumpInfos(*registry, 0);
    EXPECT_NE(text.find("\"BarWidth\": 0.05,"), std::string::npos);
    EXPECT_NE(text.find("\"BarPosZ\": 0.0001,"), std::string::npos);
    EXPECT_NE(text.find("\"Radius\": 3.33,"), std::string::npos);
}

TEST_F(InfoDumpTest, ValidationReportListsProblemsAndTheirCount) {
    EXPECT_EQ(FormatValidationReport({}), "0 problems\n");
    const TableProblem problem{
        "stage", 3, "BaseProduceID", 7, "TroopProduceDic", "stage id = 3 , no produce id = 7"};
    EXPECT_EQ(
        FormatValidationReport({problem}),
        "stage 3 BaseProduceID = 7: not in TroopProduceDic (stage id = 3 , no produce id = 7)\n1 problem\n");
    // A failing cell prints its message alone, so the other fields can stay at their defaults. It
    // still counts towards the total, which is singular only for one problem.
    TableProblem cell;
    cell.Message = "troop.txt line 3, column 30 HP: \"12x\" is not a whole number";
    cell.Type = TableProblem::Kind::FailingCell;
    EXPECT_EQ(FormatValidationReport({problem, cell}),
              "stage 3 BaseProduceID = 7: not in TroopProduceDic (stage id = 3 , no produce id = 7)\n"
              "troop.txt line 3, column 30 HP: \"12x\" is not a whole number\n2 problems\n");
}

}  // namespace
