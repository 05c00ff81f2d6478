#pragma once
// One level of one unit type: a row of the "troop" table (72 cells).
//
// The records of one type share `TID` and differ in `Star` (0 to 3). Scaled columns are stored
// in the file as integers: bar sizes / 10000, radius, distances and speed / 100, times in
// milliseconds / 1000.

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class TroopInfo {
public:
    int ID = 0;
    int BID = 0;    ///< kind: 0 infantry, 1 armoured vehicle, 2 tank, 3 defence building; 100 = not listed
    int Order = 0;  ///< position within its kind in the troop list
    int TID = 0;    ///< unit type shared by all levels; key of the attack and hit matrices
    std::string Name;
    std::string Desc;
    std::string Header;
    std::string Background;
    std::string Country;
    float BarWidth = 0;
    float BarPosZ = 0;
    float LevelUpPosY = 0;
    float LevelUpPosZ = 0;
    float ReparePosY = 0;
    float ReparePosZ = 0;
    std::string StarImageName;
    std::string TroopFlagImageName;
    std::string ProducePrefab;
    std::string Prefab;
    std::string Prefab1;
    std::string Prefab2;
    std::string BrokenPrefab;
    std::string BrokenPrefab1;
    std::string BrokenPrefab2;
    std::string Crater;
    std::string WeakPrefab;
    std::string Smash;
    bool ProduceIgnoreHit = false;  ///< cell 0 gives true, any other integer false
    float Radius = 0;               ///< [world units]
    int HP = 0;
    int Space = 0;  ///< population the unit takes
    int Star = 0;   ///< level, 0 to 3
    int AutoLevelUp = 0;
    int DamageFront = 0;
    int DamageSide = 0;
    int DamageBack = 0;
    float Ignore = 0;      ///< [world units] minimum firing distance
    float Range = 0;       ///< [world units] firing range
    float Move = 0;        ///< [world units/s] maximum moving speed
    float Roration = 0;    ///< [degrees/s] turning speed while moving (not divided)
    float UpRoration = 0;  ///< [degrees/s] turning speed while aiming (not divided)
    int Bullet = 0;        ///< shots per load: a load holds Bullet + 1 shots
    int Charge = 0;        ///< 0: never reloads
    float Interval = 0;    ///< [s] between shots
    int GapMin = 0;
    int GapMax = 0;
    float GapTime = 0;  ///< [s] pause after a burst; 0 = no bursts
    int Traning = 0;    ///< production time
    int Cost = 0;
    int Unlock = 0;
    int Speed = 0;
    int Bonus = 0;
    int Restore = 0;
    int BulletType = 0;
    int BulletMoveType = 0;
    int DamageType = 0;
    int DamageScope = 0;
    int StealthFailureScope = 0;
    int AttackLostStealthTime = 0;
    int StealthSpeed = 0;
    int BoomColddown = 0;
    int VoiceID = 0;  ///< link to TroopVoiceDic
    int BuffID = 0;
    int SkillID = 0;
    int HitID = 0;     ///< link to HitDic; below 0 = none
    int AttackID = 0;  ///< link to AttackDic; below 0 = none
    int PriorityID = 0;
    int RetreatID = 0;
    int EffectID = 0;  ///< link to TroopEffectDic; below 0 = none
    int SoundID = 0;   ///< link to TroopSoundDic
    int RepairID = 0;
    int ClipsID = 0;  ///< link to TroopClipsDic; below 0 = none

    /// Reads one row. Returns false, and the row must not be registered, when cell 0 (`ID`)
    /// fails; every other failing number cell is logged and leaves its field at its default.
    bool Parse(std::string_view infos);

    /// The column layout: entry i reads cell i.
    static const std::vector<CellField<TroopInfo>>& Layout();
};

/// Orders troops by kind (`BID`), then by `Order`, both ascending.
class TroopInfoOrderCompare {
public:
    /// Negative, zero or positive as x sorts before, with or after y; equal kind and order give 0.
    int Compare(const TroopInfo& x, const TroopInfo& y) const;
};
