#pragma once
// Retreat rules of a unit. The "retreat" table is fetched and dropped, so no record of this
// type is ever built; troops only carry its id (`TroopInfo::RetreatID`).

#include "tables/OrderedMap.h"

struct RetreatInfo {
    int ID = 0;
    OrderedMap<int> Map;
};
