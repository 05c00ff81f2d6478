#pragma once
// One stage: a row of the "stage" table (32 cells). Times are whole seconds of battle time;
// the camera limits are stored / 100.

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class StageInfo {
public:
    int ID = 0;
    std::string War;
    int TID = 0;
    std::string Name;
    std::string Loading;
    std::string Desc;
    std::string BattleLoadingPhone;
    std::string BattleLoadingPad;
    std::string BattleMusicClips;
    std::string Scene;  ///< name of the map scene
    int StageType = 0;  ///< 0 = normal stage (listed in NormalStageList)
    int Level = 0;
    int SpaceLimit = 0;
    int Resources = 0;
    int Earnings = 0;
    int Bonus = 0;
    int StageSpace = 0;       ///< the enemy's total population
    int StartDelay = 0;       ///< [s] before the enemy's first production
    int ProduceInterval = 0;  ///< [s] between normal enemy waves
    int BaseProduceID = 0;    ///< link to TroopProduceDic
    int ProduceSpaceMin = 0;
    int ProduceSpaceMax = 0;  ///< exclusive
    int RaidSpace = 0;
    int RaidCD = 0;  ///< [s] between raids
    int Finally = 0;
    float Top = 0;
    float Left = 0;
    float Bottom = 0;
    float Right = 0;
    int PrepareStoryID = 0;  ///< below 0 = none
    int FinalStoryID = 0;    ///< below 0 = none
    int AttachmentID = 0;    ///< link to AttachmentDic

    /// Reads one row. Every failing number cell, `ID` included, is logged and leaves 0; the row
    /// is always registered.
    void Parse(std::string_view infos);

    static const std::vector<CellField<StageInfo>>& Layout();
};
