#pragma once
// Bonuses of the player's base: a row of the "rank" table (7 cells), added to the stage's
// values.

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class RankInfo {
public:
    int ID = 0;
    std::string Name;
    int Cost = 0;
    int Space = 0;      ///< extra population limit
    int Earnings = 0;   ///< extra earnings
    int Resources = 0;  ///< extra starting funds
    int BaseHP = 0;     ///< extra hit points of the headquarters

    /// Reads one row; false when `ID` fails (the row is then not registered).
    bool Parse(std::string_view infos);

    static const std::vector<CellField<RankInfo>>& Layout();
};
