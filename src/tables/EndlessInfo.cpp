/*
 * Reads the rows of the endless table and expands them into one list of waves per stage.
 * BuildEndlessWaveLists groups the rows by stage, ExpandWaves sorts each group by first wave, and
 * AppendWaves repeats a row for each wave it covers. The lists hold pointers to the records in the
 * row map, which must therefore outlive them.
 */
#include "tables/EndlessInfo.h"

#include "engine_interfaces/Log.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {
using E = EndlessInfo;
}

const std::vector<CellField<EndlessInfo>>& EndlessInfo::Layout() {
    static const std::vector<CellField<EndlessInfo>> layout = {
        RequiredIntCell("ID", &E::ID),       IntCell("StageID", &E::StageID),
        IntCell("WaveStart", &E::WaveStart), IntCell("WaveEnd", &E::WaveEnd),
        IntCell("CycleMin", &E::CycleMin),   IntCell("CycleMax", &E::CycleMax),
        IntCell("ProduceID", &E::ProduceID), IntCell("Space", &E::Space),
    };
    return layout;
}

bool EndlessInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("endless info = ", infos, *this);
}

int EndlessInfoWaveStartOrderCompare::Compare(const EndlessInfo& x, const EndlessInfo& y) const {
    // Equal starts give 1 in both directions; the sort below tests only for a negative result, so
    // such rows count as equal and keep their registration order.
    return x.WaveStart < y.WaveStart ? -1 : 1;
}

namespace {

using WaveList = std::vector<const EndlessInfo*>;

/// Appends `info` once per wave of its range; false when the list reached its cap.
bool AppendWaves(const EndlessInfo& info, WaveList& waves) {
    // The counter is wider than int so that a WaveEnd at the top of the int range cannot overflow
    // it. A range that ends before it starts adds nothing.
    for (long long wave = info.WaveStart; wave <= info.WaveEnd; ++wave) {
        // The placeholder counts in the size, so the test lets through 10000 waves besides it.
        if (static_cast<int>(waves.size()) > kMaxEndlessWaves) {
            return false;
        }
        waves.push_back(&info);
    }
    return true;
}

WaveList ExpandWaves(int stageId, WaveList group) {
    // The placeholder is taken before sorting, so it is the first registered row. Ranges 1 to 2
    // (A) and 3 to 3 (B), registered in that order, give A, A, A, B: with gapless ranges from 1,
    // the index is the wave number.
    WaveList waves{group.front()};
    EndlessInfoWaveStartOrderCompare order;
    std::stable_sort(group.begin(), group.end(),
                     [&](const EndlessInfo* x, const EndlessInfo* y) { return order.Compare(*x, *y) < 0; });
    for (const EndlessInfo* info : group) {
        if (!AppendWaves(*info, waves)) {
            engine::Log::Error("endless info = stage " + std::to_string(stageId) + " has more than " +
                               std::to_string(kMaxEndlessWaves) + " waves; the rest are dropped");
            break;
        }
    }
    return waves;
}

}  // namespace

void BuildEndlessWaveLists(const OrderedMap<EndlessInfo>& rows, OrderedMap<WaveList>& waveLists) {
    std::vector<int> stageOrder;
    std::unordered_map<int, WaveList> groups;
    for (const auto& row : rows) {
        WaveList& group = groups[row.Item.StageID];
        // An empty group means the stage is new; its id is noted because the unordered map keeps
        // no order.
        if (group.empty()) {
            stageOrder.push_back(row.Item.StageID);
        }
        group.push_back(&row.Item);
    }
    for (int stageId : stageOrder) {
        waveLists.TryAdd(stageId, ExpandWaves(stageId, std::move(groups[stageId])));
    }
}
