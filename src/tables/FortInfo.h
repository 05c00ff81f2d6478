#pragma once
// One fort: a row of the "fort" table (17 cells). The three effect cells link records of
// EffectDic (an id of -1 links its empty default record).

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class EffectInfo;

class FortInfo {
public:
    int ID = 0;
    std::string Name;
    std::string PrefabName;      ///< template of the fort
    std::string HoldPrefabName;  ///< template shown while the fort is held
    float BarWidth = 0;          ///< cell / 10000
    float BarPosZ = 0;           ///< cell / 10000
    float Radius = 0;            ///< [world units]
    float Scope = 0;             ///< [world units] radius of the capture area
    float WaitForHold = 0;       ///< [s] until the fort is taken
    float WaitForLost = 0;       ///< [s] until the fort is lost
    int Resources = 0;           ///< earnings added while held
    int SpaceLimit = 0;          ///< population limit added while held
    int HoldEffectID = 0;
    int KeepEffectID = 0;
    int ScopeEffectID = 0;
    int SoundID = 0;
    int VoiceID = 0;
    /// Linked effects; null when the cell failed or names no effect record.
    const EffectInfo* HoldEffectInfo = nullptr;
    const EffectInfo* KeepEffectInfo = nullptr;
    const EffectInfo* ScopeEffectInfo = nullptr;

    /// Reads one row, looking the effect ids up in InfoManager::One->EffectDic (an id it does
    /// not hold is logged and leaves the link null). False when `ID` fails.
    bool Parse(std::string_view infos);

    static const std::vector<CellField<FortInfo>>& Layout();
};
