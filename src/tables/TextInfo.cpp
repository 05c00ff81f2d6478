/*
 * Reads a text row by handing its two-cell layout, number first, then text, to the shared
 * ReadLayoutRow.
 */
#include "tables/TextInfo.h"

const std::vector<CellField<TextInfo>>& TextInfo::Layout() {
    static const std::vector<CellField<TextInfo>> layout = {
        RequiredIntCell("ID", &TextInfo::ID),
        TextCell("Text", &TextInfo::Text),
    };
    return layout;
}

bool TextInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("text info = ", infos, *this);
}
