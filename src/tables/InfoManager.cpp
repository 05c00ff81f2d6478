/*
 * Checks the links reachable from the stages, then hands over to InfoLinkCheck for the other
 * tables. The overloads of _validate descend from stage to production list to troop, and go down a
 * level only when the link to it resolves. All of them add to one report, whose problems Validate
 * returns.
 */
#include "tables/InfoManager.h"

#include "tables/InfoLinkCheck.h"
#include "tables/LinkCheck.h"

std::vector<TableProblem> InfoManager::Validate() const {
    TableProblemReport report;
    for (const auto& stage : StageDic) {
        _validate(stage.Item, report);
    }
    // Runs second, so problems found through a stage come first in the result.
    InfoLinkCheck(*this).Run(report);
    return report.TakeProblems();
}

void InfoManager::_validate(const StageInfo& info, TableProblemReport& report) const {
    const LinkHolder stage{"stage", "stage id = ", info.ID};
    // Only stages of type 0 have their story and attachment ids checked; BaseProduceID is checked
    // for every type.
    if (info.StageType == 0) {
        // A story id below 0 means the stage shows no story.
        CheckOptionalLink(report, stage, "PrepareStoryID", info.PrepareStoryID, StoryDic, "StoryDic",
                          " , no prepareStoryID id = ");
        CheckOptionalLink(report, stage, "FinalStoryID", info.FinalStoryID, StoryDic, "StoryDic",
                          " , no finalStoryID id = ");
        CheckLink(report, stage, "AttachmentID", info.AttachmentID, AttachmentDic, "AttachmentDic",
                  " , no attachmentID id = ");
    }
    // The result guards the descent: At is reached only for an id the map holds. A list shared by
    // two stages is walked twice.
    if (CheckLink(report, stage, "BaseProduceID", info.BaseProduceID, TroopProduceDic, "TroopProduceDic",
                  " , no produce id = ")) {
        _validate(TroopProduceDic.At(info.BaseProduceID), report);
    }
}

void InfoManager::_validate(const TroopProduceInfo& info, TableProblemReport& report) const {
    const LinkHolder produce{"troopproduce", "troop produce id = ", info.ID};
    for (int id : info.AllIds) {
        // TroopDic stores pointers to the records, hence the dereference below.
        if (CheckLink(report, produce, "AllIds", id, TroopDic, "TroopDic", " , no troop id = ")) {
            _validate(*TroopDic.At(id), report);
        }
    }
}

void InfoManager::_validate(const TroopInfo& info, TableProblemReport& report) const {
    // HitID, AttackID, EffectID and ClipsID below 0 mean the troop has none.
    const LinkHolder troop{"troop", "troop id = ", info.ID};
    CheckOptionalLink(report, troop, "HitID", info.HitID, HitDic, "HitDic", " , no hit id = ");
    CheckOptionalLink(report, troop, "AttackID", info.AttackID, AttackDic, "AttackDic", " , no attack id = ");
    CheckOptionalLink(report, troop, "EffectID", info.EffectID, TroopEffectDic, "TroopEffectDic",
                      " , no troop effect id = ");
    // The one required link of a troop: a negative SoundID is looked up, not taken as "none".
    CheckLink(report, troop, "SoundID", info.SoundID, TroopSoundDic, "TroopSoundDic",
              " , no troop sound id = ");
    CheckOptionalLink(report, troop, "ClipsID", info.ClipsID, TroopClipsDic, "TroopClipsDic",
                      " , no troop clips id = ");
}
