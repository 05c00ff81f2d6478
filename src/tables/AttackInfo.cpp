/*
 * Reads a matrix row through ReadMatrixRow, dividing as floats so 75 becomes 0.75, not 0.
 */
#include "tables/AttackInfo.h"

#include "tables/MatrixRow.h"

bool AttackInfo::Parse(const std::vector<int>& tids, std::string_view infos) {
    return ReadMatrixRow("attack info = ", tids, infos, ID, Map,
                         [](int raw) { return static_cast<float>(raw) / 100.0f; });
}
