#pragma once
// One support the player can call in battle: a row of the "support" table (28 cells).

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class SupportInfo {
public:
    int ID = 0;
    int Order = 0;  ///< position in the support list
    int TID = 0;    ///< support type; -1 keeps it out of the list
    std::string Name;
    std::string Desc;
    std::string Header;
    int Target = 0;
    int Space = 0;
    int Resource = 0;
    float Duration = 0;  ///< [s] (cell in ms)
    float HPRate = 0;    ///< cell / 100
    float AttackRate = 0;
    int IgnoreBase = 0;
    float Scope = 0;  ///< [world units] radius where shells fall
    int BulletCount = 0;
    float FirstBulletDelay = 0;  ///< [s] the cell as it stands, not divided
    float BulletInterval = 0;    ///< [s] (cell in ms)
    float Range = 0;             ///< [world units] cell / 100 with the remainder dropped (250 gives 2)
    int Damage = 0;
    int Traning = 0;  ///< [s] cool-down
    int Cost = 0;
    int BulletType = 0;
    std::string BulletCrater;
    int SoundID = 0;  ///< link to TroopSoundDic
    int VoiceID = 0;
    int ScopeEffectID = 0;   ///< link to EffectDic
    int AttackEffectID = 0;  ///< link to EffectDic
    int AttackID = 0;        ///< link to AttackDic

    /// Reads one row; false when `ID` fails (the row is then not registered).
    bool Parse(std::string_view infos);

    static const std::vector<CellField<SupportInfo>>& Layout();
};

/// Orders supports by `Order`, ascending.
class SupportInfoOrderCompare {
public:
    /// x's Order - y's Order (32-bit, wrapping).
    int Compare(const SupportInfo& x, const SupportInfo& y) const;
};
