#pragma once
// The layout of one battle map: a row of the "attachment" table (75 cells). All coordinates
// and angles are stored / 100; a map point is (x, 0, z) and an angle turns about the vertical
// axis, kept as (0, angle, 0) in degrees.

#include "engine_interfaces/Math.h"

#include <string>
#include <string_view>
#include <vector>

class TroopInfo;
class FortInfo;
class TableRow;

/// A troop placed on the map by the attachment table.
struct TroopInAttachment {
    const ::TroopInfo* TroopInfo = nullptr;  ///< record of AllTroopDic; null when its id names none
    int TroopHP = 0;
    glm::vec3 TroopPosition{0};
    glm::vec3 TroopRotation{0};  ///< Euler angles [degrees]
};

/// A fort placed on the map by the attachment table.
struct FortInAttachment {
    const ::FortInfo* FortInfo = nullptr;  ///< record of FortDic
    glm::vec3 FortPosition{0};
    glm::vec3 FortRotation{0};  ///< Euler angles [degrees]
};

class AttachmentInfo {
public:
    int ID = 0;
    TroopInAttachment Base;  ///< the player's headquarters
    std::vector<glm::vec3> PreparePoints;
    std::vector<glm::vec3> BarrackPoints;
    std::vector<TroopInAttachment> AttachBases;
    std::vector<FortInAttachment> Forts;
    std::vector<TroopInAttachment> Camps;

    // Group counts of the row layout.
    static const int _prepareCount = 2;
    static const int _barrackCount = 5;
    static const int _attachCount = 5;
    static const int _fortCount = 5;
    static const int _campCount = 2;

    /// Reads one row, looking troops up in InfoManager::One->AllTroopDic and forts in FortDic.
    /// Every failing cell is logged. A point or piece with a failing cell is left out of its
    /// list; a piece or fort id of -1 is left out silently; a piece or fort whose id names no
    /// record is logged and left out. The headquarters is always set; its troop link stays null
    /// when its id fails or names no troop. The row is always registered.
    void Parse(std::string_view infos);
    /// The name of a cell of the row: "ID", "Base TroopHP", "PreparePoints 2 x", "Forts 1 fort id".
    static std::string ColumnName(int column);

private:
    void _readBase(const TableRow& row);
    static int _readPoints(const TableRow& row, int column, int count, std::vector<glm::vec3>& points);
    static int _readTroops(const TableRow& row, int column, int count,
                           std::vector<TroopInAttachment>& troops);
    static int _readForts(const TableRow& row, int column, std::vector<FortInAttachment>& forts);
};
