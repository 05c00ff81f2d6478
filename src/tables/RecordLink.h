#pragma once
// Resolving the link ids that readers meet while a row is read.

#include "tables/InfoManager.h"
#include "tables/OrderedMap.h"
#include "tables/TableText.h"

#include <string_view>

/// The record `id` of the registry table `table`, or nullptr when there is no registry or it
/// does not hold `id`; then one error line names the row, the column and the id, and the caller
/// leaves its link empty (a bad table must never crash the loading).
template <class Record>
const Record* FindLinkedRecord(OrderedMap<Record> InfoManager::*table, std::string_view tableName,
                               const TableRow& row, int column, int id) {
    const Record* record = InfoManager::One != nullptr ? (InfoManager::One->*table).Find(id) : nullptr;
    if (record == nullptr) {
        row.LogMissingLink(column, tableName, id);
    }
    return record;
}
