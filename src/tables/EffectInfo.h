#pragma once
// One particle or model effect: a row of the "effect" table (3 cells). EffectDic also holds
// an empty default record under -1, so a link of -1 resolves to an empty name.

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class EffectInfo {
public:
    int ID = 0;
    std::string Name;    ///< name of the effect's template asset
    float Duration = 0;  ///< [s] cell in ms with the remainder dropped: 1500 gives 1, 999 gives 0

    /// Reads one row; false when `ID` or `Duration` fails (the row is then not registered).
    bool Parse(std::string_view infos);

    static const std::vector<CellField<EffectInfo>>& Layout();
};
