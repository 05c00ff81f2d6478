#pragma once
// Which animation clip a unit type plays in each animation state: a row of the "troopclips"
// table (36 cells). Cell 0 is the ID, cell 1 a label, cells 2 to 35 are 34 clip ids; each slot
// keeps the id and the clip's name copied from ClipsDic (the clip table is read first).

#include <string>
#include <string_view>
#include <vector>

class TroopClipsInfo {
public:
    int ID = 0;
    int Blank = 0;
    std::string BlankName;
    int Blank1 = 0;
    std::string Blank1Name;
    int Blank2 = 0;
    std::string Blank2Name;
    int Attack = 0;
    std::string AttackName;
    int Attack1 = 0;
    std::string Attack1Name;
    int Attack2 = 0;
    std::string Attack2Name;
    int Hit = 0;
    std::string HitName;
    int Hit1 = 0;
    std::string Hit1Name;
    int Hit2 = 0;
    std::string Hit2Name;
    int Dead = 0;
    std::string DeadName;
    int Dead1 = 0;
    std::string Dead1Name;
    int Dead2 = 0;
    std::string Dead2Name;
    int Dead3 = 0;
    std::string Dead3Name;
    int UpWeapon = 0;
    std::string UpWeaponName;
    int DownWeapon = 0;
    std::string DownWeaponName;
    int Idle = 0;
    std::string IdleName;
    int MoveForward = 0;
    std::string MoveForwardName;
    int MoveBack = 0;
    std::string MoveBackName;
    int MoveLeft = 0;
    std::string MoveLeftName;
    int MoveRight = 0;
    std::string MoveRightName;
    int Fall = 0;
    std::string FallName;
    int CreepForward = 0;
    std::string CreepForwardName;
    int CreepShoot = 0;
    std::string CreepShootName;
    int CreepReload = 0;
    std::string CreepReloadName;
    int Rise = 0;
    std::string RiseName;
    int AttackIdle = 0;
    std::string AttackIdleName;
    int Shoot = 0;
    std::string ShootName;
    int Reload = 0;
    std::string ReloadName;
    int RunForward = 0;
    std::string RunForwardName;
    int RunBack = 0;
    std::string RunBackName;
    int RunLeft = 0;
    std::string RunLeftName;
    int RunRight = 0;
    std::string RunRightName;
    int CreepDead = 0;
    std::string CreepDeadName;
    int BoomDead = 0;
    std::string BoomDeadName;

    /// One clip slot: its id and linked name fields.
    struct Slot {
        const char* IdName;
        const char* NameName;
        int TroopClipsInfo::*Id;
        std::string TroopClipsInfo::*Name;
    };
    /// The 34 slots in cell order (slot s is cell 2 + s).
    static const std::vector<Slot>& Slots();

    /// Reads one row. A failing clip cell is logged and leaves the slot's id 0 and its name
    /// empty; an id that ClipsDic does not hold is logged and leaves the name empty. False when
    /// `ID` fails.
    bool Parse(std::string_view infos);
    /// The name of a cell of the row: "ID" or a slot's id ("Idle").
    static std::string ColumnName(int column);
};
