/*
 * Fills the clip slots of a row by walking one list of member pointers, which also supplies the
 * column names for failing cells. Parse stores each id it reads, then looks it up in ClipsDic and
 * copies the clip's name, so ClipsDic must be filled before rows are parsed.
 */
#include "tables/TroopClipsInfo.h"

#include "tables/ClipsInfo.h"
#include "tables/RecordLink.h"

namespace {
using T = TroopClipsInfo;
constexpr int kFirstSlotCell = 2;
}  // namespace

// One slot, its field names spelled from its member names.
// clang-format off
#define TROOP_CLIPS_SLOT(name) T::Slot{#name, #name "Name", &T::name, &T::name##Name}
// clang-format on

const std::vector<TroopClipsInfo::Slot>& TroopClipsInfo::Slots() {
    // The order here is the cell order of the file: moving or inserting an entry shifts the cells
    // of all entries after it. Idle has index 15 and so reads cell 17.
    static const std::vector<Slot> slots = {
        TROOP_CLIPS_SLOT(Blank),        TROOP_CLIPS_SLOT(Blank1),      TROOP_CLIPS_SLOT(Blank2),
        TROOP_CLIPS_SLOT(Attack),       TROOP_CLIPS_SLOT(Attack1),     TROOP_CLIPS_SLOT(Attack2),
        TROOP_CLIPS_SLOT(Hit),          TROOP_CLIPS_SLOT(Hit1),        TROOP_CLIPS_SLOT(Hit2),
        TROOP_CLIPS_SLOT(Dead),         TROOP_CLIPS_SLOT(Dead1),       TROOP_CLIPS_SLOT(Dead2),
        TROOP_CLIPS_SLOT(Dead3),        TROOP_CLIPS_SLOT(UpWeapon),    TROOP_CLIPS_SLOT(DownWeapon),
        TROOP_CLIPS_SLOT(Idle),         TROOP_CLIPS_SLOT(MoveForward), TROOP_CLIPS_SLOT(MoveBack),
        TROOP_CLIPS_SLOT(MoveLeft),     TROOP_CLIPS_SLOT(MoveRight),   TROOP_CLIPS_SLOT(Fall),
        TROOP_CLIPS_SLOT(CreepForward), TROOP_CLIPS_SLOT(CreepShoot),  TROOP_CLIPS_SLOT(CreepReload),
        TROOP_CLIPS_SLOT(Rise),         TROOP_CLIPS_SLOT(AttackIdle),  TROOP_CLIPS_SLOT(Shoot),
        TROOP_CLIPS_SLOT(Reload),       TROOP_CLIPS_SLOT(RunForward),  TROOP_CLIPS_SLOT(RunBack),
        TROOP_CLIPS_SLOT(RunLeft),      TROOP_CLIPS_SLOT(RunRight),    TROOP_CLIPS_SLOT(CreepDead),
        TROOP_CLIPS_SLOT(BoomDead),
    };
    return slots;
}

#undef TROOP_CLIPS_SLOT

std::string TroopClipsInfo::ColumnName(int column) {
    if (column == 0) {
        return "ID";
    }
    // Cell 1, the label, gives slot -1 and therefore an empty name; column 17 gives slot 15,
    // "Idle".
    const int slot = column - kFirstSlotCell;
    return slot >= 0 && slot < static_cast<int>(Slots().size()) ? Slots()[slot].IdName : "";
}

bool TroopClipsInfo::Parse(std::string_view infos) {
    TableRow row("troopclips info = ", infos, &ColumnName);
    if (!row.ReadInt(0, ID)) {
        return false;
    }
    int column = kFirstSlotCell;
    for (const Slot& slot : Slots()) {
        int id = 0;
        if (row.ReadInt(column, id)) {
            // Stored before the lookup, so the id is kept even when no clip is found for it.
            this->*slot.Id = id;
            const ClipsInfo* clip = FindLinkedRecord(&InfoManager::ClipsDic, "clips", row, column, id);
            this->*slot.Name = clip != nullptr ? clip->Name : std::string();
        }
        // Advances after a failing cell too, so that later slots still read their own cells.
        ++column;
    }
    return true;
}
