#pragma once
// Checking one link id of one record against the registry map it should name.

#include "tables/OrderedMap.h"
#include "tables/TableProblem.h"

#include <string>

/// The record that holds the links being checked, as messages name it ("troop id = 5").
struct LinkHolder {
    const char* Table;  ///< "troop"
    const char* Label;  ///< "troop id = "
    int ID;
};

/// Reports the link `value` of `column` as broken. The message is the holder's label, its ID,
/// `text` and the value: "troop id = 5 , no hit id = 9".
inline void ReportLink(TableProblemReport& report, const LinkHolder& holder, const char* column, int value,
                       const char* mapName, const std::string& text) {
    report.Add({holder.Table, holder.ID, column, value, mapName,
                holder.Label + std::to_string(holder.ID) + text + std::to_string(value)});
}

/// Reports `value` unless `map` holds it; returns true when the link resolves.
template <class Value>
bool CheckLink(TableProblemReport& report, const LinkHolder& holder, const char* column, int value,
               const OrderedMap<Value>& map, const char* mapName, const std::string& text) {
    if (map.Contains(value)) {
        return true;
    }
    ReportLink(report, holder, column, value, mapName, text);
    return false;
}

/// As CheckLink for links where a negative id means "none": those pass unchecked.
template <class Value>
bool CheckOptionalLink(TableProblemReport& report, const LinkHolder& holder, const char* column, int value,
                       const OrderedMap<Value>& map, const char* mapName, const std::string& text) {
    return value < 0 || CheckLink(report, holder, column, value, map, mapName, text);
}
