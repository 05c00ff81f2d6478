/*
 * Turns one text row into a battle map's base, points, troops and forts. Parse reads the ID and
 * the base at fixed columns, then hands a running column index through the group readers, each
 * returning the column where the next list begins. Troop and fort ids are resolved against the
 * InfoManager dictionaries while the row is read, so those tables must be loaded first. The lists
 * are only appended to, so Parse expects a fresh record.
 */
#include "tables/AttachmentInfo.h"

#include "tables/FortInfo.h"
#include "tables/RecordLink.h"
#include "tables/TableText.h"
#include "tables/TroopInfo.h"

#include <initializer_list>
#include <string>

namespace {
constexpr float kCoordinateScale = 100.0f;
constexpr int kNoPiece = -1;
// The stride of a group: it must equal the id cell plus the cells read after it, or every later
// group is read from shifted columns.
constexpr int kTroopGroupCells = 5;  // troop id, hit points, x, z, angle
constexpr int kFortGroupCells = 4;   // fort id, x, z, angle

// The division is in floating point and keeps the fraction: a cell of 1250 gives 12.5, and -50
// gives -0.5.
float Scaled(int value) {
    return static_cast<float>(value) / kCoordinateScale;
}

glm::vec3 MapPoint(int x, int z) {
    return {Scaled(x), 0, Scaled(z)};
}
glm::vec3 TurnAboutUp(int angle) {
    return {0, Scaled(angle), 0};
}

/// Reads consecutive integer cells; the first that fails is logged and ends the read.
bool ReadAll(const TableRow& row, int column, std::initializer_list<int*> values) {
    // Values read before a failure stay written, so callers drop the whole point or piece when
    // this returns false.
    for (int* value : values) {
        if (!row.ReadInt(column++, *value)) {
            return false;
        }
    }
    return true;
}

/// Appends the names of `count` groups of `cells` ("Forts 1 x"), numbered from 1.
void NameGroups(std::vector<std::string>& names, const std::string& list, int count,
                std::initializer_list<const char*> cells) {
    for (int group = 1; group <= count; ++group) {
        for (const char* cell : cells) {
            names.push_back(list + " " + std::to_string(group) + " " + cell);
        }
    }
}

/// The id cell of a placed piece: false (logged) when it fails, false silently for -1.
bool ReadPieceId(const TableRow& row, int column, int& id) {
    // The read comes first, so the comparison with -1 only decides for a cell that was read.
    return row.ReadInt(column, id) && id != kNoPiece;
}
}  // namespace

// The list is built once, on the first call, and its groups must stand in the order in which Parse
// reads them, or log lines name the wrong cell. Column 6 is "PreparePoints 1 x" and column 45 is
// "Forts 1 fort id".
std::string AttachmentInfo::ColumnName(int column) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"ID",     "Base troop id", "Base TroopHP",
                                        "Base x", "Base z",        "Base angle"};
        const std::initializer_list<const char*> troop = {"troop id", "TroopHP", "x", "z", "angle"};
        NameGroups(all, "PreparePoints", _prepareCount, {"x", "z"});
        NameGroups(all, "BarrackPoints", _barrackCount, {"x", "z"});
        NameGroups(all, "AttachBases", _attachCount, troop);
        NameGroups(all, "Forts", _fortCount, {"fort id", "x", "z", "angle"});
        NameGroups(all, "Camps", _campCount, troop);
        return all;
    }();
    return column >= 0 && column < static_cast<int>(names.size()) ? names[column] : "";
}

void AttachmentInfo::Parse(std::string_view infos) {
    TableRow row("stage attachment info = ", infos, &ColumnName);
    row.ReadInt(0, ID);
    _readBase(row);
    // The base ends at column 5. From here the lists start at columns 6, 10, 20, 45 and 65, and
    // the camps end the row at 75 cells.
    int column = 6;
    column = _readPoints(row, column, _prepareCount, PreparePoints);
    column = _readPoints(row, column, _barrackCount, BarrackPoints);
    column = _readTroops(row, column, _attachCount, AttachBases);
    column = _readForts(row, column, Forts);
    _readTroops(row, column, _campCount, Camps);
}

void AttachmentInfo::_readBase(const TableRow& row) {
    int troopId = 0;
    if (row.ReadInt(1, troopId)) {
        Base.TroopInfo = FindLinkedRecord(&InfoManager::AllTroopDic, "troop", row, 1, troopId);
    }
    // Each cell is read on its own, so one that fails does not keep the others from being read.
    row.ReadInt(2, Base.TroopHP);
    int x = 0;
    int z = 0;
    int angle = 0;
    row.ReadInt(3, x);
    row.ReadInt(4, z);
    row.ReadInt(5, angle);
    Base.TroopPosition = MapPoint(x, z);
    Base.TroopRotation = TurnAboutUp(angle);
}

int AttachmentInfo::_readPoints(const TableRow& row, int column, int count, std::vector<glm::vec3>& points) {
    // The column advances in the loop header, so a pair that fails still uses up its two cells and
    // the next pair stays aligned.
    for (int pair = 0; pair < count; ++pair, column += 2) {
        int x = 0;
        int z = 0;
        if (ReadAll(row, column, {&x, &z})) {
            points.push_back(MapPoint(x, z));
        }
    }
    return column;
}

int AttachmentInfo::_readTroops(const TableRow& row, int column, int count,
                                std::vector<TroopInAttachment>& troops) {
    for (int group = 0; group < count; ++group, column += kTroopGroupCells) {
        int id = 0;
        // Skipping an unused slot still moves on by a full group, because the step is in the loop
        // header.
        if (!ReadPieceId(row, column, id)) {
            continue;
        }
        TroopInAttachment piece;
        piece.TroopInfo = FindLinkedRecord(&InfoManager::AllTroopDic, "troop", row, column, id);
        int x = 0;
        int z = 0;
        int angle = 0;
        // The link is tested first: when the id names no troop, the group's other cells are not
        // read at all.
        if (piece.TroopInfo == nullptr || !ReadAll(row, column + 1, {&piece.TroopHP, &x, &z, &angle})) {
            continue;
        }
        piece.TroopPosition = MapPoint(x, z);
        piece.TroopRotation = TurnAboutUp(angle);
        troops.push_back(piece);
    }
    return column;
}

// Works as _readTroops does, but a fort group has no hit points cell, so x follows the id
// directly.
int AttachmentInfo::_readForts(const TableRow& row, int column, std::vector<FortInAttachment>& forts) {
    for (int group = 0; group < _fortCount; ++group, column += kFortGroupCells) {
        int id = 0;
        if (!ReadPieceId(row, column, id)) {
            continue;
        }
        FortInAttachment fort;
        fort.FortInfo = FindLinkedRecord(&InfoManager::FortDic, "fort", row, column, id);
        int x = 0;
        int z = 0;
        int angle = 0;
        if (fort.FortInfo == nullptr || !ReadAll(row, column + 1, {&x, &z, &angle})) {
            continue;
        }
        fort.FortPosition = MapPoint(x, z);
        fort.FortRotation = TurnAboutUp(angle);
        forts.push_back(fort);
    }
    return column;
}
