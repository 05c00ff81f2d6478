#pragma once
// Row layouts of the troop-sound and troop-voice tables: runs of integer cells, each either a
// single value or a list of sound ids of a fixed number of cells. Every cell of these rows is
// required: the first one that fails drops the row. The same list drives reader and dump.

#include "tables/TableText.h"

#include <string>
#include <variant>
#include <vector>

template <class Record>
struct SoundRun {
    const char* Name;
    std::variant<int Record::*, std::vector<int> Record::*> Field;
    int Cells = 1;  ///< cells of a list; a single value takes one
};

template <class R>
SoundRun<R> ValueRun(const char* name, int R::*field) {
    return {name, field, 1};
}
template <class R>
SoundRun<R> ListRun(const char* name, std::vector<int> R::*field, int cells) {
    return {name, field, cells};
}

/// Reads the runs one after another starting at `firstCell`. A list appends its values in
/// cell order; with `skipNone` a -1 cell adds nothing. Returns false at the first failing cell
/// (logged with its column), leaving the rest of the record as it was.
template <class R>
bool ReadSoundRuns(const TableRow& row, R& record, const std::vector<SoundRun<R>>& layout, int firstCell,
                   bool skipNone) {
    int column = firstCell;
    for (const SoundRun<R>& run : layout) {
        if (auto* value = std::get_if<int R::*>(&run.Field)) {
            if (!row.ReadInt(column++, record.**value)) {
                return false;
            }
            continue;
        }
        std::vector<int>& list = record.*std::get<std::vector<int> R::*>(run.Field);
        for (int cell = 0; cell < run.Cells; ++cell) {
            int id = 0;
            if (!row.ReadInt(column++, id)) {
                return false;
            }
            if (!(skipNone && id == -1)) {
                list.push_back(id);
            }
        }
    }
    return true;
}

/// The name of column `column` of a row with its ID in cell 0 and its runs from `firstCell` on:
/// "ID", a value's name, or a list's name with the place in it ("Attack 2 of 4"); empty for the
/// cells that the layout does not read.
template <class R>
std::string SoundRunColumnName(const std::vector<SoundRun<R>>& layout, int firstCell, int column) {
    if (column == 0) {
        return "ID";
    }
    int first = firstCell;
    for (const SoundRun<R>& run : layout) {
        if (column >= first && column < first + run.Cells) {
            if (std::holds_alternative<int R::*>(run.Field)) {
                return run.Name;
            }
            return std::string(run.Name) + " " + std::to_string(column - first + 1) + " of " +
                   std::to_string(run.Cells);
        }
        first += run.Cells;
    }
    return "";
}
