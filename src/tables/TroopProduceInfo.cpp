/*
 * Turns one table row into a set of offered troops and draws random waves from it. Parse filters
 * the columns and hands what passes to _offer, which keeps the id list, the troop map and the
 * smallest drawable Space in step. GetTroops relies on all three, so before Parse has run it gives
 * an empty wave.
 */
#include "tables/TroopProduceInfo.h"

#include "engine_interfaces/Random.h"
#include "tables/RecordLink.h"
#include "tables/TroopInfo.h"

std::string TroopProduceInfo::ColumnName(int column) {
    return column == 0 ? "ID" : "troop mark";
}

void TroopProduceInfo::Parse(const std::vector<std::string>& ids, std::string_view infos) {
    TableRow row("troop produce info = ", infos, &ColumnName);
    row.ReadInt(0, ID);
    for (int column = 1; column < static_cast<int>(ids.size()); ++column) {
        if (ids[column].empty() || (row.HasCell(column) && row.Cell(column).empty())) {
            continue;
        }
        int marked = 0;
        if (!row.ReadInt(column, marked) || marked == 0) {
            continue;
        }
        int id = 0;
        // The duplicate test comes before the record lookup, so a repeated id cannot enter AllIds
        // twice.
        if (!ReadTableInt(ids[column], id) || _troopMap.Contains(id)) {
            continue;
        }
        const TroopInfo* troop = FindLinkedRecord(&InfoManager::AllTroopDic, "troop", row, column, id);
        if (troop != nullptr) {
            _offer(id, troop);
        }
    }
}

void TroopProduceInfo::_offer(int id, const TroopInfo* troop) {
    AllIds.push_back(id);
    _troopMap.TryAdd(id, troop);
    if (troop->Space > 0 && troop->Space < _spaceLimit) {
        _spaceLimit = troop->Space;
    }
}

std::vector<const TroopInfo*> TroopProduceInfo::GetTroops(int space) const {
    std::vector<const TroopInfo*> drawable;
    for (int id : AllIds) {
        const TroopInfo* troop = _troopMap.At(id);
        if (troop->Space > 0) {
            drawable.push_back(troop);
        }
    }
    std::vector<const TroopInfo*> wave;
    if (drawable.empty()) {
        return wave;
    }
    engine::Random& random = engine::Random::Shared();
    long long left = space;  // wide, so a wave that overdraws a tiny budget cannot overflow
    // With space 5 and troops of Space 2 and 3 the limit is 2: drawing a 3 leaves 2, which still
    // allows a draw, and another 3 leaves -1 and ends the wave.
    do {
        const TroopInfo* troop = drawable[random.Range(0, static_cast<int>(drawable.size()))];
        wave.push_back(troop);
        left -= troop->Space;
    } while (left >= _spaceLimit);
    return wave;
}
