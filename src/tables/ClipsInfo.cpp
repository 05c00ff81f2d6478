/*
 * Reads a clip row through a two-column layout; a failing ID ends the row before Name is read.
 */
#include "tables/ClipsInfo.h"

const std::vector<CellField<ClipsInfo>>& ClipsInfo::Layout() {
    static const std::vector<CellField<ClipsInfo>> layout = {
        RequiredIntCell("ID", &ClipsInfo::ID),
        TextCell("Name", &ClipsInfo::Name),
    };
    return layout;
}

bool ClipsInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("clips info = ", infos, *this);
}
