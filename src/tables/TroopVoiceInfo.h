#pragma once
// Spoken lines of a unit type: a row of the "troopphonetic" table (38 cells). Unlike the
// troop-sound lists these keep every value, -1 included. Loaded and registered only.

#include "tables/SoundListLayout.h"

#include <string>
#include <string_view>
#include <vector>

class TroopVoiceInfo {
public:
    int ID = 0;
    int Create = 0;
    int SelectRate = 0;
    std::vector<int> Select;
    int MoveRate = 0;
    std::vector<int> Move;
    int DamageRate = 0;
    std::vector<int> Damage;
    int LowHPRate = 0;
    std::vector<int> LowHP;
    int ArrivedRate = 0;
    std::vector<int> Arrived;
    int DestroyArmyRate = 0;
    std::vector<int> DestroyArmy;
    int ProneRate = 0;
    std::vector<int> Prone;

    /// Reads one row (cell 1, a label, is skipped). Any failing cell drops the row: false.
    bool Parse(std::string_view infos);

    /// The runs from cell 2 on, in cell order.
    static const std::vector<SoundRun<TroopVoiceInfo>>& Layout();
    /// The name of a cell of the row: "ID", a run's name, a list's place ("Attack 2 of 4").
    static std::string ColumnName(int column);
};
