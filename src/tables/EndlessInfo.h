#pragma once
// The production of a range of waves of one endless stage: a row of the "endless" table
// (8 cells).

#include "tables/CellLayout.h"
#include "tables/OrderedMap.h"

#include <string_view>
#include <vector>

class EndlessInfo {
public:
    int ID = 0;
    int StageID = 0;    ///< the endless stage: key of EndlessExpanDic and of its map in StageDic
    int WaveStart = 0;  ///< first wave of the range
    int WaveEnd = 0;    ///< last wave of the range, inclusive
    int CycleMin = 0;   ///< [s] lower bound until the next wave
    int CycleMax = 0;   ///< [s] upper bound (exclusive)
    int ProduceID = 0;  ///< link to TroopProduceDic
    int Space = 0;      ///< population produced per wave

    /// Reads one row; false when `ID` fails (the loader registers the record anyway, with every
    /// field 0).
    bool Parse(std::string_view infos);

    static const std::vector<CellField<EndlessInfo>>& Layout();
};

/// Orders endless records by `WaveStart`: -1 when x starts earlier, otherwise 1 (never 0).
class EndlessInfoWaveStartOrderCompare {
public:
    int Compare(const EndlessInfo& x, const EndlessInfo& y) const;
};

/// Builds the wave list of every endless stage from the registered rows (in registration
/// order) into `waveLists`, keyed by StageID in order of first appearance. A list starts with
/// the stage's first row (a placeholder), then holds, sorted by WaveStart, each row once per
/// wave of its range. A list is cut at `kMaxEndlessWaves` waves (logged), so a range such as
/// 1 to 2000000000 cannot exhaust memory.
constexpr int kMaxEndlessWaves = 10000;
void BuildEndlessWaveLists(const OrderedMap<EndlessInfo>& rows,
                           OrderedMap<std::vector<const EndlessInfo*>>& waveLists);
