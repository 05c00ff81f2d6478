#pragma once
// Repair rules of a unit. The "repair" table is fetched and dropped, so no record of this type
// is ever built; troops only carry its id (`TroopInfo::RepairID`).

struct RepairInfo {
    int ID = 0;
    int Interval = 0;
    float Revive = 0;
    int Cost = 0;
    int Time = 0;
};
