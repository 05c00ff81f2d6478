#pragma once
// The registry of every table record, filled once while the tables load (NetLoader) and read,
// never changed, by the rest of the game. Each map is keyed by the record's ID and iterates in
// registration order. The registry owns every record for the whole run; links between records
// are plain pointers into these maps, whose values never move.

#include "game_flow/BaseController.h"
#include "tables/AttachmentInfo.h"
#include "tables/AttackInfo.h"
#include "tables/ClipsInfo.h"
#include "tables/EffectInfo.h"
#include "tables/EndlessInfo.h"
#include "tables/FortInfo.h"
#include "tables/HitInfo.h"
#include "tables/OrderedMap.h"
#include "tables/RankInfo.h"
#include "tables/SoundInfo.h"
#include "tables/StageInfo.h"
#include "tables/StoryInfo.h"
#include "tables/SupportInfo.h"
#include "tables/TableProblem.h"
#include "tables/TextInfo.h"
#include "tables/TroopClipsInfo.h"
#include "tables/TroopEffectInfo.h"
#include "tables/TroopInfo.h"
#include "tables/TroopProduceInfo.h"
#include "tables/TroopSoundInfo.h"
#include "tables/TroopVoiceInfo.h"

#include <vector>

class InfoManager : public BaseController<InfoManager> {
public:
    OrderedMap<StageInfo> StageDic;
    /// The stages with StageType 0 in row order; a position here is a normal stage's place in
    /// the progression.
    std::vector<const StageInfo*> NormalStageList;
    OrderedMap<TroopProduceInfo> TroopProduceDic;
    /// The troops whose BID is not 100 (records of AllTroopDic); the troop list draws from it.
    OrderedMap<const TroopInfo*> TroopDic;
    /// Every troop record; attachments, production lists and upgrades look troops up here.
    OrderedMap<TroopInfo> AllTroopDic;
    OrderedMap<TroopEffectInfo> TroopEffectDic;
    OrderedMap<EffectInfo> EffectDic;  ///< an empty default record under -1, then the rows
    OrderedMap<HitInfo> HitDic;
    OrderedMap<AttackInfo> AttackDic;
    OrderedMap<ClipsInfo> ClipsDic;  ///< an empty default record under -1, then the rows
    OrderedMap<TroopClipsInfo> TroopClipsDic;
    OrderedMap<SoundInfo> SoundDic;  ///< an empty default record under -1, then the rows
    OrderedMap<TroopSoundInfo> TroopSoundDic;
    OrderedMap<TroopVoiceInfo> TroopVoiceDic;
    OrderedMap<RankInfo> RankDic;
    OrderedMap<SupportInfo> SupportDic;
    OrderedMap<StoryInfo> StoryDic;
    OrderedMap<TextInfo> TextDic;
    OrderedMap<FortInfo> FortDic;
    OrderedMap<AttachmentInfo> AttachmentDic;
    OrderedMap<EndlessInfo> EndlessDic;
    /// Per endless stage (StageID), its wave list: element 0 is a placeholder (the stage's
    /// first row), element w the record of wave w (records of EndlessDic).
    OrderedMap<std::vector<const EndlessInfo*>> EndlessExpanDic;

    /// Checks every link between the loaded records: the stage checks over every stage (normal
    /// and endless) with the production lists and troops they name, then every other link id
    /// of every table. Writes one error line per problem and returns the problems, in the
    /// order found, each once. A negative id where a link may be "none" is not a problem.
    /// Changes nothing.
    std::vector<TableProblem> Validate() const;

private:
    friend class InfoLinkCheck;  // runs the troop check over every troop

    void _validate(const StageInfo& info, TableProblemReport& report) const;
    void _validate(const TroopProduceInfo& info, TableProblemReport& report) const;
    void _validate(const TroopInfo& info, TableProblemReport& report) const;
};
