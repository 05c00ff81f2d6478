#pragma once
// Which effect a unit type shows for each event, and where: a row of the "troopeffect" table
// (46 cells). Cell 0 is the ID, cell 1 a label; then eleven slots of four cells each: an
// effect id and the x, y, z of the effect relative to the unit (each / 100).

#include "engine_interfaces/Math.h"

#include <string>
#include <string_view>
#include <vector>

class TroopEffectInfo {
public:
    int ID = 0;
    int Attack = 0;
    std::string AttackName;
    glm::vec3 AttackPos{0};
    int Move = 0;
    std::string MoveName;
    glm::vec3 MovePos{0};
    int Bullet = 0;
    std::string BulletName;
    glm::vec3 BulletPos{0};
    int ExplosionHit = 0;
    std::string ExplosionHitName;
    glm::vec3 ExplosionHitPos{0};
    int Hit = 0;
    std::string HitName;
    glm::vec3 HitPos{0};
    int Dead = 0;
    std::string DeadName;
    glm::vec3 DeadPos{0};
    int Destroy = 0;
    std::string DestroyName;
    glm::vec3 DestroyPos{0};
    int Broken = 0;
    std::string BrokenName;
    glm::vec3 BrokenPos{0};
    int Weak = 0;
    std::string WeakName;
    glm::vec3 WeakPos{0};
    int Update = 0;
    std::string UpdateName;
    glm::vec3 UpdatePos{0};
    int ProduceOver = 0;
    std::string ProduceOverName;
    glm::vec3 ProduceOverPos{0};
    // No cell fills these; they stay 0 and empty.
    int ScopeEffect = 0;
    std::string ScopeEffectName;
    int ScopeAttack = 0;
    std::string ScopeAttackName;

    /// One effect slot: its id, linked name and position fields.
    struct Slot {
        const char* IdName;
        const char* NameName;
        const char* PosName;
        int TroopEffectInfo::*Id;
        std::string TroopEffectInfo::*Name;
        glm::vec3 TroopEffectInfo::*Pos;
    };
    /// The eleven slots in cell order (slot s starts at cell 2 + 4 s).
    static const std::vector<Slot>& Slots();

    /// Reads one row, copying effect names from InfoManager::One->EffectDic. A failing id cell
    /// leaves the slot's id 0 and its name empty; a failing coordinate cell keeps the value of
    /// the same coordinate of the previous slot (0 in the first). An id that EffectDic does not
    /// hold is logged and leaves the name empty. False when `ID` fails.
    bool Parse(std::string_view infos);
    /// The name of a cell of the row: "ID", a slot's id ("Attack") or coordinate ("AttackPos.x").
    static std::string ColumnName(int column);
};
