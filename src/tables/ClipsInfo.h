#pragma once
// One animation clip: a row of the "clips" table (2 cells). ClipsDic also holds an empty
// default record under -1, so a slot of -1 resolves to an empty name.

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class ClipsInfo {
public:
    int ID = 0;
    std::string Name;  ///< name of the animation clip asset

    /// Reads one row; false when `ID` fails (the row is then not registered).
    bool Parse(std::string_view infos);

    static const std::vector<CellField<ClipsInfo>>& Layout();
};
