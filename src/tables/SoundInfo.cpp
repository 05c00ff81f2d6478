/*
 * Binds the four cells of a sound row to members and reads rows through the shared layout reader.
 */
#include "tables/SoundInfo.h"

const std::vector<CellField<SoundInfo>>& SoundInfo::Layout() {
    // ID is a plain integer cell here, not a required one, so its failure does not reject the row.
    static const std::vector<CellField<SoundInfo>> layout = {
        IntCell("ID", &SoundInfo::ID),
        TextCell("Name", &SoundInfo::Name),
        TextCell("Postfix", &SoundInfo::Postfix),
        ZeroIsTrueCell("shot", &SoundInfo::shot),
    };
    return layout;
}

bool SoundInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("sound info = ", infos, *this);
}
