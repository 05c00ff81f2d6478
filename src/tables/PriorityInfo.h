#pragma once
// Target priorities of a unit. The "priority" table is fetched and dropped, so no record of
// this type is ever built; troops only carry its id (`TroopInfo::PriorityID`).

#include "tables/OrderedMap.h"

struct PriorityInfo {
    int ID = 0;
    OrderedMap<int> Map;
};
