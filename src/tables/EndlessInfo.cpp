#include "tables/EndlessInfo.h"

namespace {
using E = EndlessInfo;
}

const std::vector<CellField<EndlessInfo>>& EndlessInfo::Layout() {
    static const std::vector<CellField<EndlessInfo>> layout = {
        RequiredIntCell("ID", &E::ID),
        IntCell("StageID", &E::StageID),
        IntCell("WaveStart", &E::WaveStart),
        IntCell("WaveEnd", &E::WaveEnd),
        IntCell("CycleMin", &E::CycleMin),
        IntCell("CycleMax", &E::CycleMax),
        IntCell("ProduceID", &E::ProduceID),
        IntCell("Space", &E::Space),
    };
    return layout;
}

bool EndlessInfo::Parse(std::string_view infos) { return ReadCells(TableRow("endless info = ", infos), *this, Layout()); }

int EndlessInfoWaveStartOrderCompare::Compare(const EndlessInfo& x, const EndlessInfo& y) const {
    return x.WaveStart < y.WaveStart ? -1 : 1;
}
