#pragma once
// One attacker's row of the "hit" matrix: the hit chance against every target type.

#include "tables/OrderedMap.h"

#include <string_view>
#include <vector>

class HitInfo {
public:
    int ID = 0;
    /// Target `TID` -> hit chance in percent; a shot hits when the chance is at least a draw
    /// from 0 to 99. In column order.
    OrderedMap<int> Map;

    /// Reads one row given the table's column ids in order. False for an empty row or a failing
    /// `ID` cell (the record then stays ID 0 with an empty map).
    bool Parse(const std::vector<int>& tids, std::string_view infos);
};
