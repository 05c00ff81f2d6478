#pragma once
// The row shape shared by the attack and hit matrices: cell 0 is the attacker's ID (required),
// cell 1 a label that is not read, cell 2 + k the value against the k-th column id.

#include "tables/OrderedMap.h"
#include "tables/TableText.h"

#include <string>
#include <string_view>
#include <vector>

/// The name of a matrix cell: only cell 0, the ID, fails aloud.
inline std::string MatrixColumnName(int column) {
    return column == 0 ? "ID" : "";
}

/// Reads one matrix row into `id` and `map`, turning each raw integer into a value with
/// `toValue`. An empty row, or a row whose cell 0 fails (logged with `prefix`), returns false
/// and leaves both untouched. Every column id gets an entry: a value cell that is empty,
/// missing or not an integer gives 0 without a log line. A column id named twice keeps the
/// value of its first column.
template <class Value, class Convert>
bool ReadMatrixRow(std::string_view prefix, const std::vector<int>& tids, std::string_view infos, int& id,
                   OrderedMap<Value>& map, Convert toValue) {
    if (infos.empty()) {
        return false;
    }
    TableRow row(prefix, infos, &MatrixColumnName);
    if (!row.ReadInt(0, id)) {
        return false;
    }
    for (size_t k = 0; k < tids.size(); ++k) {
        int raw = 0;
        map.TryAdd(tids[k], row.PeekInt(static_cast<int>(k) + 2, raw) ? toValue(raw) : Value{});
    }
    return true;
}
