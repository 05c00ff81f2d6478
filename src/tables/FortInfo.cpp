/*
 * Reads a fort row through a column layout, where each entry's position is its column, and links
 * its three effects as their id cells are read. The effect table must be loaded before the forts
 * for those links to resolve.
 */
#include "tables/FortInfo.h"

#include "tables/EffectInfo.h"
#include "tables/RecordLink.h"

namespace {
using F = FortInfo;

// The link field is a template argument, so each instance is a plain function that fits the
// layout's resolver pointer. It runs only after its id cell has read; otherwise the link stays
// null.
template <const EffectInfo* FortInfo::*Link>
void LinkEffect(FortInfo& fort, const TableRow& row, int column, int id) {
    fort.*Link = FindLinkedRecord(&InfoManager::EffectDic, "effect", row, column, id);
}
}  // namespace

const std::vector<CellField<FortInfo>>& FortInfo::Layout() {
    // The scaled cells keep their fraction: a Radius of 250 gives 2.5 and a WaitForHold of 1500
    // gives 1.5 s.
    static const std::vector<CellField<FortInfo>> layout = {
        RequiredIntCell("ID", &F::ID),
        TextCell("Name", &F::Name),
        TextCell("PrefabName", &F::PrefabName),
        TextCell("HoldPrefabName", &F::HoldPrefabName),
        ScaledCell("BarWidth", &F::BarWidth, 10000),
        ScaledCell("BarPosZ", &F::BarPosZ, 10000),
        ScaledCell("Radius", &F::Radius, 100),
        ScaledCell("Scope", &F::Scope, 100),
        ScaledCell("WaitForHold", &F::WaitForHold, 1000),
        ScaledCell("WaitForLost", &F::WaitForLost, 1000),
        IntCell("Resources", &F::Resources),
        IntCell("SpaceLimit", &F::SpaceLimit),
        LinkCell("HoldEffectID", &F::HoldEffectID, &LinkEffect<&F::HoldEffectInfo>),
        LinkCell("KeepEffectID", &F::KeepEffectID, &LinkEffect<&F::KeepEffectInfo>),
        LinkCell("ScopeEffectID", &F::ScopeEffectID, &LinkEffect<&F::ScopeEffectInfo>),
        IntCell("SoundID", &F::SoundID),
        IntCell("VoiceID", &F::VoiceID),
    };
    return layout;
}

bool FortInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("fort info = ", infos, *this);
}
