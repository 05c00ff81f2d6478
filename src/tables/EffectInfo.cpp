/*
 * Reads an effect row through a three-column layout in which both number cells are required, so
 * either one failing rejects the row.
 */
#include "tables/EffectInfo.h"

const std::vector<CellField<EffectInfo>>& EffectInfo::Layout() {
    static const std::vector<CellField<EffectInfo>> layout = {
        RequiredIntCell("ID", &EffectInfo::ID),
        TextCell("Name", &EffectInfo::Name),
        WholeScaledCell("Duration", &EffectInfo::Duration, 1000, true),
    };
    return layout;
}

bool EffectInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("effect info = ", infos, *this);
}
