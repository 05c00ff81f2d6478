/*
 * Fills a unit type's voice ids and rates from one row, with a single ordered layout serving both
 * the reading and the cell names.
 */
#include "tables/TroopVoiceInfo.h"

namespace {
using T = TroopVoiceInfo;
constexpr int kFirstRunCell = 2;
}  // namespace

const std::vector<SoundRun<TroopVoiceInfo>>& TroopVoiceInfo::Layout() {
    // Order and lengths fix the cells: Create is 2, SelectRate 3, Select 4 to 7, MoveRate 8, and
    // so on up to 37.
    static const std::vector<SoundRun<TroopVoiceInfo>> layout = {
        ValueRun("Create", &T::Create),
        ValueRun("SelectRate", &T::SelectRate),
        ListRun("Select", &T::Select, 4),
        ValueRun("MoveRate", &T::MoveRate),
        ListRun("Move", &T::Move, 4),
        ValueRun("DamageRate", &T::DamageRate),
        ListRun("Damage", &T::Damage, 4),
        ValueRun("LowHPRate", &T::LowHPRate),
        ListRun("LowHP", &T::LowHP, 4),
        ValueRun("ArrivedRate", &T::ArrivedRate),
        ListRun("Arrived", &T::Arrived, 4),
        ValueRun("DestroyArmyRate", &T::DestroyArmyRate),
        ListRun("DestroyArmy", &T::DestroyArmy, 4),
        ValueRun("ProneRate", &T::ProneRate),
        ListRun("Prone", &T::Prone, 4),
    };
    return layout;
}

std::string TroopVoiceInfo::ColumnName(int column) {
    return SoundRunColumnName(Layout(), kFirstRunCell, column);
}

bool TroopVoiceInfo::Parse(std::string_view infos) {
    TableRow row("troop voice info = ", infos, &ColumnName);
    // The false keeps -1 cells, so a list index stays tied to its cell.
    return row.ReadInt(0, ID) && ReadSoundRuns(row, *this, Layout(), kFirstRunCell, false);
}
