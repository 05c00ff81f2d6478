#pragma once
// One sound file: a row of the "sound" table (4 cells). SoundDic also holds an empty default
// record under -1.

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class SoundInfo {
public:
    int ID = 0;
    std::string Name;     ///< file name without extension
    std::string Postfix;  ///< extension without the dot
    /// True (cell 0): a short sound, preloaded into the native player; false (any other integer
    /// or a failing cell): played through the engine's audio sources.
    bool shot = false;

    /// Reads one row; failing cells are logged and left at their defaults. Always true: every
    /// row is registered.
    bool Parse(std::string_view infos);

    static const std::vector<CellField<SoundInfo>>& Layout();
};
