/*
 * Describes a stage row as 32 named, typed cells bound to members, and fills a StageInfo from the
 * row's text through the shared layout reader. The cell list is a function-local static: it is
 * built on the first call and the same list is returned afterwards.
 */
#include "tables/StageInfo.h"

namespace {
using S = StageInfo;
}

const std::vector<CellField<StageInfo>>& StageInfo::Layout() {
    // The four camera limits carry the divisor 100, so a cell of 250 is stored as 2.5.
    static const std::vector<CellField<StageInfo>> layout = {
        IntCell("ID", &S::ID),
        TextCell("War", &S::War),
        IntCell("TID", &S::TID),
        TextCell("Name", &S::Name),
        TextCell("Loading", &S::Loading),
        TextCell("Desc", &S::Desc),
        TextCell("BattleLoadingPhone", &S::BattleLoadingPhone),
        TextCell("BattleLoadingPad", &S::BattleLoadingPad),
        TextCell("BattleMusicClips", &S::BattleMusicClips),
        TextCell("Scene", &S::Scene),
        IntCell("StageType", &S::StageType),
        IntCell("Level", &S::Level),
        IntCell("SpaceLimit", &S::SpaceLimit),
        IntCell("Resources", &S::Resources),
        IntCell("Earnings", &S::Earnings),
        IntCell("Bonus", &S::Bonus),
        IntCell("StageSpace", &S::StageSpace),
        IntCell("StartDelay", &S::StartDelay),
        IntCell("ProduceInterval", &S::ProduceInterval),
        IntCell("BaseProduceID", &S::BaseProduceID),
        IntCell("ProduceSpaceMin", &S::ProduceSpaceMin),
        IntCell("ProduceSpaceMax", &S::ProduceSpaceMax),
        IntCell("RaidSpace", &S::RaidSpace),
        IntCell("RaidCD", &S::RaidCD),
        IntCell("Finally", &S::Finally),
        ScaledCell("Top", &S::Top, 100),
        ScaledCell("Left", &S::Left, 100),
        ScaledCell("Bottom", &S::Bottom, 100),
        ScaledCell("Right", &S::Right, 100),
        IntCell("PrepareStoryID", &S::PrepareStoryID),
        IntCell("FinalStoryID", &S::FinalStoryID),
        IntCell("AttachmentID", &S::AttachmentID),
    };
    return layout;
}

void StageInfo::Parse(std::string_view infos) {
    // The result is dropped on purpose: the layout has no required cell, so no failing cell can
    // reject the row.
    ReadLayoutRow("stage info = ", infos, *this);
}
