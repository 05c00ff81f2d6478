/*
 * Reads a matrix row through ReadMatrixRow, keeping each cell's integer unscaled.
 */
#include "tables/HitInfo.h"

#include "tables/MatrixRow.h"

bool HitInfo::Parse(const std::vector<int>& tids, std::string_view infos) {
    return ReadMatrixRow("hit info = ", tids, infos, ID, Map, [](int raw) { return raw; });
}
