/*
 * Reads a unit type's sound ids and play rates through one ordered layout, which also supplies the
 * cell names, so names and cells cannot drift apart. Once the runs are filled, the reload id is
 * checked against the sound records and its clip length is stored in ReloadTime.
 */
#include "tables/TroopSoundInfo.h"

#include "engine_interfaces/Log.h"
#include "shell/AudioController.h"
#include "tables/RecordLink.h"
#include "tables/SoundInfo.h"

#include <string>

namespace {
using T = TroopSoundInfo;
constexpr int kFirstRunCell = 2;
// Has to match the place of Reload in Layout(): the runs before it take 53 cells from cell 2 on,
// and 2 + 53 = 55. Adding or resizing a run ahead of Reload means changing this too.
constexpr int kReloadCell = 55;
constexpr int kNoSound = -1;

float ReloadLength(const TableRow& row, int reload) {
    if (reload == kNoSound) {
        return 0;
    }
    // The audio controller looks the id up in SoundDic; an id it does not hold is reported here
    // instead of failing there.
    if (FindLinkedRecord(&InfoManager::SoundDic, "sound", row, kReloadCell, reload) == nullptr) {
        return 0;
    }
    // Without an audio controller the length is 0, and nothing here asks again later.
    return AudioController::One != nullptr ? AudioController::One->GetAudioClipLength(reload) : 0.0f;
}
}  // namespace

const std::vector<SoundRun<TroopSoundInfo>>& TroopSoundInfo::Layout() {
    // The order is the row format, since a run's first cell follows from the lengths before it:
    // Move is cell 2, Attack 3 to 6, Bullet0NormalRate 7.
    static const std::vector<SoundRun<TroopSoundInfo>> layout = {
        ValueRun("Move", &T::Move),
        ListRun("Attack", &T::Attack, 4),
        ValueRun("Bullet0NormalRate", &T::Bullet0NormalRate),
        ListRun("Bullet0Normal", &T::Bullet0Normal, 4),
        ValueRun("Bullet0MatalRate", &T::Bullet0MatalRate),
        ListRun("Bullet0Matal", &T::Bullet0Matal, 4),
        ValueRun("Bullet1NormalRate", &T::Bullet1NormalRate),
        ListRun("Bullet1Normal", &T::Bullet1Normal, 4),
        ValueRun("Bullet1MatalRate", &T::Bullet1MatalRate),
        ListRun("Bullet1Matal", &T::Bullet1Matal, 4),
        ValueRun("Bullet0BuildingRate", &T::Bullet0BuildingRate),
        ListRun("Bullet0Building", &T::Bullet0Building, 4),
        ValueRun("Bullet1BuildingRate", &T::Bullet1BuildingRate),
        ListRun("Bullet1Building", &T::Bullet1Building, 4),
        ValueRun("Bullet0MissRate", &T::Bullet0MissRate),
        ListRun("Bullet0Miss", &T::Bullet0Miss, 5),
        ValueRun("Bullet1MissRate", &T::Bullet1MissRate),
        ListRun("Bullet1Miss", &T::Bullet1Miss, 3),
        ListRun("Bullet2Ground", &T::Bullet2Ground, 4),
        ListRun("Death", &T::Death, 4),
        ValueRun("Reload", &T::Reload),
        ValueRun("Select", &T::Select),
    };
    return layout;
}

std::string TroopSoundInfo::ColumnName(int column) {
    return SoundRunColumnName(Layout(), kFirstRunCell, column);
}

bool TroopSoundInfo::Parse(std::string_view infos) {
    engine::Log::Debug(std::string("infos = ").append(infos));
    TableRow row("troop sound info = ", infos, &ColumnName);
    if (!row.ReadInt(0, ID) || !ReadSoundRuns(row, *this, Layout(), kFirstRunCell, true)) {
        return false;
    }
    // Must follow ReadSoundRuns, which fills Reload.
    ReloadTime = ReloadLength(row, Reload);
    return true;
}
