#pragma once
// A unit skill. The "skill" table is fetched and dropped, so no record of this type is ever
// built; troops only carry its id (`TroopInfo::SkillID`).

#include <string>

struct SkillInfo {
    int ID = 0;
    int Single = 0;
    int Damage = 0;
    int Ignore = 0;
    int Range = 0;
    int Scope = 0;
    int Interval = 0;
    int Speed = 0;
    std::string Prefab;
    int Sound = 0;
};
