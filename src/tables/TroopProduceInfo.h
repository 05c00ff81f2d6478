#pragma once
// A production list: which troops an enemy barracks may produce. One row of the
// "troopproduce" table, whose line 1 names the troop id of every column; a row marks a column
// with a non-zero integer when its list offers that troop.

#include "tables/OrderedMap.h"

#include <string>
#include <string_view>
#include <vector>

class TroopInfo;

class TroopProduceInfo {
public:
    int ID = 0;
    std::vector<int> AllIds;  ///< offered troop ids, in column order, each once

    /// Reads one row given the cells of the id line. Bad cells never stop the reading: a failing
    /// `ID` or marked cell (a missing one included) is logged and skipped, a column whose id
    /// cell is not an integer or repeats an earlier id is skipped (the loader reports the id
    /// line once), a troop id that InfoManager::One->AllTroopDic does not hold is logged and
    /// skipped. An empty id cell, or a marked cell that is empty or 0, skips its column.
    void Parse(const std::vector<std::string>& ids, std::string_view infos);
    /// The name of a cell of a row: "ID", then the mark of the troop that the id line names.
    static std::string ColumnName(int column);

    /// A random wave for `space` population: draws troops uniformly, with repeats, until the
    /// population left is below `_spaceLimit`. At least one troop is drawn and the last may
    /// take more than was left. Only troops with a positive Space are drawn, so the draw always
    /// ends; a list without such a troop gives an empty wave.
    std::vector<const TroopInfo*> GetTroops(int space) const;
    /// True when `spaceRemain` is greater than 0.
    bool CanProduce(int spaceRemain) const { return spaceRemain > 0; }

    const OrderedMap<const TroopInfo*>& TroopMap() const { return _troopMap; }
    int SpaceLimit() const { return _spaceLimit; }

private:
    static constexpr int kNoSpaceLimit = 1000;

    void _offer(int id, const TroopInfo* troop);

    OrderedMap<const TroopInfo*> _troopMap;  ///< the offered troops by id
    /// Smallest positive Space of the offered troops; 1000 when none is smaller. Troops with a
    /// Space of 0 or less are never drawn, so they do not lower it (a 0 would never stop a wave).
    int _spaceLimit = kNoSpaceLimit;
};
