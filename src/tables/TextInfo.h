#pragma once
// One display text by number: a row of the "text" table (2 cells).

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class TextInfo {
public:
    int ID = 0;
    /// The text up to the next ASCII comma (a full-width comma is an ordinary character).
    std::string Text;

    /// Reads one row; false when `ID` fails (the row is then not registered).
    bool Parse(std::string_view infos);

    static const std::vector<CellField<TextInfo>>& Layout();
};
