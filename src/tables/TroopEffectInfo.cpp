/*
 * Fills the effect slots of a row, four cells at a time, through one list of member pointers. For
 * each slot Parse stores the id, copies the effect's name from EffectDic and then sets the
 * position, whether or not the id was read. ColumnName does the same cell arithmetic in reverse to
 * name a failing cell.
 */
#include "tables/TroopEffectInfo.h"

#include "tables/EffectInfo.h"
#include "tables/RecordLink.h"

namespace {
using T = TroopEffectInfo;

constexpr int kFirstSlotCell = 2;
constexpr int kCellsPerSlot = 4;
constexpr float kPositionScale = 100.0f;

// Leaves the coordinate untouched on failure, which is what lets Parse carry a value over. A cell
// of 250 gives 2.5.
void ReadCoordinate(const TableRow& row, int column, float& coordinate) {
    int value = 0;
    if (row.ReadInt(column, value)) {
        coordinate = static_cast<float>(value) / kPositionScale;
    }
}
}  // namespace

// One slot, its field names spelled from its member names.
// clang-format off
#define TROOP_EFFECT_SLOT(name) T::Slot{#name, #name "Name", #name "Pos", &T::name, &T::name##Name, &T::name##Pos}
// clang-format on

const std::vector<TroopEffectInfo::Slot>& TroopEffectInfo::Slots() {
    static const std::vector<Slot> slots = {
        TROOP_EFFECT_SLOT(Attack),       TROOP_EFFECT_SLOT(Move),        TROOP_EFFECT_SLOT(Bullet),
        TROOP_EFFECT_SLOT(ExplosionHit), TROOP_EFFECT_SLOT(Hit),         TROOP_EFFECT_SLOT(Dead),
        TROOP_EFFECT_SLOT(Destroy),      TROOP_EFFECT_SLOT(Broken),      TROOP_EFFECT_SLOT(Weak),
        TROOP_EFFECT_SLOT(Update),       TROOP_EFFECT_SLOT(ProduceOver),
    };
    return slots;
}

#undef TROOP_EFFECT_SLOT

std::string TroopEffectInfo::ColumnName(int column) {
    if (column == 0) {
        return "ID";
    }
    const int slot = (column - kFirstSlotCell) / kCellsPerSlot;
    // The first test is needed because integer division rounds toward zero: column 1 gives -1 / 4
    // = 0 and would otherwise pass as the first slot.
    if (column < kFirstSlotCell || slot >= static_cast<int>(Slots().size())) {
        return "";
    }
    // Column 8 lies 6 cells past the first slot cell: slot 1, cell 2, so "MovePos.y". The
    // std::string in the middle makes the additions join text instead of moving a pointer.
    const int cell = (column - kFirstSlotCell) % kCellsPerSlot;
    const Slot& named = Slots()[slot];
    return cell == 0 ? named.IdName : named.PosName + std::string(".") + "xyz"[cell - 1];
}

bool TroopEffectInfo::Parse(std::string_view infos) {
    TableRow row("troopeffect info = ", infos, &ColumnName);
    if (!row.ReadInt(0, ID)) {
        return false;
    }
    // The coordinates carry over from slot to slot: a failing cell repeats the previous slot's.
    glm::vec3 position{0};
    int column = kFirstSlotCell;
    for (const Slot& slot : Slots()) {
        int id = 0;
        if (row.ReadInt(column, id)) {
            this->*slot.Id = id;
            const EffectInfo* effect = FindLinkedRecord(&InfoManager::EffectDic, "effect", row, column, id);
            this->*slot.Name = effect != nullptr ? effect->Name : std::string();
        }
        ReadCoordinate(row, column + 1, position.x);
        ReadCoordinate(row, column + 2, position.y);
        ReadCoordinate(row, column + 3, position.z);
        // Copies the running position: if Attack's x cell is 150 and Move's x cell fails, both
        // slots get x = 1.5.
        this->*slot.Pos = position;
        column += kCellsPerSlot;
    }
    return true;
}
