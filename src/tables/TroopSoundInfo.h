#pragma once
// Which sounds a unit type makes for each event, with play chances: a row of the "troopsound"
// table (57 cells). Lists hold sound ids (SoundDic keys) in cell order; a -1 cell marks an
// empty place and adds nothing. Rates are chances in percent that the list after them plays.

#include "tables/SoundListLayout.h"

#include <string>
#include <string_view>
#include <vector>

class TroopSoundInfo {
public:
    int ID = 0;
    int Move = 0;  ///< looping sound while moving; -1 = none
    std::vector<int> Attack;
    int Bullet0NormalRate = 0;
    std::vector<int> Bullet0Normal;
    int Bullet0MatalRate = 0;
    std::vector<int> Bullet0Matal;
    int Bullet1NormalRate = 0;
    std::vector<int> Bullet1Normal;
    int Bullet1MatalRate = 0;
    std::vector<int> Bullet1Matal;
    int Bullet0BuildingRate = 0;
    std::vector<int> Bullet0Building;
    int Bullet1BuildingRate = 0;
    std::vector<int> Bullet1Building;
    int Bullet0MissRate = 0;
    std::vector<int> Bullet0Miss;  ///< 5 cells
    int Bullet1MissRate = 0;
    std::vector<int> Bullet1Miss;  ///< 3 cells
    std::vector<int> Bullet2Ground;
    std::vector<int> Death;
    int Reload = 0;  ///< -1 = none
    int Select = 0;
    /// [s] length of the `Reload` sound's clip; 0 when Reload is -1, names no sound record or
    /// the sound has no clip.
    float ReloadTime = 0;
    int Weak = 0;  ///< no cell fills it

    /// Reads one row (cell 1, a label, is skipped). Any failing cell drops the row: false, and
    /// the row is not registered. Asks AudioController::One for the reload clip's length.
    bool Parse(std::string_view infos);

    /// The runs from cell 2 on, in cell order.
    static const std::vector<SoundRun<TroopSoundInfo>>& Layout();
    /// The name of a cell of the row: "ID", a run's name, a list's place ("Attack 2 of 4").
    static std::string ColumnName(int column);
};
