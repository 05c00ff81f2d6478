/*
 * Checks that Validate finds links between tables that lead to no record. The tests fill the
 * registry by hand or through the loader, run Validate, and compare the problems it returns, and
 * in most cases the error lines it logs, with an exact list. The order of the messages is part of
 * that comparison, so moving a check inside Validate changes the expected lists here.
 */
#include "TablesFixture.h"

#include <string>
#include <vector>

namespace {

class InfoManagerTest : public TablesFixture {
protected:
    // Links left at -1 count as unused, so a test sees problems just for the hit and sound ids it
    // passes. The troop goes into AllTroopDic and, through the result of that call, into TroopDic,
    // because produce lists are checked against the latter.
    void AddTroop(int id, int hitId, int soundId) {
        TroopInfo troop;
        troop.ID = id;
        troop.HitID = hitId;
        troop.AttackID = -1;
        troop.EffectID = -1;
        troop.SoundID = soundId;
        troop.ClipsID = -1;
        troop.VoiceID = -1;
        registry->TroopDic.TryAdd(id, registry->AllTroopDic.TryAdd(id, troop));
    }
    void AddStage(int id, int type, int produceId, int finalStoryId, int attachmentId) {
        StageInfo stage;
        stage.ID = id;
        stage.StageType = type;
        stage.BaseProduceID = produceId;
        stage.PrepareStoryID = -1;
        stage.FinalStoryID = finalStoryId;
        stage.AttachmentID = attachmentId;
        registry->StageDic.TryAdd(id, stage);
    }
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) {
            // Other levels are left out, so that the result can be compared one to one with the
            // problem messages.
            if (line.level == engine::LogLevel::Error) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }
};

TEST_F(InfoManagerTest, ValidateRunsTheStageChecksOverEveryStage) {
    registry->TroopSoundDic.TryAdd(2, TroopSoundInfo{});
    AddTroop(10, 4, 2);
    AttachmentInfo attachment;
    // Attachment 0 needs a base troop, since an attachment without one is a problem of its own.
    attachment.Base.TroopInfo = registry->AllTroopDic.Find(10);
    registry->AttachmentDic.TryAdd(0, attachment);
    TroopProduceInfo produce;
    // The first argument is the split header that gives a troop id for each column; the 1 under
    // column "10" puts troop 10 into produce list 6.
    produce.Parse({"", "10"}, "6,1");
    registry->TroopProduceDic.TryAdd(6, produce);
    AddStage(1, 0, 6, 8, 3);
    AddStage(2, 1, 9, -1, 0);
    AddStage(3, 0, 6, -1, 0);  // names the same troop again: reported once

    const std::vector<TableProblem> problems = registry->Validate();

    // Stage 1 reports its own broken links first, then those of the troops in its produce list:
    // list 6 leads to troop 10, whose hit 4 does not exist. Stage 2 fails at list 9.
    const std::vector<std::string> expected = {
        "stage id = 1 , no finalStoryID id = 8",
        "stage id = 1 , no attachmentID id = 3",
        "troop id = 10 , no hit id = 4",
        "stage id = 2 , no produce id = 9",
    };
    EXPECT_EQ(ErrorLines(), expected);
    ASSERT_EQ(problems.size(), expected.size());
    EXPECT_EQ(problems[3].Table, "stage");
    EXPECT_EQ(problems[3].RecordID, 2);
    EXPECT_EQ(problems[3].Column, "BaseProduceID");
    EXPECT_EQ(problems[3].Value, 9);
    EXPECT_EQ(problems[3].Missing, "TroopProduceDic");
    EXPECT_EQ(problems[3].Message, expected[3]);
}

TEST_F(InfoManagerTest, ValidateChecksTroopsOfAProduceListAgainstTroopDic) {
    TroopInfo hidden;
    hidden.ID = 1000;
    // As in the loader, a troop with this BID belongs in AllTroopDic alone, so a produce list that
    // names it is reported although the record exists.
    hidden.BID = 100;
    registry->AllTroopDic.TryAdd(1000, hidden);
    TroopProduceInfo produce;
    produce.Parse({"", "1000"}, "6,1");
    registry->TroopProduceDic.TryAdd(6, produce);
    AddStage(2, 1, 6, -1, 0);
    const std::vector<TableProblem> problems = registry->Validate();
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, so further ones may follow it.
    EXPECT_EQ(problems[0].Message, "troop produce id = 6 , no troop id = 1000");
}

TEST_F(InfoManagerTest, ValidateChecksEveryOtherLinkOfEveryTable) {
    loader->_loadEffect("header\n1,Flag,1000\n");
    loader->_loadClips("header\n");
    loader->_loadText("header\n1,标题\n");
    loader->_loadFort("header\n" + MakeRow(17, {{0, "4"}, {12, "1"}, {13, "-1"}, {14, "9"}}));
    std::string troopEffect = "2,label,1,0,0,0";
    for (int slot = 1; slot < 11; ++slot) {
        // Slot 3 is ExplosionHit and names effect 5, which is not loaded. Slot 0 names effect 1,
        // which is, and the -1 slots are not reported.
        troopEffect += slot == 3 ? ",5,0,0,0" : ",-1,0,0,0";
    }
    loader->_loadTroopEffect("header\n" + troopEffect);
    std::string troopClips = "3,label";
    for (int cell = 2; cell < 36; ++cell) {
        troopClips += cell == 2 ? ",6" : ",-1";
    }
    loader->_loadTroopClips("header\n" + troopClips);
    // Text 1 exists and text 2 does not, so just the content link is broken.
    loader->_loadStory("header\n7,H,1,2,0,-1,0\n");
    loader->_loadSupport("header\n" +
                         MakeRow(28, {{0, "8"}, {23, "-1"}, {25, "-1"}, {26, "12"}, {27, "-1"}}));
    loader->_loadEndless("header\n9,70,1,2,10,20,6,10\n");
    loader->_loadAttachment("header\n" + MakeRow(75, {{0, "5"}, {1, "x"}}, "-1"));
    // Loading may log bad cells itself, such as the x in the attachment row. Clearing here leaves
    // ErrorLines with the output of Validate alone.
    log.Clear();

    std::vector<std::string> messages;
    for (const TableProblem& problem : registry->Validate()) {
        messages.push_back(problem.Message);
    }

    // The messages follow the order of the checks in Validate, not the order of loading above:
    // support comes before story, and attachment before endless.
    const std::vector<std::string> expected = {
        "troop effect id = 2 , ExplosionHit no effect id = 5",
        "troop clips id = 3 , Blank no clips id = 6",
        "support id = 8 , no attack effect id = 12",
        "story id = 7 , no content text id = 2",
        "fort id = 4 , no scope effect id = 9",
        "attachment id = 5 , no base troop",
        "endless id = 9 , no produce id = 6",
        "endless id = 9 , no stage id = 70",
    };
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(ErrorLines(), expected);
}

TEST_F(InfoManagerTest, ConsistentTablesGiveNoProblems) {
    // Removing any one of these records would leave a link open: troop 10 names sound 2, and stage
    // 1 names list 6 and attachment 0.
    registry->TroopSoundDic.TryAdd(2, TroopSoundInfo{});
    AddTroop(10, -1, 2);
    TroopProduceInfo produce;
    produce.Parse({"", "10"}, "6,1");
    registry->TroopProduceDic.TryAdd(6, produce);
    AttachmentInfo attachment;
    attachment.Base.TroopInfo = registry->AllTroopDic.Find(10);
    registry->AttachmentDic.TryAdd(0, attachment);
    AddStage(1, 0, 6, -1, 0);
    EXPECT_TRUE(registry->Validate().empty());
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
