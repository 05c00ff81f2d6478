/*
 * Binds the seven cells of a rank row to members and reads rows through the shared layout reader.
 */
#include "tables/RankInfo.h"

const std::vector<CellField<RankInfo>>& RankInfo::Layout() {
    // Only ID is required; a bad bonus cell does not drop the row.
    static const std::vector<CellField<RankInfo>> layout = {
        RequiredIntCell("ID", &RankInfo::ID),     TextCell("Name", &RankInfo::Name),
        IntCell("Cost", &RankInfo::Cost),         IntCell("Space", &RankInfo::Space),
        IntCell("Earnings", &RankInfo::Earnings), IntCell("Resources", &RankInfo::Resources),
        IntCell("BaseHP", &RankInfo::BaseHP),
    };
    return layout;
}

bool RankInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("rank info = ", infos, *this);
}
