#pragma once
// One attacker's row of the "attack" matrix: the damage factor against every target type.

#include "tables/OrderedMap.h"

#include <string_view>
#include <vector>

class AttackInfo {
public:
    int ID = 0;
    /// Target `TID` -> damage factor (cell / 100: 150 gives 1.5), in column order.
    OrderedMap<float> Map;

    /// Reads one row given the table's column ids in order. False for an empty row or a failing
    /// `ID` cell (the record then stays ID 0 with an empty map).
    bool Parse(const std::vector<int>& tids, std::string_view infos);
};
